#pragma once

#include "Account/TicketViewModel.h"
#include "App/AppDelegate.h"
#include "App/AppNotifications.h"
#include "App/AppTranslator.h"
#include "App/LaunchOptions.h"
#include "Connection/VeskProcessManager.h"
#include "Platform/NetworkPathMonitor.h"
#include "Platform/SystemTray.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class APIClient;
class AppLanguage;
class AccountDeleteReturnHandler;
class AuthViewModel;
class RedirectReceiver;
class AccountScreens;
class PosterService;
class ProfileMenuViewModel;
class SharePicking;
class SharePresenter;
class ShellScreens;
class SocialShareService;
class TicketViewModel;
class AccountDeleteReturnProbe;
class AnalyticsService;
class AppActivity;
class AppWindow;
class AuthServiceProtocol;
class NetworkNoticeViewModel;
class NodeLatencyMeasuring;
class NodeListViewModel;
class PaymentReturnHandler;
class NodeServiceProtocol;
class InviteServiceProtocol;
class KeychainManaging;
class ProxyConflictDetecting;
class UserServiceProtocol;
class AppSettings;
class AuthService;
class Clock;
class CommandRunner;
class CrashReporter;
class DeferredNetworkPathMonitor;
class DesktopLinks;
class WebPageLifetime;
class DesktopUrlOpening;
class DeviceIdentity;
class InviteService;
class InviteViewModel;
class KeychainBackend;
class KeychainManager;
class KeychainSessionHint;
class LocalAnalyticsBackend;
class MembershipViewModel;
class NodeService;
class PrivacyConsent;
class ProfileViewModel;
class ProxyConflictDetector;
class QNetworkAccessManager;
class QQmlEngine;
class QQmlComponent;
class DisplayBacklog;
class QQuickWindow;
class SettingsViewModel;
class ShareReportComposer;
class SingleInstanceChannel;
class SlicedIncubationController;
class StartupCoordinator;
class ToastChannel;
class TrayPresence;
class UserService;
class VPNViewModel;
class VPNManager;
class VeskProcessManager;

// The composition root: creates every long-lived object once, has them wired to each other (see
// AppWiring), and is the only place that chooses implementations. Everything it makes lives as long
// as the process.
class TivolanApp : public QObject {
  Q_OBJECT

 public:
  static constexpr double connectionTimeoutSeconds = 60;
  static constexpr double readinessDelaySeconds = 3;
  // How long a quit waits for the global pool's jobs (decoding, a settings read) once their tools
  // are abandoned.
  static constexpr std::chrono::milliseconds quitPoolWait{1000};

  // What a test puts in place of the service, the machine and time; whatever is left empty is the
  // real one (or, in picture mode, the picture's private stand-in).
  struct Replacements {
    std::shared_ptr<AuthServiceProtocol> authService;
    std::shared_ptr<UserServiceProtocol> userService;
    std::shared_ptr<NodeServiceProtocol> nodeService;
    std::shared_ptr<InviteServiceProtocol> inviteService;
    std::shared_ptr<NodeLatencyMeasuring> latencyMeasurer;
    std::shared_ptr<KeychainBackend> keychainBackend;
    std::optional<VeskProcessManager::Dependencies> vesk;
    std::shared_ptr<ProxyConflictDetecting> conflictDetector;
    std::shared_ptr<Clock> clock;
    std::unique_ptr<NetworkPathMonitor> networkPath;
    std::shared_ptr<DesktopUrlOpening> desktopUrls;
    // Used also where no tray would be (offscreen): the window's closing is then told through it.
    std::unique_ptr<SystemTray> systemTray;
    QString settingsPath;
    QString dataDirectory;  // the crash marker and the local analytics file (analytics.jsonl)
  };

  explicit TivolanApp(LaunchOptions options, QObject* parent = nullptr);
  TivolanApp(LaunchOptions options, Replacements replacements, QObject* parent = nullptr);
  ~TivolanApp() override;
  Q_DISABLE_COPY_MOVE(TivolanApp)

