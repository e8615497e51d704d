#include "App/AppWiring.h"

#include "API/AnalyticsService.h"
#include "API/AppSettings.h"
#include "API/KeychainError.h"
#include "API/KeychainManaging.h"
#include "API/TokenResponse.h"
#include "Account/AccountDeleteReturnHandler.h"
#include "Account/MembershipViewModel.h"
#include "Account/ProfileViewModel.h"
#include "Account/TicketViewModel.h"
#include "App/AppActivity.h"
#include "App/AppNotifications.h"
#include "App/PayReturnURL.h"
#include "App/ShellScreens.h"
#include "App/TivolanApp.h"
#include "Connection/NetworkMonitor.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Connection/VPNManager.h"
#include "Home/ExpiryScheduler.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeListViewModel.h"
#include "Sharing/InviteViewModel.h"
#include "SignIn/AuthViewModel.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcWiring, "tivolan.app.wiring")

// Stores the new session; every write stands on its own. A failure is logged without values and
// shown once, since on a desktop without a keyring nothing would be remembered for the next start.
QCoro::Task<> storeSession(std::shared_ptr<KeychainManaging> keychain, TokenResponse reply,
                           QPointer<AuthViewModel> auth) {
  int failures = 0;
  const auto attempt = [&failures](const char* what, QCoro::Task<> write) -> QCoro::Task<> {
    bool failed = false;
    try {
      co_await std::move(write);
    } catch (const KeychainError& error) {
      qCWarning(lcWiring) << "keychain write of" << what << "after sign-in failed:" << error.what();
      failed = true;
    }
    if (failed) ++failures;
  };
  co_await attempt("token", keychain->save(KeychainManaging::Key::token, QString::fromStdString(reply.token)));
  co_await attempt("uid", keychain->save(KeychainManaging::Key::uid, QString::fromStdString(reply.uid)));
  co_await attempt("session id", keychain->saveSessionID(reply.sessionID));
  co_await attempt("session key",
                   keychain->save(KeychainManaging::Key::sessionKey, QString::fromStdString(reply.sessionKey)));
  if (failures > 0 && auth) auth->showToast(qtTrId("shell.keychainWriteFailed"), ToastType::error);
}

// Profile, node list and membership load at the same time; the entering-home cover goes once all
// three are in, whatever their outcome (each load reports its own failures).
QCoro::Task<> loadAfterSignIn(QString token, QPointer<ProfileViewModel> profile, QPointer<NodeListViewModel> nodeList,
                              QPointer<MembershipViewModel> membership, QPointer<AuthViewModel> auth) {
  std::optional<QCoro::Task<>> profileLoad, nodes, benefit;
  if (profile) profileLoad.emplace(profile->didLogin(token));
  if (nodeList) nodes.emplace(nodeList->loadNodes(token, true));
  if (membership) benefit.emplace(membership->loadBenefit(token));
  if (profileLoad) co_await std::move(*profileLoad);
  if (nodes) co_await std::move(*nodes);
  if (benefit) co_await std::move(*benefit);
  if (auth) auth->setEnteringHome(false);
}

// Each valid payment return is recorded; with a stored session the membership is reloaded (joined
// into a reload already running) and the person is told the outcome.
QCoro::Task<> payReturned(QUrl url, AnalyticsServiceProtocol& analytics, std::shared_ptr<KeychainManaging> keychain,
                          QPointer<MembershipViewModel> membership, QPointer<AuthViewModel> auth) {
  const auto payment = PayReturnURL::parse(url);
  if (!payment) co_return;
  QVariantMap params{{QStringLiteral("status"), payment->status}};
  if (payment->orderNo) params.insert(QStringLiteral("order_no"), *payment->orderNo);
  analytics.track(QStringLiteral("payment_return"), params);

  std::optional<QString> token;
  try {
    token = co_await keychain->load(KeychainManaging::Key::token);
  } catch (const KeychainError&) {
    co_return;  // no session: only recorded
  }
  if (membership) membership->reloadBenefit(*token);
  if (!auth) co_return;
  const bool success = payment->status == u"success";
  auth->showToast(success ? qtTrId("payReturn.success") : qtTrId("payReturn.failed"),
                  success ? ToastType::success : ToastType::error);
}

bool isActive(VPNStatus status) {
  return status == VPNStatus::connecting || status == VPNStatus::connected || status == VPNStatus::disconnecting;
}

}  // namespace

