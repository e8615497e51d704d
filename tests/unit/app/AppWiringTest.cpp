// The app's wiring through the real composition root: every view model and the VPNManager are the
// real ones, over fake services, an in-memory keychain, a fake clock, a fake network path and the
// fake core with a file-backed system proxy and loopback egress checks. One row per event, each
// with what the event must cause.
#include "API/APIError.h"
#include "API/AnalyticsService.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/AppSettings.h"
#include "API/AuthServiceProtocol.h"
#include "API/KeychainError.h"
#include "API/KeychainManaging.h"
#include "API/KeychainTextProvider.h"
#include "API/SettingsViewModel.h"
#include "API/TokenResponse.h"
#include "API/UserServiceProtocol.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Account/MembershipViewModel.h"
#include "Account/ProfileMenuViewModel.h"
#include "Account/ProfileViewModel.h"
#include "Account/TicketViewModel.h"
#include "App/AppActivity.h"
#include "App/AppDelegate.h"
#include "App/AppWindow.h"
#include "App/LaunchOptions.h"
#include "App/Shell/PrivacyConsent.h"
#include "App/ShellScreens.h"
#include "App/StartupCoordinator.h"
#include "App/TivolanApp.h"
#include "App/TrayPresence.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Controls/ToastChannel.h"
#include "Home/ExpiryScheduler.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeListViewModel.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "Platform/fake/FakeSystemTray.h"
#include "Sharing/InviteViewModel.h"
#include "SignIn/AuthViewModel.h"

#include <QStringList>

#include <coroutine>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "App/AppQmlPlugins.h"
#include "Platform/desktop/StatusNotifierTray.h"

#include "AccountFakes.h"
#include "HomeFakes.h"
#include "support/ClaimedPortCheck.h"
#include "support/EndToEndHelpers.h"
#include "support/FakeNotifications.h"
#include "support/FileSizeLimit.h"
#include "support/ManagerFixture.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace std::chrono_literals;
using Key = KeychainManaging::Key;

constexpr auto kService = "com.tivolan.app";

// The app as the composition root builds it, with the service, the machine and time replaced.
struct AppRig {
  // `tray`: where the app tells the desktop about itself, used even offscreen; none by default.
  explicit AppRig(std::unique_ptr<SystemTray> tray = nullptr) : nextTray(std::move(tray)) {
    qputenv("FAKE_CORE_MODE", "serve");
    launch();
    measurer->outcomes = {{QStringLiteral("127.0.0.1:9"), LatencyOutcome::valued(40, 40)}};
    nodes->reply.groups = {EndpointGroup{"JP", {endpoint(1, "RJTT", "127.0.0.1", 9)}}};
  }
  ~AppRig() {
    gate.release();
    measurer->open();
    app.reset();
  }

  // The next run of the app: new objects over the same settings file and keychain.
  void restart() {
    app.reset();
    launch();
  }
  void launch() {
    auto deps = core.dependencies();
    // Other cores may be up on this machine: the port is picked among those really free and not
    // claimed by another test process.
    deps.ports = std::make_unique<ClaimedPortCheck>(PlatformFactory::makePortListenerCheck(portRunner));
    deps.egressTargets = {.mainland = {{"cn", "127.0.0.1", "/cityjson", echo.mainland.port()}},
                          .foreign = {{"f", "127.0.0.1", "/", echo.foreign.port()}},
                          .literal = {"", "127.0.0.1", "/cdn-cgi/trace", echo.trace.port()}};
    auto path = std::make_unique<FakeNetworkPathMonitor>();
    networkPath = path.get();
    TivolanApp::Replacements replacements;
    replacements.authService = auth;
    replacements.userService = users;
    replacements.nodeService = nodes;
    replacements.latencyMeasurer = measurer;
    replacements.keychainBackend = keychain;
    replacements.vesk = std::move(deps);
    replacements.conflictDetector = std::make_shared<FakeConflictDetector>();
    replacements.clock = clock;
    replacements.networkPath = std::move(path);
    replacements.desktopUrls = std::make_shared<FakeDesktopUrlOpener>();
    replacements.systemTray = std::move(nextTray);
    replacements.settingsPath = dir.filePath(QStringLiteral("settings.ini"));
    replacements.dataDirectory = dir.path();
    app = std::make_unique<TivolanApp>(LaunchOptions{}, std::move(replacements));
  }