  // Runs the app (or renders one view when asked); returns the exit status.
  int run();
  // Later launches of the app reach this one through the channel (see AppWiring).
  void attach(SingleInstanceChannel& channel);
  // The launch has finished once the window's first frame is up: the tray icon goes in, then the
  // poster fonts (once more if that failed before) and crash reports.
  void finishLaunching();
  // The network path is watched from here on; nothing before the first frame needs it.
  void startNetworkWatch();

  // Width 402; the default height is the screen's usable height up to 957 (957 without a screen).
  static int defaultWindowHeight(std::optional<int> screenAvailableHeight);

  AppSettings& settings() { return *m_settings; }
  SettingsViewModel& settingsViewModel();
  AnalyticsService& analytics() { return *m_analytics; }
  KeychainManager& keychain() { return *m_keychainA; }
  DeviceIdentity& deviceIdentity() { return *m_deviceIdentity; }
  AppNotifications& notifications() { return m_notifications; }
  AppDelegate& delegate() { return m_delegate; }
  StartupCoordinator& startup() { return *m_startup; }
  PrivacyConsent& privacyConsent() { return *m_privacyConsent; }
  VPNManager& vpnManager() { return *m_vpnManager; }
  ProfileViewModel& profileViewModel() { return *m_profileViewModel; }
  MembershipViewModel& membershipViewModel() { return *m_membershipViewModel; }
  InviteViewModel& inviteViewModel() { return *m_inviteViewModel; }
  VPNViewModel& vpnViewModel() { return *m_vpnViewModel; }
  NodeListViewModel& nodeListViewModel() { return *m_nodeListViewModel; }
  NetworkNoticeViewModel& networkNotices() { return *m_networkNotices; }
  AuthViewModel& authViewModel() { return *m_authViewModel; }
  ProfileMenuViewModel& profileMenu() { return *m_profileMenu; }
  ShellScreens& shellScreens() { return *m_shellScreens; }
  AccountDeleteReturnHandler& accountDeleteReturnHandler() { return *m_accountDeleteReturnHandler; }
  PaymentReturnHandler& paymentReturnHandler() { return *m_paymentReturnHandler; }
  ToastChannel& toasts() { return *m_toasts; }
  DesktopLinks& desktopLinks() { return *m_desktopLinks; }
  AppActivity& activity() { return *m_activity; }
  AppTranslator& translator() { return m_translator; }
  AppWindow& window() { return *m_window; }
  // Null where no tray is shown (offscreen, pictures).
  TrayPresence* trayPresence() { return m_trayPresence.get(); }
  // Store C: the sign-in view model's (it stores a new session there) and the payment return's.
  std::shared_ptr<KeychainManaging> sessionKeychain() const;
  // Made on first use: the profile page's account deletion is its only user.
  TicketViewModel& ticketViewModel();
  // What the root view takes (ContentView's required properties), by name.
  QVariantMap rootViewProperties();
  // What the window takes (Main.qml's required properties, and in picture mode its state), by name.
  QVariantMap windowProperties();

 signals:
  // The ticket view model was made (on its first use).
  void ticketViewModelMade(TicketViewModel* ticket);

 private:
  void buildEngine();
  void buildServices();
  void buildConnection();
  void buildViewModels();
  void buildStartup();
  void buildScreens();
  // The window (made when the app runs) and the tray presence.
  void buildWindow();
  std::function<AppLanguage()> languageProvider();
  int renderOnly();
  void quit();

  LaunchOptions m_options;
  Replacements m_replacements;
  QTemporaryDir m_renderDir;                // render mode keeps the user's settings, keychain and proxy untouched
  std::shared_ptr<AppSettings> m_settings;  // shared with the keychain stores' session hint
  std::shared_ptr<Clock> m_clock;
  std::unique_ptr<CommandRunner> m_runner;
  std::shared_ptr<DesktopUrlOpening> m_desktopUrls;
  std::unique_ptr<DesktopLinks> m_desktopLinks;
  std::unique_ptr<WebPageLifetime> m_webPages;

