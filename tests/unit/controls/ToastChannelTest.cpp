// The app's one toast: how long a toast stays and which timer may take it away.
#include "Controls/ToastChannel.h"
#include "Platform/fake/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class ToastChannelTest : public ::testing::Test {
 protected:
  QString text() const { return toasts.current() ? toasts.current()->text : QString(); }

  FakeClock clock;
  ToastChannel toasts{clock};
};

// A toast is taken away by its own timer only: the same text posted again is a new toast with its
// own five seconds, and another text is not cut short by the timer of the one it replaced.
TEST_F(ToastChannelTest, EachToastStaysFiveSecondsFromItsOwnPosting) {
  struct Row {
    const char* name;
    const char* second;  // posted 4.9 s after "disk full"
  };
  for (const Row& row : {Row{"the same error again", "disk full"}, Row{"another text", "other"}}) {
    SCOPED_TRACE(row.name);
    toasts.show("disk full", ToastType::error);
    const QUuid first = toasts.current()->id;
    clock.advance(4900ms);
    toasts.show(row.second, ToastType::error);
    EXPECT_NE(toasts.current()->id, first) << "a new toast";
    clock.advance(100ms);  // the first toast's five seconds are up
    EXPECT_EQ(text(), row.second) << "the first toast's timer leaves the second alone";
    clock.advance(4899ms);
    EXPECT_EQ(text(), row.second);
    clock.advance(1ms);
    EXPECT_FALSE(toasts.current()) << "five seconds after its own posting";
  }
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