  // A session as a sign-in leaves it in the keychain, and the node list it loads.
  void storeSession(const char* token = "tok-1") {
    storeSessionOfAnEarlierBuild(token);
    app->settings().setBool(AppSettings::Key::authKeychainHoldsSession, true);
    app->authViewModel().setLoggedIn(true);
  }
  // The items alone, as builds did before the settings said whether a session is stored.
  void storeSessionOfAnEarlierBuild(const char* token) {
    keychain->writeNow(kService, "token", token);
    keychain->writeNow(kService, "uid", "u-1");
    keychain->writeNow(kService, "session_id", "305419896");
    keychain->writeNow(kService, "sessionKey", QByteArray(64, 'k'));
  }
  void loadNodes() { await(app->nodeListViewModel().loadNodes(QStringLiteral("tok-1"), false)); }
  // A membership the service reports, ending at `expiresAt` (UTC, to the second).
  void member(const QDateTime& expiresAt) {
    BenefitResponse benefit;
    benefit.vip = true;
    benefit.expiresAt = expiresAt.toString(Qt::ISODate).toStdString();
    app->membershipViewModel().applyBenefit(benefit);
  }
  void beginConnecting() {
    app->vpnViewModel().toggleConnection();
    ASSERT_TRUE(waitUntil([&] { return app->vpnManager().status() == VPNStatus::connecting; }));
  }
  // Connecting until the egress check; `after` runs once the readiness delay has passed, before the
  // check's answer can arrive.
  void connect(const std::function<void()>& after = {}) {
    beginConnecting();
    ASSERT_TRUE(waitUntil([&] { return coreListening(); })) << "the fake core never listened";
    clock->advance(3s);
    if (after) after();
    ASSERT_TRUE(waitUntil([&] { return app->vpnManager().status() == VPNStatus::connected; }, 15s))
        << app->vpnManager().lastErrorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return app->vpnViewModel().isConnected(); }));
    ASSERT_NE(core.proxyNow(), core.proxyBefore) << "the proxy points at the core while connected";
  }
  // The fake core took its SOCKS5 port: the readiness delay may pass.
  bool coreListening() const {
    const QJsonArray args = core.record().value(QStringLiteral("args")).toArray();
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
      if (args[i].toString() != u"--socks5") continue;
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(args[i + 1].toString().remove(u':').toInt()));
      return probe.waitForConnected(200);
    }
    return false;
  }
  // Sources of the disconnects recorded so far.
  QStringList disconnectSources() const {
    QStringList sources;
    for (const auto& event : app->analytics().recentEvents())
      if (event.name == u"vpn_disconnect_click") sources << event.params.value(QStringLiteral("source")).toString();
    return sources;
  }
  QList<QVariantMap> events(const QString& name) const {
    QList<QVariantMap> found;
    for (const auto& event : app->analytics().recentEvents())
      if (event.name == name) found << event.params;
    return found;
  }
  QString toastText() const {
    const auto& toast = app->toasts().current();
    return toast ? toast->text : QString();
  }
  std::optional<QString> stored(const char* account) const {
    const auto it = keychain->items.constFind({QString::fromLatin1(kService), QString::fromLatin1(account)});
    return it == keychain->items.cend() ? std::nullopt : std::optional(QString::fromUtf8(*it));
  }
  // Down and given back: no core process, the proxy file byte for byte as it was.
  void expectTunnelDown() {
    EXPECT_TRUE(waitUntil([&] { return app->vpnViewModel().status() == VPNStatus::disconnected; }));
    EXPECT_EQ(app->vpnManager().status(), VPNStatus::disconnected);
    EXPECT_EQ(core.proxyNow(), core.proxyBefore);
  }

  LoopbackEchoServices echo;
  ManagerFixture core;
  ProcessCommandRunner portRunner;
  QTemporaryDir dir;
  ReplyGate gate;
  std::shared_ptr<FakeAuthService> auth = std::make_shared<FakeAuthService>();
  std::shared_ptr<FakeUserService> users = std::make_shared<FakeUserService>();
  std::shared_ptr<FakeNodeService> nodes = std::make_shared<FakeNodeService>();
  std::shared_ptr<FakeMeasurer> measurer = std::make_shared<FakeMeasurer>();
  std::shared_ptr<InMemoryKeychainBackend> keychain = std::make_shared<InMemoryKeychainBackend>();
  // Starts 0.4 s past a second, so deadlines on the service's whole seconds fall between ticks.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0, 400), Qt::UTC));
  FakeNetworkPathMonitor* networkPath = nullptr;
  std::unique_ptr<SystemTray> nextTray;
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  std::unique_ptr<TivolanApp> app;
};

TokenResponse reply(const char* token, std::optional<bool> haspwd = std::nullopt) {
  TokenResponse r;
  r.uid = "u-2";
  r.token = token;
  r.sessionID = 4000000000u;
  r.sessionKey = "key-2";
  r.haspwd = haspwd;
  return r;
}

struct WiringRow {
  const char* name;
  std::function<void(AppRig&)> arrange;
  std::function<void(AppRig&)> event;
  std::function<void(AppRig&)> expect;
};
void PrintTo(const WiringRow& row, std::ostream* os) { *os << row.name; }

class AppWiringTest : public ::testing::TestWithParam<WiringRow> {};

TEST_P(AppWiringTest, EventCausesItsReactions) {
  const WiringRow& row = GetParam();
  AppRig rig;
  if (row.arrange) row.arrange(rig);
  if (HasFatalFailure()) return;
  row.event(rig);
  if (HasFatalFailure()) return;
  row.expect(rig);
}