void AppWiring::connectParts(TivolanApp& app) {
  VPNManager& manager = app.vpnManager();
  VPNViewModel& vpn = app.vpnViewModel();
  NodeListViewModel& nodes = app.nodeListViewModel();
  NetworkNoticeViewModel& network = app.networkNotices();
  AuthViewModel& auth = app.authViewModel();
  ProfileViewModel& profile = app.profileViewModel();
  MembershipViewModel& membership = app.membershipViewModel();
  InviteViewModel& invite = app.inviteViewModel();
  ShellScreens& screens = app.shellScreens();
  AccountDeleteReturnHandler& deletion = app.accountDeleteReturnHandler();
  AppNotifications& notifications = app.notifications();
  AppActivity& activity = app.activity();
  AnalyticsServiceProtocol& analytics = app.analytics();
  AppSettings& settings = app.settings();
  const std::shared_ptr<KeychainManaging> keychain = app.sessionKeychain();

  // --- Signed in. The sign-in view model resets its forms only after these have run, so the typed
  // invitation code is still there to read.
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &auth, [keychain, &auth](const TokenResponse& reply) {
    storeSession(keychain, reply, QPointer(&auth));  // not awaited: the loads use the reply's token
  });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &auth, [&settings](const TokenResponse& reply) {
    if (reply.haspwd) settings.setBool(AppSettings::Key::authHasPassword, *reply.haspwd);
  });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &auth, [&auth] { auth.setEnteringHome(true); });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &invite, [&auth, &invite](const TokenResponse& reply) {
    const QString token = QString::fromStdString(reply.token);
    const QString typed = auth.registerCredentials().invitationCode.trimmed();
    if (typed.isEmpty()) {
      invite.bindPendingIfNeeded(token);
    } else {
      invite.bind(typed, token);
    }
  });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &invite,
                   [&invite] { invite.fetchOrCreateMyCode(false, false); });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &nodes,
                   [&profile, &nodes, &membership, &auth](const TokenResponse& reply) {
                     loadAfterSignIn(QString::fromStdString(reply.token), &profile, &nodes, &membership, &auth);
                   });

  // --- The entering-home cover went: the full speed test a node-list load put off runs now, once.
  QObject::connect(&auth, &AuthViewModel::isEnteringHomeChanged, &nodes, [&auth, &nodes] {
    if (auth.isEnteringHome() || !nodes.pendingDeferredSpeedTest()) return;
    nodes.setPendingDeferredSpeedTest(false);
    nodes.runFullSpeedTest(false, false);
  });

  // --- Logged out: after the profile's own reset, in this order: sign-in, invite, membership, and
  // last the connection, which is taken down (deadline watch first) before its node choices go.
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &auth, [&auth] {
    auth.setLoggedIn(false);
    auth.resetForms();
  });
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &invite, &InviteViewModel::clearOnLogout);
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &membership, &MembershipViewModel::resetOnLogout);
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &vpn, [&vpn, &manager] {
    if (!isActive(manager.status())) return;
    vpn.expiryScheduler().cancel();
    manager.disconnect(QStringLiteral("logout"));
  });
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &nodes, &NodeListViewModel::clearOnLogout);

  // --- Session expired (the ticket request found it so): signed out, the sign-in sheet opens and
  // says why. The ticket view model is made on first use; its reports are connected as it comes.
  QObject::connect(&app, &TivolanApp::ticketViewModelMade, &app, [&profile, &auth, &screens](TicketViewModel* ticket) {
    QObject::connect(ticket, &TicketViewModel::sessionExpired, &profile, [&profile, &auth] {
      profile.logout();
      auth.setLoggedIn(false);
    });
    QObject::connect(ticket, &TicketViewModel::sessionExpired, &screens, &ShellScreens::signInRequested);
    QObject::connect(ticket, &TicketViewModel::sessionExpired, &auth,
                     [&auth] { auth.showToast(qtTrId("authVM.sessionExpired"), ToastType::error); });
    // --- Ticket toasts.
    QObject::connect(ticket, &TicketViewModel::error, &auth,
                     [&auth](const QString& text) { auth.showToast(text, ToastType::error); });
  });
  QObject::connect(&profile, &ProfileViewModel::deleteAccountRequest, &app,
                   [&app] { app.ticketViewModel().openWebsite(); });

  // --- Invite toasts show in the sign-in view model's toast layer.
  QObject::connect(&invite, &InviteViewModel::toast, &auth, &AuthViewModel::showToast);

  // --- A connect that left the proxy alone for a reason the person can act on says so.
  QObject::connect(&manager, &VPNManager::proxySettingsLeftAlone, &auth,
                   [&auth](const QString& message) { auth.showToast(message, ToastType::error); });

  // --- Membership ended: stop watching its deadline and close the connection, whatever its state.
  QObject::connect(&membership, &MembershipViewModel::entitlementExpired, &vpn, [&vpn, &manager] {
    vpn.expiryScheduler().cancel();
    manager.disconnect(QStringLiteral("memberExpired"));
  });

  // --- Deadline changed: the connection watches the membership's effective deadline.
  QObject::connect(&membership, &MembershipViewModel::deadlineChanged, &vpn,
                   [&vpn, &membership] { vpn.updateEntitlementDeadline(membership.effectiveDeadline()); });

  // --- Connected: the membership is checked at once. Disconnected and failed attempts need nothing
  // here: the connection view model stops its own deadline watch.
  QObject::connect(&vpn, &VPNViewModel::connected, &membership, &MembershipViewModel::tick);
  // A time-out is reported with the network the notices watch.
  manager.networkTypeProvider = [watched = QPointer(&network)] {
    return watched ? NetworkMonitor::analyticsName(watched->networkMonitor()->state()) : QStringLiteral("unknown");
  };
  // A connection the system authorized goes to the node list's automatic route.
  manager.resolveServerOnAuthorization = [watched = QPointer(&nodes)]() -> std::optional<Server> {
    return watched ? watched->autoRouteServer() : std::nullopt;
  };

  // --- The connection's own status changed: no latency probe runs while a connection is being set
  // up, is up or is being taken down.
  nodes.setConnectionActive(isActive(manager.status()));
  QObject::connect(&manager, &VPNManager::statusChanged, &nodes,
                   [&nodes, &manager] { nodes.setConnectionActive(isActive(manager.status())); });

  // --- Nothing to connect to: the connection view model says so in the network notice.
  QObject::connect(&vpn, &VPNViewModel::noticeRequested, &network, &NetworkNoticeViewModel::showNetworkToast);

  // --- The network changed: offline, a prefetch marks every node unavailable instead of probing.
  // Lost, every node is unavailable at once; back, the nodes are measured again, fresh or not.
  const NetworkMonitor& monitor = *network.networkMonitor();
  nodes.setOffline(monitor.state() == NetworkState::disconnected);
  QObject::connect(&monitor, &NetworkMonitor::stateChanged, &nodes,
                   [&nodes, &monitor] { nodes.setOffline(monitor.state() == NetworkState::disconnected); });
  QObject::connect(&network, &NetworkNoticeViewModel::networkLost, &nodes,
                   &NodeListViewModel::markAllLatencyUnavailable);
  QObject::connect(&network, &NetworkNoticeViewModel::networkRestored, &nodes,
                   [&nodes] { nodes.prefetchLatency(true); });

  // --- The app became active: the deadline is checked at once, in this order.
  QObject::connect(&activity, &AppActivity::becameActive, &membership, &MembershipViewModel::tick);
  QObject::connect(&activity, &AppActivity::becameActive, &vpn, [&vpn] { vpn.expiryScheduler().tick(); });
  QObject::connect(&activity, &AppActivity::becameActive, &vpn,
                   [&vpn, &membership] { vpn.updateEntitlementDeadline(membership.effectiveDeadline()); });

  // --- Account-deletion return: the account is probed; a gone account signs the person out.
  QObject::connect(&notifications, &AppNotifications::accountDeleteReturn, &deletion,
                   [&deletion](const QUrl& url) { deletion.handle(url); });
  QObject::connect(&deletion, &AccountDeleteReturnHandler::accountGone, &profile, &ProfileViewModel::logout);

  // --- Payment return.
  QObject::connect(&notifications, &AppNotifications::payReturn, &membership,
                   [&analytics, keychain, &membership, &auth](const QUrl& url) {
                     payReturned(url, analytics, keychain, &membership, &auth);
                   });

  // --- Sign-in return from the browser (Apple): the sign-in view model hands it to its coordinator.
  QObject::connect(&notifications, &AppNotifications::thirdPartyAuthCallback, &auth,
                   [&auth](const QUrl& url) { auth.handleThirdPartyAuthCallback(QVariant::fromValue(url)); });
}
