#include "App/AppWiring.h"

#include "API/AppSettings.h"
#include "API/SettingsViewModel.h"
#include "API/TokenResponse.h"
#include "Account/AccountDeleteReturnHandler.h"
#include "Account/MembershipViewModel.h"
#include "Account/PaymentReturnHandler.h"
#include "Account/ProfileMenuViewModel.h"
#include "Account/ProfileViewModel.h"
#include "Account/TicketViewModel.h"
#include "App/AppActivity.h"
#include "App/AppNotifications.h"
#include "App/AppTranslator.h"
#include "App/AppWindow.h"
#include "App/Shell/DesktopLinks.h"
#include "App/Shell/PrivacyConsent.h"
#include "App/ShellScreens.h"
#include "App/SingleInstanceChannel.h"
#include "App/StartupCoordinator.h"
#include "App/TivolanApp.h"
#include "App/TrayPresence.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Connection/VPNManager.h"
#include "Controls/ToastChannel.h"
#include "Home/ExpiryScheduler.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeListViewModel.h"
#include "Sharing/InviteViewModel.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "SignIn/AuthViewModel.h"

#include <QCoreApplication>
#include <QPointer>

void AppWiring::connectParts(TivolanApp& app) {
  VPNManager& manager = app.vpnManager();
  VPNViewModel& vpn = app.vpnViewModel();
  NodeListViewModel& nodes = app.nodeListViewModel();
  NetworkNoticeViewModel& network = app.networkNotices();
  AuthViewModel& auth = app.authViewModel();
  ProfileViewModel& profile = app.profileViewModel();
  MembershipViewModel& membership = app.membershipViewModel();
  InviteViewModel& invite = app.inviteViewModel();
  ProfileMenuViewModel& menu = app.profileMenu();
  ShellScreens& screens = app.shellScreens();
  StartupCoordinator& startup = app.startup();
  ToastChannel& toasts = app.toasts();
  DesktopLinks& links = app.desktopLinks();
  AccountDeleteReturnHandler& deletion = app.accountDeleteReturnHandler();
  PaymentReturnHandler& payments = app.paymentReturnHandler();
  AppNotifications& notifications = app.notifications();
  AppActivity& activity = app.activity();
  AppSettings& settings = app.settings();
  SettingsViewModel& language = app.settingsViewModel();
  PrivacyConsent& consent = app.privacyConsent();
  AppWindow& window = app.window();
  TrayPresence* tray = app.trayPresence();

  // --- The window's content came on screen (at start and at every reopening): the start-up action
  // runs (launch event, stored session).
  QObject::connect(&window, &AppWindow::contentAppeared, &startup, &StartupCoordinator::appeared);

  // --- The window's first frame is up: launching has finished, then the network is watched; neither
  // holds up that frame.
  QObject::connect(&window, &AppWindow::firstFrameShown, &app, &TivolanApp::finishLaunching, Qt::QueuedConnection);
  QObject::connect(&window, &AppWindow::firstFrameShown, &app, &TivolanApp::startNetworkWatch, Qt::QueuedConnection);

  // --- The settings file could not be saved (a full disk, a folder that cannot be written): the
  // person is told once. The failure may be found on any thread.
  settings.setSaveFailureHandler([shown = QPointer(&toasts)] {
    const auto tell = [shown] {
      if (shown) shown->show(AppToast::settingsNotSaved);
    };
    QMetaObject::invokeMethod(qApp, tell, Qt::QueuedConnection);
  });

  // --- The privacy terms were declined: the app leaves through its normal quit, which stops a
  // running core and restores the proxy.
  QObject::connect(
      &consent, &PrivacyConsent::declined, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

  // --- The language changed: the screens' texts, then the texts the view models build, then the
  // tray's.
  QObject::connect(&language, &SettingsViewModel::currentLanguageChanged, &app,
                   [&app, &language] { app.translator().apply(language.language()); });
  QObject::connect(&language, &SettingsViewModel::currentLanguageChanged, &membership,
                   &MembershipViewModel::retranslate);
  QObject::connect(&language, &SettingsViewModel::currentLanguageChanged, &vpn, &VPNViewModel::retranslate);
  QObject::connect(&language, &SettingsViewModel::currentLanguageChanged, &nodes, &NodeListViewModel::retranslate);
  if (tray) QObject::connect(&language, &SettingsViewModel::currentLanguageChanged, tray, &TrayPresence::refresh);

  // --- The tray: its menu opens the window or quits; it shows the connection's state; closing the
  // window while a connection runs is told where there is no tray icon to show it.
  if (tray) {
    QObject::connect(tray, &TrayPresence::openRequested, &window, &AppWindow::reopen);
    QObject::connect(tray, &TrayPresence::quitRequested, qApp, [] { QCoreApplication::quit(); });
    QObject::connect(&manager, &VPNManager::statusChanged, tray, &TrayPresence::refresh);
    QObject::connect(&window, &AppWindow::closed, tray, &TrayPresence::windowClosed);
  }

  // --- The sign-in view model's messages are the app's toast; closing the sheet can take it away.
  QObject::connect(&auth, &AuthViewModel::toastRequested, &toasts,
                   qOverload<const QString&, ToastType>(&ToastChannel::show));
  QObject::connect(&auth, &AuthViewModel::clearToastRequested, &toasts, &ToastChannel::clear);

  // --- Signed in. The sign-in view model resets its forms only after these have run, so the typed
  // invitation code is still there to read. The session is stored without waiting: the loads use
  // the reply's token.
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &auth, &AuthViewModel::storeSession);
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &auth, [&settings](const TokenResponse& reply) {
    if (reply.haspwd) settings.setBool(AppSettings::Key::authHasPassword, *reply.haspwd);
  });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &auth, [&auth] { auth.setEnteringHome(true); });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &invite, [&auth, &invite](const TokenResponse& reply) {
    invite.bindAfterSignIn(auth.registerCredentials().invitationCode, QString::fromStdString(reply.token));
  });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &invite,
                   [&invite] { invite.fetchOrCreateMyCode(false, false); });
  QObject::connect(&auth, &AuthViewModel::loginSuccess, &startup, [&startup](const TokenResponse& reply) {
    startup.loadAfterSignIn(QString::fromStdString(reply.token));
  });

  // --- The entering-home cover came or went: the full speed test a node-list load put off runs
  // when it goes.
  QObject::connect(&auth, &AuthViewModel::isEnteringHomeChanged, &nodes,
                   [&auth, &nodes] { nodes.setEnteringHome(auth.isEnteringHome()); });

  // --- Logged out: after the profile's own reset, in this order: sign-in, invite, membership, and
  // last the connection, which is taken down (deadline watch first) before its node choices go.
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &auth, [&auth] {
    auth.setLoggedIn(false);
    auth.resetForms();
  });
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &invite, &InviteViewModel::clearOnLogout);
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &membership, &MembershipViewModel::resetOnLogout);
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &vpn, [&vpn, &manager] {
    if (!manager.status().isActive()) return;
    vpn.expiryScheduler().cancel();
    manager.disconnect(QStringLiteral("logout"));
  });
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, &nodes, &NodeListViewModel::clearOnLogout);

  // --- Session expired (the ticket request found it so): signed out, the sign-in sheet opens and
  // says why. The ticket view model is made on first use; its reports are connected as it comes.
  QObject::connect(
      &app, &TivolanApp::ticketViewModelMade, &app, [&profile, &auth, &screens, &toasts](TicketViewModel* ticket) {
        QObject::connect(ticket, &TicketViewModel::sessionExpired, &profile, [&profile, &auth] {
          profile.logout();
          auth.setLoggedIn(false);
        });
        QObject::connect(ticket, &TicketViewModel::sessionExpired, &screens, &ShellScreens::signInRequested);
        QObject::connect(ticket, &TicketViewModel::sessionExpired, &toasts,
                         [&toasts] { toasts.show(AppToast::sessionExpired); });
        // --- Ticket toasts.
        QObject::connect(ticket, &TicketViewModel::error, &toasts,
                         [&toasts](const QString& text) { toasts.show(text, ToastType::error); });
      });
  QObject::connect(&profile, &ProfileViewModel::deleteAccountRequest, &app,
                   [&app] { app.ticketViewModel().openWebsite(); });

  // --- Invite toasts are the app's toast.
  QObject::connect(&invite, &InviteViewModel::toastRequested, &toasts,
                   qOverload<const QString&, ToastType>(&ToastChannel::show));

  // --- The profile menu's share item: it knows the own invite code as the invite view model holds
  // it, and asks for one when none is known.
  menu.setOwnInviteCode(invite.myCode());
  QObject::connect(&invite, &InviteViewModel::myCodeChanged, &menu,
                   [&menu, &invite] { menu.setOwnInviteCode(invite.myCode()); });
  QObject::connect(&menu, &ProfileMenuViewModel::ownInviteCodeNeeded, &invite, [&invite, asking = QPointer(&menu)] {
    invite.fetchOrCreateMyCode(false, false, [asking](std::optional<QString> code) {
      if (asking) asking->ownInviteCodeArrived(code);
    });
  });

  // --- The poster picker found its code refused: once per opening, a renewed code is fetched and
  // shown in a new picker. Pickers are made as they are shown; each is connected as it comes.
  QObject::connect(&screens, &ShellScreens::sharePosterPickerMade, &screens,
                   [&screens](SharePosterPickerViewModel* picker) {
                     QObject::connect(picker, &SharePosterPickerViewModel::invalidInviteCode, &screens,
                                      &ShellScreens::inviteCodeRefused);
                   });
  QObject::connect(&screens, &ShellScreens::inviteCodeRenewalNeeded, &invite, [&invite, shown = QPointer(&menu)] {
    invite.fetchOrCreateMyCode(false, false, [shown](std::optional<QString> code) {
      if (shown && code && !code->isEmpty()) shown->setSharePosterCode(*code);
    });
  });

  // --- A stop that could not put the proxy back says so: the person's apps still point at Tivolan.
  QObject::connect(&manager, &VPNManager::proxySettingsNotRestored, &toasts,
                   [&toasts] { toasts.show(AppToast::proxyNotRestored); });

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

  // --- The connection, the node list and the network notices (ConnectionWiring.cpp).
  connectConnectionParts(manager, vpn, nodes, network);

  // --- A node was picked (the picker has closed): the connection view model answers it by the
  // connection's state, and may ask for a sign-in or tell the person.
  QObject::connect(&nodes, &NodeListViewModel::serverPicked, &vpn,
                   [&vpn, &auth] { vpn.handleServerPicked(auth.isLoggedIn()); });
  QObject::connect(&vpn, &VPNViewModel::signInRequested, &screens, &ShellScreens::signInRequested);
  QObject::connect(&vpn, &VPNViewModel::toastRequested, &toasts,
                   qOverload<const QString&, ToastType>(&ToastChannel::show));

  // --- The membership pill or banner asks for the service's web site.
  QObject::connect(&vpn, &VPNViewModel::externalPageRequested, &links, &DesktopLinks::open);

  // --- The app became active: the deadline is checked at once, in this order.
  QObject::connect(&activity, &AppActivity::becameActive, &membership, &MembershipViewModel::tick);
  QObject::connect(&activity, &AppActivity::becameActive, &vpn, [&vpn] { vpn.expiryScheduler().tick(); });
  QObject::connect(&activity, &AppActivity::becameActive, &vpn,
                   [&vpn, &membership] { vpn.updateEntitlementDeadline(membership.effectiveDeadline()); });

  // --- Account-deletion return: the account is probed; a gone account signs the person out.
  QObject::connect(&notifications, &AppNotifications::accountDeleteReturn, &deletion,
                   [&deletion](const QUrl& url) { deletion.handle(url); });
  QObject::connect(&deletion, &AccountDeleteReturnHandler::accountGone, &profile, &ProfileViewModel::logout);

  // --- Payment return: recorded; with a stored session the membership is reloaded (joined into a
  // reload already running) and the person is told the outcome.
  QObject::connect(&notifications, &AppNotifications::payReturn, &payments,
                   [&payments](const QUrl& url) { payments.handle(url); });
  QObject::connect(&payments, &PaymentReturnHandler::paymentReturned, &membership,
                   [&membership](const QString& token) { membership.reloadBenefit(token); });
  QObject::connect(&payments, &PaymentReturnHandler::paymentReturned, &toasts,
                   [&toasts](const QString&, bool succeeded) {
                     toasts.show(succeeded ? AppToast::paymentSucceeded : AppToast::paymentFailed);
                   });

  // --- Sign-in return from the browser (Apple): the sign-in view model hands it to its coordinator.
  QObject::connect(&notifications, &AppNotifications::thirdPartyAuthCallback, &auth,
                   [&auth](const QUrl& url) { auth.handleThirdPartyAuthCallback(QVariant::fromValue(url)); });
}

void AppWiring::connectLaterLaunches(TivolanApp& app, SingleInstanceChannel& channel) {
  AppWindow& window = app.window();
  AppDelegate& delegate = app.delegate();
  // --- A later launch: the window shows again, then the URLs it was given are opened.
  QObject::connect(&channel, &SingleInstanceChannel::activated, &window, [&window, &delegate](const QList<QUrl>& urls) {
    window.reopen();
    delegate.open(urls);
  });
}