  // Services on one API client.
  std::shared_ptr<APIClient> m_apiClient;
  std::shared_ptr<KeychainBackend> m_keychainBackend;
  std::shared_ptr<KeychainSessionHint> m_sessionHint;  // one for every store, so all agree
  std::shared_ptr<KeychainManager> m_keychainA;        // profile view model, usage-report composer
  std::shared_ptr<KeychainManager> m_keychainB;        // VPN manager
  std::shared_ptr<KeychainManager> m_keychainC;        // sign-in view model, payment return
  std::shared_ptr<DeviceIdentity> m_deviceIdentity;
  std::shared_ptr<AuthServiceProtocol> m_authService;
  std::shared_ptr<UserServiceProtocol> m_userService;
  std::shared_ptr<NodeServiceProtocol> m_nodeService;
  std::shared_ptr<InviteServiceProtocol> m_inviteService;
  std::unique_ptr<CrashReporter> m_crashReporter;
  std::unique_ptr<LocalAnalyticsBackend> m_analyticsBackend;
  std::unique_ptr<AnalyticsService> m_analytics;

  // Connection.
  std::unique_ptr<VeskProcessManager> m_vesk;
  std::shared_ptr<ProxyConflictDetecting> m_conflictDetector;
  std::unique_ptr<VPNManager> m_vpnManager;
  std::shared_ptr<ShareReportComposer> m_shareReportComposer;
  std::unique_ptr<NodeListViewModel> m_nodeListViewModel;
  std::unique_ptr<NetworkNoticeViewModel> m_networkNotices;
  std::unique_ptr<VPNViewModel> m_vpnViewModel;

  // View models.
  std::unique_ptr<SettingsViewModel> m_settingsViewModel;  // made on first use
  std::unique_ptr<ProfileViewModel> m_profileViewModel;
  std::shared_ptr<RedirectReceiver> m_webAuthRunner;
  std::unique_ptr<AuthViewModel> m_authViewModel;
  std::unique_ptr<InviteViewModel> m_inviteViewModel;
  std::unique_ptr<MembershipViewModel> m_membershipViewModel;
  std::shared_ptr<AccountDeleteReturnProbe> m_accountDeleteReturnProbe;
  std::unique_ptr<AccountDeleteReturnHandler> m_accountDeleteReturnHandler;
  std::unique_ptr<PaymentReturnHandler> m_paymentReturnHandler;
  std::unique_ptr<ToastChannel> m_toasts;
  std::unique_ptr<PrivacyConsent> m_privacyConsent;
  std::unique_ptr<ProfileMenuViewModel> m_profileMenu;
  std::unique_ptr<AccountScreens> m_accountScreens;
  std::unique_ptr<TicketViewModel> m_ticketViewModel;  // made on first use

  // Sharing: channels, the system share picker, invite posters, the share screens' view models.
  std::unique_ptr<SocialShareService> m_social;
  std::unique_ptr<SharePicking> m_sharePicker;
  std::unique_ptr<SharePresenter> m_sharePresenter;
  std::shared_ptr<PosterService> m_posterService;
  std::unique_ptr<ShellScreens> m_shellScreens;

  AppNotifications m_notifications;
  AppDelegate m_delegate{m_notifications};
  AppActivity* m_activity = nullptr;
  std::unique_ptr<StartupCoordinator> m_startup;
  std::unique_ptr<SystemTray> m_tray;
  std::unique_ptr<TrayPresence> m_trayPresence;
  // Before the engine, so it is gone after the engine that uses it.
  std::unique_ptr<SlicedIncubationController> m_incubation;
  std::unique_ptr<DisplayBacklog> m_displayBacklog;
  std::unique_ptr<QQmlEngine> m_engine;
  // After the engine, so it goes before it.
  std::unique_ptr<AppWindow> m_window;
  AppTranslator m_translator;
  // Owned by the network notices' monitor; started once the first frame is up.
  DeferredNetworkPathMonitor* m_networkPath = nullptr;
};