const WiringRow kRows[] = {
    {"signed_in_stores_the_session_binds_the_typed_code_and_loads_three_things_at_once",
     [](AppRig& r) {
       r.app->authViewModel().setRegisterInvitationCode(QStringLiteral("  FRIEND7 \n"));
       r.users->gate = &r.gate;  // profile and membership stay in flight
       r.spies.push_back(
           std::make_unique<QSignalSpy>(&r.app->inviteViewModel(), &InviteViewModel::isSubmittingChanged));
       r.spies.push_back(
           std::make_unique<QSignalSpy>(&r.app->inviteViewModel(), &InviteViewModel::isFetchingMyCodeChanged));
     },
     [](AppRig& r) { emit r.app->authViewModel().loginSuccess(reply("tok-2", false)); },
     [](AppRig& r) {
       AuthViewModel& auth = r.app->authViewModel();
       EXPECT_TRUE(auth.isEnteringHome()) << "the cover stays while a load runs";
       EXPECT_EQ(r.users->meCalls, 1) << "the profile loads";
       EXPECT_EQ(r.users->benefitCalls, 1) << "the membership loads";
       EXPECT_EQ(r.nodes->tokens, QStringList{"tok-2"}) << "the node list loads";
       EXPECT_TRUE(r.app->nodeListViewModel().pendingDeferredSpeedTest()) << "its full speed test waits for the cover";
       EXPECT_EQ(r.app->settings().optionalBool(AppSettings::Key::authHasPassword), false);
       EXPECT_GE(r.spies[0]->count(), 1) << "the typed invitation code is bound";
       EXPECT_GE(r.spies[1]->count(), 1) << "the own invite code is fetched";
       ASSERT_TRUE(waitUntil([&] { return r.stored("sessionKey").has_value(); }));
       EXPECT_EQ(r.stored("token"), "tok-2");
       EXPECT_EQ(r.stored("uid"), "u-2");
       EXPECT_EQ(r.stored("session_id"), "4000000000");
       const int measuredBefore = r.measurer->callCount();
       r.gate.release();
       ASSERT_TRUE(waitUntil([&] { return !auth.isEnteringHome(); }));
       EXPECT_EQ(r.measurer->callCount(), measuredBefore + 1)
           << "the deferred full speed test runs once the cover goes";
       EXPECT_FALSE(r.app->nodeListViewModel().pendingDeferredSpeedTest());
     }},
    {"logged_out_while_connected_takes_the_tunnel_down_before_the_node_choices_go",
     [](AppRig& r) {
       r.storeSession();
       r.loadNodes();
       r.member(r.clock->now().addDays(3));
       r.app->settings().setText(AppSettings::Key::invitePendingCode, QStringLiteral("FRIEND7"));
       r.app->nodeListViewModel().selectServer(r.app->nodeListViewModel().servers().front());
       r.connect();
       ASSERT_TRUE(r.app->vpnViewModel().expiryScheduler().isWatching());
       ASSERT_TRUE(r.app->nodeListViewModel().selectedServer().has_value());
     },
     [](AppRig& r) {
       // What the connection looked like at the moment it was asked down.
       struct Seen {
         bool watching = true;
         bool selection = false;
       };
       auto seen = std::make_shared<std::optional<Seen>>();
       VPNViewModel& vpn = r.app->vpnViewModel();
       NodeListViewModel& nodes = r.app->nodeListViewModel();
       QObject::connect(&r.app->vpnManager(), &VPNManager::statusChanged, [&r, &vpn, &nodes, seen] {
         if (r.app->vpnManager().status() == VPNStatus::disconnecting && !*seen)
           *seen = Seen{vpn.expiryScheduler().isWatching(), nodes.selectedServer().has_value()};
       });
       r.app->profileViewModel().logout();
       ASSERT_TRUE(seen->has_value()) << "the connection was taken down";
       EXPECT_FALSE((*seen)->watching) << "the deadline watch is cancelled first";
       EXPECT_TRUE((*seen)->selection) << "the node choices are cleared only after the disconnect";
     },
     [](AppRig& r) {
       EXPECT_EQ(r.disconnectSources(), QStringList{"logout"});
       r.expectTunnelDown();
       EXPECT_FALSE(r.app->nodeListViewModel().selectedServer().has_value());
       EXPECT_FALSE(r.app->authViewModel().isLoggedIn());
       EXPECT_EQ(r.app->membershipViewModel().stateKind(), MembershipState::Kind::notReported);
       EXPECT_FALSE(r.app->settings().contains(AppSettings::Key::invitePendingCode)) << "the invite codes are cleared";
       EXPECT_FALSE(r.app->vpnViewModel().expiryScheduler().isWatching());
     }},
    {"logged_out_while_disconnected_only_clears",
     [](AppRig& r) {
       r.storeSession();
       r.loadNodes();
       r.app->nodeListViewModel().selectServer(r.app->nodeListViewModel().servers().front());
     },
     [](AppRig& r) { r.app->profileViewModel().logout(); },
     [](AppRig& r) {
       EXPECT_TRUE(r.disconnectSources().isEmpty());
       EXPECT_FALSE(r.app->nodeListViewModel().selectedServer().has_value());
       EXPECT_FALSE(r.app->settings().contains(AppSettings::Key::nodeSelected));
     }},
    {"session_expired_during_a_ticket_load_signs_out_and_asks_for_a_sign_in",
     [](AppRig& r) {
       r.storeSession();
       await(r.app->profileViewModel().didLogin(QStringLiteral("tok-1")));
       ASSERT_TRUE(r.app->profileViewModel().isLoggedIn());
       r.auth->ticketReply = []() -> TicketResponse { throw APIError("unauthorized", {}, {}, 401); };
     },
     [](AppRig& r) {
       QSignalSpy asked(&r.app->shellScreens(), &ShellScreens::signInRequested);
       r.app->profileViewModel().requestDeleteAccount();
       ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
     },
     [](AppRig& r) {
       EXPECT_EQ(r.auth->ticketCalls.size(), 1) << "the deletion request asked for a ticket";
       EXPECT_FALSE(r.app->profileViewModel().isLoggedIn());
       EXPECT_FALSE(r.app->authViewModel().isLoggedIn());
       EXPECT_TRUE(waitUntil([&] { return !r.stored("token").has_value(); })) << "the session is forgotten";
       EXPECT_EQ(r.toastText(), qtTrId("authVM.sessionExpired"));
       EXPECT_EQ(r.app->toasts().current()->type, ToastType::error);
     }},
    {"ticket_failure_shows_its_message",
     [](AppRig& r) {
       r.storeSession();
       r.auth->ticketReply = []() -> TicketResponse { throw std::runtime_error("offline"); };
     },
     [](AppRig& r) {
       r.app->ticketViewModel().openWebsite();
       ASSERT_TRUE(waitUntil([&] { return !r.toastText().isEmpty(); }));
     },
     [](AppRig& r) { EXPECT_EQ(r.toastText(), qtTrId("authVM.networkError")); }},
    {"settings_that_cannot_be_saved_are_told_once", nullptr,
     [](AppRig& r) {
       // Every file write fails as on a full disk: the consent, then a language chosen.
       const FileSizeLimit full(0);
       r.app->settings().setBool(AppSettings::Key::hasAgreedPrivacy, true);
       r.app->settings().sync();
       r.app->settings().setText(AppSettings::Key::appLanguage, QStringLiteral("English"));
       r.app->settings().sync();
     },
     [](AppRig& r) {
       ASSERT_TRUE(waitUntil([&] { return !r.toastText().isEmpty(); }));
       EXPECT_EQ(r.toastText(), qtTrId("settings.notSaved"));
       EXPECT_EQ(r.app->toasts().current()->type, ToastType::error);
       r.app->toasts().clear();
       drainMainQueue();
       EXPECT_TRUE(r.toastText().isEmpty()) << "told once";
     }},
    {"a_stop_that_could_not_put_the_proxy_back_says_so", nullptr,
     [](AppRig& r) { emit r.app->vpnManager().proxySettingsNotRestored(); },
     [](AppRig& r) {
       EXPECT_EQ(r.toastText(), qtTrId("connection.proxyNotRestored"));
       EXPECT_EQ(r.app->toasts().current()->type, ToastType::error);
     }},
    {"invite_toast_is_the_app_toast", nullptr,
     [](AppRig& r) { r.app->inviteViewModel().showToast(QStringLiteral("copied"), ToastType::success); },
     [](AppRig& r) { EXPECT_EQ(r.toastText(), "copied"); }},
    {"share_item_with_a_stored_invite_code_opens_the_picker_at_once",
     [](AppRig& r) {
       r.app->settings().setText(AppSettings::Key::inviteMyCodeProd, QStringLiteral("ABC123"));
       r.restart();
     },
     [](AppRig& r) { r.app->profileMenu().shareApp(); },
     [](AppRig& r) {
       EXPECT_EQ(r.app->profileMenu().sharePosterCode(), "ABC123");
       EXPECT_FALSE(r.app->profileMenu().isPreparingSharePoster());
     }},
    {"share_item_without_a_code_asks_the_invite_view_model_which_has_none_without_a_session", nullptr,
     [](AppRig& r) {
       r.app->profileMenu().shareApp();
       ASSERT_TRUE(waitUntil([&] { return !r.app->profileMenu().isPreparingSharePoster(); }))
           << "the fake clock stands still: only the invite view model's answer ends the wait";
     },
     [](AppRig& r) {
       EXPECT_EQ(r.app->profileViewModel().toast(), ProfileToast::inviteLinkUnavailable);
       EXPECT_EQ(r.app->profileMenu().sharePosterCode(), QString());
     }},
    {"membership_ended_while_connected_disconnects_member_expired",
     [](AppRig& r) {
       r.storeSession();
       r.loadNodes();
       r.member(r.clock->now().addDays(3));
       r.connect();
     },
     [](AppRig& r) { r.app->membershipViewModel().markMemberExpired(); },
     [](AppRig& r) {
       EXPECT_EQ(r.disconnectSources(), QStringList{"memberExpired"});
       r.expectTunnelDown();
       EXPECT_FALSE(r.app->vpnViewModel().expiryScheduler().isWatching());
     }},
    {"deadline_moved_while_connecting_rearms_the_watch",
     [](AppRig& r) {
       r.storeSession();
       r.loadNodes();
       r.member(r.clock->now().addDays(3));
       r.beginConnecting();
     },
     [](AppRig& r) { r.member(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC)); },
     [](AppRig& r) {
       const ExpiryScheduler& scheduler = r.app->vpnViewModel().expiryScheduler();
       EXPECT_TRUE(scheduler.isWatching());
       ASSERT_TRUE(scheduler.deadline().has_value());
       EXPECT_EQ(scheduler.deadline()->expireAt, QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC));
     }},
    {"connected_checks_the_membership_at_once",
     [](AppRig& r) {
       r.storeSession();
       r.loadNodes();
       r.member(r.clock->now().addDays(3));
     },
     [](AppRig& r) {
       // Half a second between the membership's own ticks passes while the egress check runs.
       r.connect([&] { r.clock->advance(500ms); });
     },
     [](AppRig& r) {
       const double expected = r.clock->now().msecsTo(*r.app->membershipViewModel().entitlementExpiresAt()) / 1000.0;
       EXPECT_DOUBLE_EQ(r.app->membershipViewModel().timeRemaining(), expected);
     }},
    {"time_out_reports_the_network_the_connection_sees",
     [](AppRig& r) {
       r.storeSession();
       r.loadNodes();
       r.networkPath->deliver(NetworkPath{.satisfied = true, .usesWifi = false, .usesCellular = true});
       ASSERT_TRUE(
           waitUntil([&] { return r.app->networkNotices().networkMonitor()->state() == NetworkState::cellular; }));
       r.beginConnecting();
     },
     [](AppRig& r) { r.clock->advance(61s); },
     [](AppRig& r) {
       const auto timeouts = r.events(QStringLiteral("error_network_timeout"));
       ASSERT_EQ(timeouts.size(), 1);
       EXPECT_EQ(timeouts[0].value(QStringLiteral("current_network_type")), "cellular");
       EXPECT_EQ(r.app->vpnManager().status(), VPNStatus::connectionFailed);
       EXPECT_EQ(r.core.proxyNow(), r.core.proxyBefore);
     }},
    {"became_active_after_the_membership_deadline_ends_it",
     [](AppRig& r) { r.member(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 1), Qt::UTC)); },
     [](AppRig& r) {
       r.clock->advance(700ms);  // past the deadline, before the membership's own tick
       emit r.app->activity().becameActive();
     },
     [](AppRig& r) { EXPECT_EQ(r.app->membershipViewModel().stateKind(), MembershipState::Kind::noMembership); }},
    {"became_active_after_the_watched_deadline_closes_the_connection",
     [](AppRig& r) {
       r.storeSession();
       r.loadNodes();
       r.connect();
       r.app->vpnViewModel().updateEntitlementDeadline(
           EntitlementDeadline{r.clock->now().addMSecs(300), EntitlementExpiryKind::member});
     },
     [](AppRig& r) {
       r.clock->advance(500ms);  // past it, before the watch's own tick
       emit r.app->activity().becameActive();
     },
     [](AppRig& r) {
       EXPECT_EQ(r.disconnectSources(), QStringList{"memberExpired"});
       r.expectTunnelDown();
     }},
    {"became_active_hands_the_connection_the_membership_deadline",
     [](AppRig& r) {
       r.member(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC));
       r.app->vpnViewModel().updateEntitlementDeadline(
           EntitlementDeadline{QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC), EntitlementExpiryKind::member});
     },
     [](AppRig& r) { emit r.app->activity().becameActive(); },
     [](AppRig& r) {
       ASSERT_TRUE(r.app->vpnViewModel().entitlementDeadline().has_value());
       EXPECT_EQ(r.app->vpnViewModel().entitlementDeadline()->expireAt,
                 QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC));
     }},
    {"account_deletion_return_for_a_gone_account_signs_out",
     [](AppRig& r) {
       r.storeSession();
       r.app->profileViewModel().didLogin(QStringLiteral("tok-1"));
       r.users->me = []() -> UserResponse { throw APIError("not_found", {}, {}, 404); };
     },
     [](AppRig& r) {
       r.app->delegate().open({QUrl(QStringLiteral("zelvo://account/delete/result"))});
       ASSERT_TRUE(waitUntil([&] { return !r.events(QStringLiteral("account_delete_return")).isEmpty(); }));
     },
     [](AppRig& r) {
       EXPECT_EQ(r.events(QStringLiteral("account_delete_return")).front().value(QStringLiteral("result")),
                 "logged_out");
       EXPECT_FALSE(r.app->profileViewModel().isLoggedIn());
       EXPECT_FALSE(r.app->authViewModel().isLoggedIn());
     }},
    {"payment_return_records_reloads_and_tells", [](AppRig& r) { r.storeSession(); },
     [](AppRig& r) {
       r.app->delegate().open({QUrl(QStringLiteral("zelvo://pay/result?status=success&order_no=A1"))});
       ASSERT_TRUE(waitUntil([&] { return !r.toastText().isEmpty(); }));
     },
     [](AppRig& r) {
       EXPECT_EQ(r.events(QStringLiteral("payment_return")),
                 (QList<QVariantMap>{{{"status", "success"}, {"order_no", "A1"}}}));
       EXPECT_EQ(r.users->benefitCalls, 1);
       EXPECT_EQ(r.users->tokens, QStringList{"tok-1"});
       EXPECT_EQ(r.toastText(), qtTrId("payReturn.success"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, AppWiringTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A node picked in the picker: the connection's state decides what follows.
struct PickRow {
  const char* name;
  bool signedIn;
  VPNStatus status;  // the connection's, when the node is picked
  bool connects;
  bool asksToSignIn;
  const char* toastKey;  // nullptr: no toast
};
void PrintTo(const PickRow& row, std::ostream* os) { *os << row.name; }

class NodePickWiring : public ::testing::TestWithParam<PickRow> {};

TEST_P(NodePickWiring, APickIsAnsweredByTheConnectionsState) {
  const PickRow& row = GetParam();
  AppRig rig;
  if (row.signedIn) rig.storeSession();
  rig.loadNodes();
  NodeListViewModel& nodes = rig.app->nodeListViewModel();
  ASSERT_TRUE(waitUntil([&] { return nodes.autoRouteServer().has_value(); })) << "the load's full test measures";
  rig.app->vpnManager().setStatus(row.status);
  ASSERT_TRUE(waitUntil([&] { return rig.app->vpnViewModel().status() == row.status; }));
  QSignalSpy asked(&rig.app->shellScreens(), &ShellScreens::signInRequested);

  nodes.pickServer(QVariant::fromValue(nodes.servers().front()));

  EXPECT_EQ(nodes.selectedServer()->ip, "127.0.0.1");
  EXPECT_EQ(asked.count(), row.asksToSignIn ? 1 : 0);
  EXPECT_EQ(rig.toastText(), row.toastKey ? qtTrId(row.toastKey) : QString());
  if (row.connects) {
    EXPECT_TRUE(waitUntil([&] { return rig.app->vpnManager().status() == VPNStatus::connecting; }));
  } else {
    EXPECT_EQ(rig.app->vpnManager().status(), row.status) << "the connection is left as it is";
    EXPECT_TRUE(rig.disconnectSources().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NodePickWiring,
    ::testing::Values(PickRow{"disconnected_connects", true, VPNStatus::disconnected, true, false, nullptr},
                      PickRow{"failed_connects_again", true, VPNStatus::connectionFailed, true, false, nullptr},
                      PickRow{"timed_out_connects_again", true, VPNStatus::connectionTimeout, true, false, nullptr},
                      PickRow{"signed_out_asks_to_sign_in", false, VPNStatus::disconnected, false, true, nullptr},
                      PickRow{"connected_keeps_the_connection_and_says_so", true, VPNStatus::connected, false, false,
                              "nodes.switched"},
                      PickRow{"connecting_does_nothing_more", true, VPNStatus::connecting, false, false, nullptr},
                      PickRow{"disconnecting_does_nothing_more", true, VPNStatus::disconnecting, false, false,
                              nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A start-up check of the stored session that the service rejects after the person has signed in
// again must leave the new session alone: in the keychain, on screen and for the next start.
TEST(AppWiring, AStaleStartUpRestoreLeavesAFreshSignInAlone) {
  AppRig rig;
  rig.storeSession("tok-old");
  rig.users->gate = &rig.gate;
  int calls = 0;
  rig.users->me = [&calls]() -> UserResponse {
    if (++calls == 1) throw APIError("unauthorized", {}, {}, 401);  // the old session's answer comes first
    return UserResponse{.uid = "u-2"};
  };
  rig.app->startup().appeared();
  ASSERT_EQ(rig.users->tokens, QStringList{"tok-old"});

  emit rig.app->authViewModel().loginSuccess(reply("tok-new"));
  ASSERT_TRUE(waitUntil([&] { return rig.stored("token") == "tok-new" && rig.stored("sessionKey").has_value(); }));
  rig.gate.release();
  ASSERT_TRUE(waitUntil([&] { return !rig.app->authViewModel().isEnteringHome(); }));
  // Whatever the old check still queued on the keychain has run by the time this read does.
  EXPECT_EQ(await(rig.app->sessionKeychain()->load(Key::token)), "tok-new");
  EXPECT_EQ(rig.stored("sessionKey"), "key-2");
  EXPECT_TRUE(rig.app->authViewModel().isLoggedIn());
  EXPECT_TRUE(rig.app->profileViewModel().isLoggedIn());
}

// The same rejection with no newer sign-in forgets the stored session, as before.
TEST(AppWiring, ARejectedStoredSessionIsForgottenAtStartUp) {
  AppRig rig;
  rig.storeSession("tok-old");
  rig.users->me = []() -> UserResponse { throw APIError("unauthorized", {}, {}, 401); };
  rig.app->startup().appeared();
  ASSERT_TRUE(waitUntil([&] { return !rig.stored("token").has_value(); }));
  EXPECT_FALSE(rig.app->authViewModel().isLoggedIn());
  EXPECT_TRUE(rig.nodes->tokens.isEmpty()) << "no node list for a rejected session";
}

// A restored session loads its profile, then the node list, then the membership, one after the other.
TEST(AppWiring, AStartUpRestoreLoadsOneThingAfterTheOther) {
  AppRig rig;
  rig.storeSession("tok-1");
  rig.users->gate = &rig.gate;
  rig.app->startup().appeared();
  EXPECT_EQ(rig.users->meCalls, 1);
  EXPECT_TRUE(rig.nodes->tokens.isEmpty()) << "the node list waits for the profile";
  rig.gate.release();
  ASSERT_TRUE(waitUntil([&] { return rig.users->benefitCalls == 2; }));  // the profile's, then the restore's
  EXPECT_EQ(rig.nodes->tokens, QStringList{"tok-1"});
  const auto launches = rig.events(QStringLiteral("app_launch"));
  ASSERT_EQ(launches.size(), 1);
#ifdef Q_OS_MACOS
  EXPECT_EQ(launches[0].value(QStringLiteral("os_type")), QStringLiteral("macos"));
#else
  EXPECT_EQ(launches[0].value(QStringLiteral("os_type")), QStringLiteral("linux")) << "the system it runs on";
#endif
}

// Returns from a page that opens payment links in a loop: each is recorded and told, but the
// membership reloads once while a reload is in flight.
TEST(AppWiring, ABurstOfPaymentReturnsJoinsOneMembershipReload) {
  AppRig rig;
  rig.storeSession();
  rig.users->gate = &rig.gate;
  QSignalSpy toasts(&rig.app->toasts(), &ToastChannel::currentChanged);
  constexpr int returns = 3000;
  for (int i = 0; i < returns; ++i)
    rig.app->delegate().open({QUrl(QStringLiteral("zelvo://pay/result?status=success&order_no=A%1").arg(i))});
  ASSERT_TRUE(waitUntil([&] { return toasts.count() >= returns; }, 30s));
  EXPECT_EQ(rig.users->benefitCalls, 1);
  rig.gate.release();
  ASSERT_TRUE(waitUntil([&] { return rig.users->benefitCalls == 1 && toasts.count() == returns; }));

  QFile recorded(rig.dir.filePath(QStringLiteral("analytics.jsonl")));
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  EXPECT_EQ(recorded.readAll().count("\"payment_return\""), returns);

  // The reload has ended: the next return reloads again.
  rig.app->delegate().open({QUrl(QStringLiteral("zelvo://pay/result?status=success"))});
  EXPECT_TRUE(waitUntil([&] { return rig.users->benefitCalls == 2; }));
}

// The window's content on screen (at start, and again after every reopening) runs the start-up
// action.
TEST(AppWiring, TheWindowsContentOnScreenRunsTheStartUpAction) {
  AppRig rig;
  emit rig.app->window().contentAppeared();
  emit rig.app->window().contentAppeared();
  EXPECT_EQ(rig.events(QStringLiteral("app_launch")).size(), 2);
}

// A language switch reaches the screens' texts and the texts the view models build themselves.
TEST(AppWiring, ALanguageSwitchRetranslatesWhatTheViewModelsBuild) {
  AppRig rig;
  SettingsViewModel& language = rig.app->settingsViewModel();
  language.setCurrentLanguage(AppLanguage::simplifiedChinese);
  rig.nodes->fail = true;
  rig.loadNodes();
  const auto before = rig.app->nodeListViewModel().nodeLoadError();
  ASSERT_TRUE(before.has_value());
  QSignalSpy routeTexts(&rig.app->vpnViewModel(), &VPNViewModel::derivedTextsChanged);
  QSignalSpy membershipTexts(&rig.app->membershipViewModel(), &MembershipViewModel::textsChanged);
  language.setCurrentLanguage(AppLanguage::english);
  EXPECT_NE(rig.app->nodeListViewModel().nodeLoadError(), before);
  EXPECT_EQ(rig.app->nodeListViewModel().nodeLoadError(), std::optional(qtTrId("vpn.nodeLoadError")));
  EXPECT_EQ(routeTexts.count(), 1);
  EXPECT_EQ(membershipTexts.count(), 1);
}

// Where the desktop has a tray, its icon goes in once launching has finished and follows the
// connection and the language.
TEST(AppWiring, TheTrayIconFollowsTheConnectionAndTheLanguage) {
  auto fake = std::make_unique<FakeSystemTray>();
  FakeSystemTray& tray = *fake;
  AppRig rig(std::move(fake));
  ASSERT_NE(rig.app->trayPresence(), nullptr);
  rig.app->settingsViewModel().setCurrentLanguage(AppLanguage::simplifiedChinese);
  rig.app->finishLaunching();
  ASSERT_TRUE(tray.shown.has_value());
  const QString chineseOpen = tray.shown->open;
  rig.app->vpnManager().setStatus(VPNStatus::connected);
  EXPECT_EQ(tray.shown->status, qtTrId("tray.connected"));
  rig.app->settingsViewModel().setCurrentLanguage(AppLanguage::english);
  EXPECT_EQ(tray.shown->open, qtTrId("tray.open"));
  EXPECT_NE(tray.shown->open, chineseOpen);
}

// Without a tray icon, closing the window while a connection runs says that it stays on.
TEST(AppWiring, ClosingTheWindowWithoutATrayIconTellsOfTheRunningConnection) {
  auto fake = std::make_unique<FakeSystemTray>();
  fake->available = false;
  FakeSystemTray& tray = *fake;
  AppRig rig(std::move(fake));
  rig.app->finishLaunching();
  emit rig.app->window().closed();
  EXPECT_TRUE(tray.notifications.isEmpty()) << "nothing runs";
  rig.app->vpnManager().setStatus(VPNStatus::connected);
  emit rig.app->window().closed();
  ASSERT_EQ(tray.notifications.size(), 1);
  EXPECT_EQ(tray.notifications.front().first, qtTrId("tray.stillConnectedTitle"));
}

// Declining the privacy terms quits through the normal road: the core stops, the proxy comes back
// and the event loop ends with 0.
TEST(AppWiring, DecliningConsentQuitsWithTheTunnelDownAndTheProxyBack) {
  AppRig rig;
  rig.storeSession();
  rig.loadNodes();
  rig.connect();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(rig.coreListening());
  rig.app->privacyConsent().decline();
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(rig.core.proxyNow(), rig.core.proxyBefore);
  EXPECT_TRUE(waitUntil([&] { return !rig.coreListening(); })) << "the core still serves";
}

// The window's closing and the app's quitting, told to a stand-in of the desktop's notification
// service on a private bus (no tray there, so the notice is all the desktop gets): closing the
// window on a connection says it stays on; Ctrl+Q says nothing, stops the core and restores the
// proxy.
TEST(AppWiring, ClosingTheWindowNotifiesAndQuittingDoesNot) {
  PrivateBus bus;
  if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not installed";
  FakeNotifications notifications(bus);
  ASSERT_TRUE(notifications.published());
  AppRig rig(std::make_unique<StatusNotifierTray>([&bus] { return bus.connect(QStringLiteral("tray")); }));
  rig.storeSession();
  rig.loadNodes();
  rig.connect();
  if (HasFatalFailure()) return;

  const auto window = [] {
    for (QWindow* shown : QGuiApplication::topLevelWindows())
      if (auto* quick = qobject_cast<QQuickWindow*>(shown)) return quick;
    return static_cast<QQuickWindow*>(nullptr);
  };
  bool closedNotice = false;
  bool quitSent = false;
  QObject deadline;  // a quit that never comes fails the test rather than hanging it
  QTimer::singleShot(120s, &deadline, [] { QCoreApplication::exit(5); });
  QTimer::singleShot(0, [&] {
    QQuickWindow* main = window();
    if (!main || !waitUntil([&] { return main->isExposed(); })) return QCoreApplication::exit(3);
    main->close();
    closedNotice = waitUntil([&] { return notifications.shown.size() == 1; }, 10s);
    QMetaObject::invokeMethod(main, "reopen");
    if (!waitUntil([&] { return main->isExposed(); })) return QCoreApplication::exit(4);
    // Ctrl+Q where the desktop binds it; the offscreen platform binds no key to Quit, and there
    // the shortcut is activated as its key would.
    const auto quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (!quitKeys.isEmpty())
      QTest::keySequence(main, quitKeys.first());
    else
      QMetaObject::invokeMethod(main->findChild<QObject*>(QStringLiteral("quitShortcut")), "activated");
    quitSent = true;
  });
  EXPECT_EQ(rig.app->run(), 0);
  EXPECT_TRUE(quitSent);
  ASSERT_TRUE(closedNotice) << "closing the window on a connection tells the desktop";
  EXPECT_EQ(notifications.shown.at(0).at(1), qtTrId("tray.stillConnectedTitle"));

  // Sent after the quit on the tray's own connection, which the bus delivers in order: a notice of
  // the quit would arrive before it.
  QDBusMessage marker = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  marker << QString() << 0u << QString() << QStringLiteral("marker") << QString() << QStringList() << QVariantMap()
         << -1;
  ASSERT_TRUE(QDBusConnection(QStringLiteral("tray")).send(marker));
  ASSERT_TRUE(waitUntil([&] { return notifications.shown.last().at(1) == u"marker"; }, 10s));
  EXPECT_EQ(notifications.shown.size(), 2)
      << "quitting sent a notice too: " << notifications.shown.at(1).at(1).toStdString();
  EXPECT_EQ(rig.core.proxyNow(), rig.core.proxyBefore);
  EXPECT_TRUE(waitUntil([&] { return !rig.coreListening(); })) << "the core still serves";
}

// What one run leaves for the next start: the keychain (on Linux the Secret Service, which loads
// GIO and may ask to unlock the keyring) is asked only when a session may be stored.
struct NextStartRow {
  const char* name;
  std::function<void(AppRig&)> firstRun;
  bool keychainAsked;
  const char* restored;  // the session the next start restores, if any
};
void PrintTo(const NextStartRow& row, std::ostream* os) { *os << row.name; }

class NextStart : public ::testing::TestWithParam<NextStartRow> {};

TEST_P(NextStart, AsksTheKeychainOnlyWhenASessionMayBeStored) {
  const auto& row = GetParam();
  AppRig rig;
  row.firstRun(rig);
  if (HasFatalFailure()) return;
  rig.restart();
  rig.keychain->readCount = 0;
  rig.app->startup().appeared();
  EXPECT_EQ(rig.keychain->readCount > 0, row.keychainAsked) << rig.keychain->readCount << " keychain reads";
  EXPECT_EQ(rig.app->authViewModel().isLoggedIn(), row.restored != nullptr);
  if (row.restored) {
    EXPECT_TRUE(waitUntil([&] { return rig.users->tokens.contains(QString::fromLatin1(row.restored)); }));
  }
  EXPECT_EQ(rig.app->settings().optionalBool(AppSettings::Key::authKeychainHoldsSession), row.restored != nullptr)
      << "the start records what it found";
}

bool hintSaysNone(AppRig& r) {
  return r.app->settings().optionalBool(AppSettings::Key::authKeychainHoldsSession) == false;
}

const NextStartRow kNextStarts[] = {
    {"first_launch", [](AppRig&) {}, false, nullptr},
    {"consent_given_never_signed_in",
     [](AppRig& r) {
       r.app->startup().appeared();
       r.app->privacyConsent().agree();
     },
     false, nullptr},
    {"signed_in",
     [](AppRig& r) {
       r.app->privacyConsent().agree();
       emit r.app->authViewModel().loginSuccess(reply("tok-2"));
       ASSERT_TRUE(waitUntil([&] { return r.stored("sessionKey").has_value(); }));
     },
     true, "tok-2"},
    {"logged_out",
     [](AppRig& r) {
       r.app->privacyConsent().agree();
       r.storeSession();
       r.app->profileViewModel().logout();
       ASSERT_TRUE(waitUntil([&] { return !r.stored("token") && hintSaysNone(r); }));
     },
     false, nullptr},
    {"session_rejected_at_start",
     [](AppRig& r) {
       r.app->privacyConsent().agree();
       r.storeSession("tok-old");
       r.users->me = []() -> UserResponse { throw APIError("unauthorized", {}, {}, 401); };
       r.app->startup().appeared();
       ASSERT_TRUE(waitUntil([&] { return !r.stored("token") && hintSaysNone(r); }));
     },
     false, nullptr},
    {"stored_by_an_earlier_build",
     [](AppRig& r) {
       r.app->privacyConsent().agree();
       r.storeSessionOfAnEarlierBuild("tok-1");
     },
     true, "tok-1"},
    {"earlier_build_signed_out", [](AppRig& r) { r.app->privacyConsent().agree(); }, true, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Rows, NextStart, ::testing::ValuesIn(kNextStarts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
