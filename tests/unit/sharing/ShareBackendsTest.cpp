/*
 * Follows a report out of the app: as a link to a social app, as a file for the desktop's share
 * picker, and as a saved PNG. ShareChannel builds the link and SocialShareService opens it through
 * the desktop's URL opener; if that fails, ShareReportViewModel shows a toast and turns to
 * SharePresenter, which writes a temporary file and gives its path to the picker. The fakes record
 * what was opened or presented, and the opener can be told to refuse. Files are real ones in
 * temporary directories, and a fake clock times the toasts.
 */
#include "API/AppSettings.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "Platform/fake/FakeSharePicker.h"
#include "Platform/linux/PortalSharePicker.h"
#include "Sharing/ImageSaver.h"
#include "Sharing/SharePresenter.h"
#include "Sharing/ShareReportViewModel.h"
#include "Sharing/SocialShareService.h"
#include "SharingFakes.h"
#include "support/PrivatePicturesFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The text travels as a query value, so a raw "&" would start another parameter and a raw "#"
// would cut the rest off as a fragment.
TEST(ShareChannel, LinksEscapeEverythingButLettersAndDigits) {
  const auto& telegram = ShareChannel::all().at(0);
  EXPECT_EQ(telegram.directURL("a b&c?d#e")->toString(QUrl::FullyEncoded), "tg://msg?text=a%20b%26c%3Fd%23e");
  // Letters and digits of any script stay; punctuation of any script is escaped.
  EXPECT_EQ(ShareChannel::all().at(2).directURL(QStringLiteral("回国加速，９"))->toString(QUrl::FullyEncoded),
            "whatsapp://send?text=%E5%9B%9E%E5%9B%BD%E5%8A%A0%E9%80%9F%EF%BC%8C%EF%BC%99");
  EXPECT_EQ(ShareChannel::all().at(1).directURL("https://x.y/?invite=AB")->toString(QUrl::FullyEncoded),
            "twitter://post?message=https%3A%2F%2Fx.y%2F%3Finvite%3DAB")
      << "QUrl writes an escaped unreserved character as itself; the link means the same";
  // "More" belongs to no single app and has no link, so callers must expect an empty result.
  EXPECT_FALSE(ShareChannel::more().directURL("x").has_value());
}

TEST(SocialShareService, InstalledChannelsFollowRegisteredSchemes) {
  FakeDesktopUrlOpener opener;
  SocialShareService service(opener);
  const auto ids = [&] {
    QStringList list;
    for (const auto& c : service.drawerChannels()) list << c.id;
    return list;
  };
  EXPECT_EQ(ids(), QStringList{"more"}) << "nothing installed: only More";
  // The schemes are named in the other order on purpose: the drawer keeps its own order of
  // channels, with "more" at the end.
  opener.registeredSchemes = {"whatsapp", "tg"};
  EXPECT_EQ(ids(), (QStringList{"telegram", "whatsapp", "more"}));
  EXPECT_FALSE(Started<bool>(service.open(ShareChannel::all().at(1), "hi")).result()) << "X is not installed";
  EXPECT_TRUE(Started<bool>(service.open(ShareChannel::all().at(0), "hi there")).result());
  EXPECT_EQ(opener.opened.last().toString(QUrl::FullyEncoded), "tg://msg?text=hi%20there");
  opener.openResult = false;
  EXPECT_FALSE(Started<bool>(service.open(ShareChannel::all().at(0), "hi")).result()) << "the desktop refused the link";
}

TEST(SharePresenter, FileNamesAndTemporaryFilesRemovedAtTheNextShare) {
  const QDateTime date(QDate(2024, 5, 1), QTime(9, 8, 7));
  // "/" and ":" each turn into "-", the space inside stays, and 09:08:07 is written as 090807.
  EXPECT_EQ(SharePresenter::fileName(QStringLiteral("a/b: c"), date), "a-b- c-20240501-090807.png");
  // A name of blanks only is treated like no name.
  EXPECT_EQ(SharePresenter::fileName(QStringLiteral("  "), date), "Tivolan-Poster-20240501-090807.png");
  EXPECT_EQ(SharePresenter::fileName(std::nullopt, date), "Tivolan-Poster-20240501-090807.png");

  QTemporaryDir dir;
  FakeSharePicker picker;
  QStringList first;
  {
    // The inner block ends the presenter's life, and its destructor is what removes the last
    // temporary file.
    SharePresenter presenter(picker, dir.path());
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    Started<bool> shown(presenter.present("text", image, "Share to"));
    ASSERT_TRUE(shown.done() && shown.result());
    first = presenter.temporaryFiles();
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(QFile::exists(first[0]));
    EXPECT_EQ(picker.presented, first);

    // Without an image the text itself is written to a file, because the picker is handed files.
    Started<bool> textOnly(presenter.present("only text", QImage(), "Share to"));
    ASSERT_TRUE(textOnly.done() && textOnly.result());
    EXPECT_FALSE(QFile::exists(first[0])) << "the earlier file goes at the next share";
    QFile text(presenter.temporaryFiles().at(0));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), "only text");

    Started<bool> nothing(presenter.present(QString(), QImage(), "x"));
    // With neither text nor image there is nothing to share, and the call reports false.
    EXPECT_FALSE(nothing.result());
  }
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "and the last one at quit";
}

