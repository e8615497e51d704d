#include "App/Shell/WebPageLifetime.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeMemoryRelease.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <memory>

namespace {

using namespace std::chrono_literals;

class WebPageLifetimeTest : public testing::Test {
 protected:
  // The release runs on the pool: wait for it to have run (or not) before looking.
  std::size_t releasesAfterPool() {
    QThreadPool::globalInstance()->waitForDone();
    return release->releases().size();
  }

  // The app maps Qt Quick (and here WebEngine, as another part of the app might) before any page;
  // the first page brings a resource pack and NSS.
  void SetUp() override {
    EXPECT_EQ(pages.pageSource(), QUrl(QStringLiteral("qrc:/qt/qml/Tivolan/Shell/WebPage.qml")));
    release->map(QStringLiteral("/usr/share/qt6/resources/qtwebengine_resources.pak"));
    release->map(QStringLiteral("/usr/lib/libnss3.so"));
    pages.pageSource();  // a later page: the app's files are those from before the first
  }

  std::shared_ptr<FakeMemoryRelease> release = std::make_shared<FakeMemoryRelease>(
      QSet<QString>{QStringLiteral("/usr/lib/libQt6Quick.so.6"), QStringLiteral("/usr/lib/libQt6WebEngineCore.so.6")},
      QStringList{QStringLiteral("/usr/lib/libQt6Quick.so.6"), QStringLiteral("/usr/lib/libQt6WebEngineCore.so.6"),
                  QStringLiteral("/usr/share/qt6/resources/qtwebengine_resources.pak"),
                  QStringLiteral("/usr/lib/libnss3.so")});
  FakeClock clock;
  WebPageLifetime pages{release, clock};
};

TEST_F(WebPageLifetimeTest, LastPageGoneReleasesWebEngineOnceItSettled) {
  auto first = std::make_unique<QObject>();
  auto second = std::make_unique<QObject>();
  pages.track(first.get());
  pages.track(second.get());
  EXPECT_EQ(pages.openPages(), 2);

  first.reset();
  clock.advance(WebPageLifetime::lateSettleTime * 2);
  EXPECT_EQ(releasesAfterPool(), 0U) << "a page is still open";

  second.reset();
  EXPECT_EQ(pages.openPages(), 0);
  clock.advance(WebPageLifetime::settleTime - 1ms);
  EXPECT_EQ(releasesAfterPool(), 0U) << "WebEngine is still tearing the page down";
  clock.advance(1ms);
  ASSERT_EQ(releasesAfterPool(), 1U);
  // WebEngine's files even where the app mapped them first, and what came in after; not the app's own.
  EXPECT_EQ(release->releases()[0], QStringList({QStringLiteral("/usr/lib/libQt6WebEngineCore.so.6"),
                                                 QStringLiteral("/usr/share/qt6/resources/qtwebengine_resources.pak"),
                                                 QStringLiteral("/usr/lib/libnss3.so")}));
  EXPECT_EQ(release->trims(), 1);
  // Once more for what a late clean-up brought back, then never again until the next page.
  clock.advance(WebPageLifetime::lateSettleTime - WebPageLifetime::settleTime);
  EXPECT_EQ(releasesAfterPool(), 2U);
  clock.advance(WebPageLifetime::lateSettleTime * 3);
  EXPECT_EQ(releasesAfterPool(), 2U);
}

TEST_F(WebPageLifetimeTest, APageOpenedWhileSettlingCancelsTheRelease) {
  auto first = std::make_unique<QObject>();
  pages.track(first.get());
  first.reset();
  clock.advance(WebPageLifetime::settleTime / 2);

  auto next = std::make_unique<QObject>();
  pages.track(next.get());
  clock.advance(WebPageLifetime::lateSettleTime * 2);
  EXPECT_EQ(releasesAfterPool(), 0U) << "the next page needs WebEngine's pages";

  next.reset();
  clock.advance(WebPageLifetime::settleTime);
  EXPECT_EQ(releasesAfterPool(), 1U);
  // A page opened between the two releases cancels the late one as well.
  auto third = std::make_unique<QObject>();
  pages.track(third.get());
  clock.advance(WebPageLifetime::lateSettleTime * 2);
  EXPECT_EQ(releasesAfterPool(), 1U);
}

// A page made without asking for the page source: no list of the app's own files to compare with.
TEST(WebPageLifetimeWithoutFileList, OnlyWebEngineFilesAreReleased) {
  auto release = std::make_shared<FakeMemoryRelease>(
      QSet<QString>{QStringLiteral("/usr/lib/libQt6Quick.so.6")},
      QStringList{QStringLiteral("/usr/lib/libQt6Quick.so.6"), QStringLiteral("/usr/lib/libnss3.so"),
                  QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt6WebEngineQuick.so.6.4.2")});
  FakeClock clock;
  WebPageLifetime pages{release, clock};
  auto page = std::make_unique<QObject>();
  pages.track(page.get());
  page.reset();
  clock.advance(WebPageLifetime::settleTime);
  QThreadPool::globalInstance()->waitForDone();
  ASSERT_GE(release->releases().size(), 1U);
  EXPECT_EQ(release->releases()[0],
            QStringList{QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt6WebEngineQuick.so.6.4.2")});
}

}  // namespace
