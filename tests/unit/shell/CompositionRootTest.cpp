#include "Account/EntitlementDeadline.h"
#include "Account/ExpiryScheduler.h"
#include "Account/MembershipViewModel.h"
#include "App/LaunchOptions.h"
#include "App/TivolanApp.h"
#include "Home/VPNViewModel.h"

#include <gtest/gtest.h>

#include <QDateTime>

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

  ASSERT_TRUE(app.membershipViewModel().onEntitlementExpired);
  app.membershipViewModel().onEntitlementExpired(EntitlementExpiryKind::member);

  EXPECT_FALSE(scheduler.isWatching());
}

TEST(CompositionRoot, AChangedMembershipDeadlineReachesTheConnection) {
  TivolanApp app(pictureOptions());
  ExpiryScheduler& scheduler = app.vpnViewModel().expiryScheduler();
  scheduler.start(inAnHour());
  ASSERT_TRUE(scheduler.isWatching());
  // Signed out, the membership has no deadline: the connection stops watching the old one.
  ASSERT_FALSE(app.membershipViewModel().effectiveDeadline().has_value());

  ASSERT_TRUE(app.membershipViewModel().onDeadlineChanged);
  app.membershipViewModel().onDeadlineChanged();

  EXPECT_FALSE(scheduler.isWatching());
}