TEST(PortalSharePicker, WithoutAPortalTheFileOpensWithItsProgram) {
  // No session bus in the test environment, so no portal: the desktop's handler gets the file.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  FakeDesktopUrlOpener opener;
  PortalSharePicker picker(opener);
  QTemporaryDir dir;
  QFile file(dir.filePath("poster.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("png");
  file.close();
  Started<bool> shown(picker.present(file.fileName()));
  ASSERT_TRUE(shown.done());
  EXPECT_TRUE(shown.result());
  EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(file.fileName())});
  opener.openResult = false;
  EXPECT_FALSE(Started<bool>(picker.present(file.fileName())).result()) << "nothing took the file";
  EXPECT_FALSE(Started<bool>(picker.present(dir.filePath("missing.png"))).result());
  // Two, not three: the missing file was turned down before the opener was asked.
  EXPECT_EQ(opener.opened.size(), 2);
}

TEST(ImageSaver, NamesAndWrites) {
  const QDateTime date(QDate(2024, 5, 1), QTime(23, 0));
  // Outer blanks are trimmed and the slash is dropped, not replaced by a dash as in
  // SharePresenter::fileName().
  EXPECT_EQ(ImageSaver::suggestedFileName(QStringLiteral(" a/b1 "), date), "Tivolan-Report-ab1-20240501.png");
  EXPECT_EQ(ImageSaver::suggestedFileName(std::nullopt, date), "Tivolan-Report-20240501.png");
  // With several invite parameters the first one counts.
  EXPECT_EQ(ImageSaver::inviteCode("https://t.co/?x=1&invite=AB&invite=CD"), "AB");
  // An empty value is the same as no code.
  EXPECT_EQ(ImageSaver::inviteCode("https://t.co/?invite="), std::nullopt);
  EXPECT_EQ(ImageSaver::inviteCode("https://t.co/"), std::nullopt);

  QTemporaryDir dir;
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  EXPECT_EQ(ImageSaver::save(image, dir.filePath("p.png")), std::nullopt);
  EXPECT_EQ(QImage(dir.filePath("p.png")).pixelColor(3, 3), QColor(Qt::blue));
  // Saving does not create missing folders.
  EXPECT_EQ(ImageSaver::save(image, dir.filePath("missing/p.png")), ImageSaver::SaveError::writeFailed);
  EXPECT_EQ(ImageSaver::save(QImage(), dir.filePath("q.png")), ImageSaver::SaveError::writeFailed);
}

// The save dialog starts in the Pictures folder, made when the home has none yet.
TEST(ImageSaver, TheDefaultFolderIsPicturesMadeWhenMissing) {
  PrivatePicturesFolder pictures;
  // If the folder were already there, the isDir() check below would prove nothing.
  ASSERT_FALSE(QFileInfo::exists(pictures.path()));
  // The call itself makes the folder.
  EXPECT_EQ(ImageSaver::defaultDirectory(), pictures.path());
  EXPECT_TRUE(QFileInfo(pictures.path()).isDir());
  EXPECT_EQ(ImageSaver::defaultFolderURL(), QUrl::fromLocalFile(pictures.path()));
}

class ShareReportViewModelTest : public ::testing::Test {
 protected:
  ShareReportViewModelTest() {
    model.inviteURL = "https://tivolan.com/?invite=AB12";
    model.durationSeconds = 1000.5;
    model.nodeName = "Tokyo";
  }
  std::unique_ptr<ShareReportViewModel> make() {
    // The last service stands in for the clipboard and collects what would be copied.
    return std::make_unique<ShareReportViewModel>(
        model, AppLanguage::english,
        ShareReportViewModel::Services{social, presenter, analytics, clock, [this](const QString& t) { copied << t; }});
  }
  QString toastText(const ShareReportViewModel& vm) {
    // An invalid value means that no toast is showing, which is returned as an empty string.
    return vm.toast().isValid() ? vm.toast().value<ToastMessage>().text : QString();
  }

  SharePosterModel model;
  FakeDesktopUrlOpener opener;
  SocialShareService social{opener};
  QTemporaryDir dir;
  FakeSharePicker picker;
  SharePresenter presenter{picker, dir.path()};
  RecordingAnalytics analytics;
  FakeClock clock;
  QStringList copied;
};

