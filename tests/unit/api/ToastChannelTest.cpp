// The app's one toast: how long a toast stays and which timer may take it away.
#include "API/ToastChannel.h"
#include "Platform/fake/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ToastChannelTest : public ::testing::Test {
 protected:
  QString text() const { return toasts.current() ? toasts.current()->text : QString(); }

  FakeClock clock;
  ToastChannel toasts{clock};
};

TEST_F(ToastChannelTest, AToastClearsAfterFiveSecondsOnlyWhileItsTextIsShown) {
  toasts.show("first", ToastType::info);
  clock.advance(std::chrono::seconds(3));
  toasts.show("first", ToastType::error);  // same text: the first timer clears it at 5 s
  clock.advance(std::chrono::seconds(2));
  EXPECT_FALSE(toasts.current());

  toasts.show("one", ToastType::info);
  clock.advance(std::chrono::seconds(4));
  toasts.show("two", ToastType::info);
  clock.advance(std::chrono::seconds(1));  // the first timer leaves another text alone
  EXPECT_EQ(text(), "two");
  clock.advance(std::chrono::milliseconds(3999));
  EXPECT_EQ(text(), "two");
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(toasts.current());
}

TEST_F(ToastChannelTest, ClearingTakesAnyToastAwayAndTellsOnlyWhenOneWasShown) {
  QSignalSpy changes(&toasts, &ToastChannel::currentChanged);
  toasts.clear();
  EXPECT_EQ(changes.count(), 0) << "nothing shown, nothing to tell";
  toasts.show("shown", ToastType::error);
  toasts.clear();
  EXPECT_FALSE(toasts.current());
  EXPECT_EQ(changes.count(), 2);
}

}  // namespace
