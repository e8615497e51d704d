#include "API/EntitlementDeadline.h"
#include "API/KeychainManager.h"
#include "Account/MembershipViewModel.h"
#include "App/LaunchOptions.h"
#include "App/ShellScreens.h"
#include "App/TivolanApp.h"
#include "Home/ExpiryScheduler.h"
#include "Home/VPNViewModel.h"
#include "Sharing/InviteViewModel.h"
#include "Sharing/SharePosterModel.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "Sharing/ShareReportViewModel.h"

#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>

#include <memory>

namespace {

// The app in picture mode keeps its settings, keychain and proxy file in a private folder.
LaunchOptions pictureOptions() {
  LaunchOptions options;
  options.renderPng = QStringLiteral("unused.png");
  return options;
}

EntitlementDeadline inAnHour() {
  return EntitlementDeadline{QDateTime::currentDateTimeUtc().addSecs(3600), EntitlementExpiryKind::member};
}

}  // namespace

TEST(CompositionRoot, AnEndedMembershipStopsTheConnectionsDeadlineWatch) {
  TivolanApp app(pictureOptions());
  ExpiryScheduler& scheduler = app.vpnViewModel().expiryScheduler();
  scheduler.start(inAnHour());
  ASSERT_TRUE(scheduler.isWatching());

  emit app.membershipViewModel().entitlementExpired(EntitlementExpiryKind::member);

  EXPECT_FALSE(scheduler.isWatching());
}

TEST(CompositionRoot, AChangedMembershipDeadlineReachesTheConnection) {
  TivolanApp app(pictureOptions());
  ExpiryScheduler& scheduler = app.vpnViewModel().expiryScheduler();
  scheduler.start(inAnHour());
  ASSERT_TRUE(scheduler.isWatching());
  // Signed out, the membership has no deadline: the connection stops watching the old one.
  ASSERT_FALSE(app.membershipViewModel().effectiveDeadline().has_value());

  emit app.membershipViewModel().deadlineChanged();

  EXPECT_FALSE(scheduler.isWatching());
}

// A language given on the command line stands for the system's everywhere, also in what view
// models draw or fetch in a language (the report poster, the invite posters).
TEST(CompositionRoot, ViewModelsTakeTheLanguageGivenOnTheCommandLine) {
  for (const auto& [option, expected] :
       {std::pair{"zh-Hant", AppLanguage::traditionalChinese}, std::pair{"zh-Hans", AppLanguage::simplifiedChinese},
        std::pair{"en", AppLanguage::english}}) {
    LaunchOptions options = pictureOptions();
    options.language = QString::fromLatin1(option);
    TivolanApp app(options);
    std::unique_ptr<QObject> report(app.shellScreens().makeShareReport(QVariant::fromValue(SharePosterModel{})));
    auto* viewModel = qobject_cast<ShareReportViewModel*>(report.get());
    ASSERT_NE(viewModel, nullptr) << option;
    EXPECT_EQ(viewModel->language(), expected) << option;
  }
}

// The picker reports a refused code: the own code is asked for again once per opening, however
// often the picker reports it. (Without a service address each fetch fails at once; it is waited
// out, so a second request could not join the first.)
TEST(CompositionRoot, ARefusedInviteCodeIsRenewedOncePerOpeningOfThePicker) {
  TivolanApp app(pictureOptions());
  await(app.keychain().save(KeychainManaging::Key::token, QStringLiteral("session-token")));
  InviteViewModel& invite = app.inviteViewModel();
  int fetches = 0;
  QObject::connect(&invite, &InviteViewModel::isFetchingMyCodeChanged, [&] {
    if (invite.isFetchingMyCode()) ++fetches;
  });
  std::unique_ptr<QObject> picker(app.shellScreens().makeSharePosterPicker(QStringLiteral("OLD1")));
  auto* viewModel = qobject_cast<SharePosterPickerViewModel*>(picker.get());
  ASSERT_NE(viewModel, nullptr);

  emit viewModel->invalidInviteCode();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !invite.isFetchingMyCode(); }));
  emit viewModel->invalidInviteCode();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !invite.isFetchingMyCode(); }));
  EXPECT_EQ(fetches, 1);

  app.shellScreens().sharePosterPickerClosed();
  emit viewModel->invalidInviteCode();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !invite.isFetchingMyCode(); }));
  EXPECT_EQ(fetches, 2);
}