TEST_F(ShareReportViewModelTest, FailedChannelReportsThenOpensThePicker) {
  opener.registeredSchemes = {"tg"};
  opener.openResult = false;  // Telegram is installed but refuses the link
  auto vm = make();
  vm->appear();
  EXPECT_EQ(analytics.events.at(0).first, "share_report_show");
  // 1000.5 s is rounded to 1001.
  EXPECT_EQ(analytics.events.at(0).second.value("session_duration_sec").toLongLong(), 1001);
  EXPECT_EQ(analytics.events.at(1).second.value("source"), "report");
  vm->handleChannel("telegram");
  EXPECT_EQ(toastText(*vm), "share.shareFailed");
  ASSERT_EQ(picker.presented.size(), 1) << "the picker follows the failure report";
  // 3 * 380 = 1140 and 3 * 667 = 2001.
  EXPECT_EQ(QImage(picker.presented[0]).size(), QSize(1140, 2001)) << "poster at scale 3";
  // Two toasts within 2.2 s: the first one's timer leaves the second alone.
  clock.advance(std::chrono::milliseconds(1000));
  vm->copyLink();
  EXPECT_EQ(toastText(*vm), "share.copied");
  // At 2300 ms the failure toast's 2200 ms are over, while the copied toast is 1300 ms old and
  // still shows. The next step takes its age to 1500 ms, and it is gone.
  clock.advance(std::chrono::milliseconds(1300));
  EXPECT_EQ(toastText(*vm), "share.copied");
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(toastText(*vm), QString());
  vm->disappear();
  clock.advance(std::chrono::milliseconds(3000));
  emit social.failure(ShareChannel::more());
  EXPECT_EQ(toastText(*vm), QString()) << "a screen that went away hears no more failures";
}

// The flag falls at most 1400 ms after a copy, as the last step shows (2400 - 1000). At 2000 ms
// the first copy's time has therefore passed, and the flag is still up only because the second
// copy started the time again.
TEST_F(ShareReportViewModelTest, CopyTwiceKeepsCopiedUntilAfterTheSecond) {
  auto vm = make();
  vm->copyLink();
  clock.advance(std::chrono::milliseconds(1000));
  vm->copyLink();
  clock.advance(std::chrono::milliseconds(1000));
  EXPECT_TRUE(vm->didCopy());
  clock.advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(vm->didCopy());
  EXPECT_EQ(copied, (QStringList{model.inviteURL, model.inviteURL}));
}

// beginSave() claims the saving state, and either saveCancelled() or saveTo() has to release it,
// after success and failure alike. Until then further saves and channels are turned away.
TEST_F(ShareReportViewModelTest, SaveOutcomes) {
  auto vm = make();
  // The code comes from the model's invite link and the date from the fake clock.
  EXPECT_EQ(vm->suggestedFileName(), "Tivolan-Report-AB12-20240501.png");
  ASSERT_TRUE(vm->beginSave());
  EXPECT_FALSE(vm->beginSave()) << "two saves never overlap";
  vm->handleChannel("more");
  EXPECT_TRUE(picker.presented.isEmpty()) << "channels are ignored while saving";
  vm->saveCancelled();
  EXPECT_FALSE(vm->isSaving());
  EXPECT_TRUE(analytics.events.empty()) << "a cancelled save records nothing";

  ASSERT_TRUE(vm->beginSave());
  vm->saveTo(QUrl::fromLocalFile(dir.filePath("r.png")));
  EXPECT_EQ(QImage(dir.filePath("r.png")).width(), 1140);
  EXPECT_EQ(toastText(*vm), "share.savedToAlbum");
  ASSERT_TRUE(vm->beginSave());
  // The folder does not exist, so the write fails.
  vm->saveTo(QUrl::fromLocalFile(dir.filePath("nowhere/r.png")));
  EXPECT_EQ(toastText(*vm), "share.saveFailed");
  EXPECT_FALSE(vm->isSaving());
  // Three saves were begun but two are recorded, as the cancelled one leaves no event.
  ASSERT_EQ(analytics.events.size(), 2u);
  EXPECT_EQ(analytics.events[0].second.value("result"), "success");
  EXPECT_EQ(analytics.events[1].second.value("result"), "fail");
}

TEST_F(ShareReportViewModelTest, PosterWidthFitsAboveTheDrawer) {
  auto vm = make();  // one channel ("More")
  // The height alone would allow (874 - 47 - 251 - 16) * 380 / 667, about 319, so the cap decides;
  // in the next check the width of 250 does.
  EXPECT_DOUBLE_EQ(vm->posterWidth(402, 874), 300) << "capped at 300";
  EXPECT_DOUBLE_EQ(vm->posterWidth(250, 874), 250);
  // 100 - 47 - 251 - 16 is below zero, so the result is held at 0.
  EXPECT_DOUBLE_EQ(vm->posterWidth(402, 100), 0) << "never negative";
  // 286 * 380 / 667 is about 162.9, less than both the cap and the width, so here the height
  // decides.
  EXPECT_NEAR(vm->posterWidth(402, 600), (600 - 47 - 251 - 16) * 380.0 / 667, 1e-9);
}

}  // namespace
