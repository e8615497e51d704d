/*
 * Builds and owns the app's parts, then either runs the window's event loop or renders one picture
 * and ends. The constructor makes the parts in layers, from settings and services through the
 * connection and view models to screens, engine and window, each layer using the ones before it.
 * The wiring then connects them, and run() loads the window with pointers to the view models.
 * Parts handed in as replacements take the place of the real ones, and picture runs keep their
 * files in a directory of their own. Many parts hold plain references to others here, so the order
 * of creation matters.
 */
#include "App/TivolanApp.h"

#include "API/APIClient.h"
#include "API/AnalyticsService.h"
#include "API/AppConfig.h"
#include "API/AppSettings.h"
#include "API/AppVersion.h"
#include "API/AuthService.h"
#include "API/CrashReporter.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/KeychainTextProvider.h"
#include "API/LocalAnalyticsBackend.h"
#include "API/NodeService.h"
#include "API/QtKeychainBackend.h"
#include "API/SettingsSessionHint.h"
#include "API/SettingsViewModel.h"
#include "API/UserService.h"
#include "API/WebLocalizedURL.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Account/AccountDeleteReturnHandler.h"
#include "Account/AccountDeleteReturnProbe.h"
#include "Account/AccountScreens.h"
#include "Account/DeleteAccountReturnURL.h"
#include "Account/MembershipViewModel.h"
#include "Account/PaymentReturnHandler.h"
#include "Account/ProfileMenuViewModel.h"
#include "Account/ProfileViewModel.h"
#include "Account/TicketViewModel.h"
#include "App/AppActivity.h"
#include "App/AppWindow.h"
#include "App/AppWiring.h"
#include "App/Shell/DesktopLinks.h"
#include "App/Shell/PrivacyConsent.h"
#include "App/Shell/TintedImageProvider.h"
#include "App/Shell/WebPageLifetime.h"
#include "App/ShellScreens.h"
#include "App/SingleInstanceChannel.h"
#include "App/SlicedIncubationController.h"
#include "App/StartupCoordinator.h"
#include "App/StartupTiming.h"
#include "App/TestControl.h"
#include "App/TrayPresence.h"
#include "App/ViewRenderer.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Connection/ProxyConflictDetector.h"
#include "Connection/VPNManager.h"
#include "Connection/VPNStatus.h"
#include "Connection/VeskProcessManager.h"
#include "Controls/ToastChannel.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeListViewModel.h"
#include "Nodes/TCPPingService.h"
#include "Platform/Clock.h"
#include "Platform/CommandRunner.h"
#include "Platform/DeferredNetworkPathMonitor.h"
#include "Platform/DesktopUrlOpening.h"
#include "Platform/DisplayBacklog.h"
#include "Platform/NetworkInterfaceList.h"
#include "Platform/PlatformFactory.h"
#include "Platform/RedirectReceiver.h"
#include "Platform/SharePicking.h"
#include "Platform/SystemProxySettingsReader.h"
#include "Platform/SystemTray.h"
#include "Platform/file/FileSystemProxy.h"
#include "Sharing/InviteService.h"
#include "Sharing/InviteViewModel.h"
#include "Sharing/PosterCache.h"
#include "Sharing/PosterFont.h"
#include "Sharing/PosterService.h"
#include "Sharing/SharePresenter.h"
#include "Sharing/ShareReportComposer.h"
#include "Sharing/SocialShareService.h"
#include "SignIn/AppleCallbackParser.h"
#include "SignIn/AuthViewModel.h"
#include "SignIn/ThirdPartySignInCoordinator.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <iostream>

TivolanApp::TivolanApp(LaunchOptions options, QObject* parent)
    : TivolanApp(std::move(options), Replacements{}, parent) {}

// The build steps cannot be reordered freely: the connection needs the keychains and analytics of
// the services, start-up and the screens need the view models, and the window needs the engine and
// its incubation controller. The settings view model is the exception, as it is made on first use
// and needs only the options and m_settings, which is why m_settings is set before any step.
TivolanApp::TivolanApp(LaunchOptions options, Replacements replacements, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_replacements(std::move(replacements)) {
  // Before any text is laid out. Fonts registered once text is on screen empty the font caches, and
  // every window then lays out all of its text again in its next frame.
  PosterFont::registerFonts();
  const bool rendering = m_options.renderPng.has_value();
  if (!m_replacements.settingsPath.isEmpty()) {
    m_settings = std::make_shared<AppSettings>(m_replacements.settingsPath);
  } else {
    // A picture gets a settings file in its own directory instead of the default store, so what
    // the user has chosen neither shows in it nor is changed by it. A replacement path goes before
    // both.
    m_settings = rendering ? std::make_shared<AppSettings>(m_renderDir.filePath(QStringLiteral("settings.ini")))
                           : std::make_shared<AppSettings>();
  }
  // A replacement wins wherever one is given. The same pattern follows in the steps below, which
  // lets a caller swap single parts and keep the rest real.
  m_clock = m_replacements.clock ? m_replacements.clock : std::make_shared<SystemClock>();
  m_runner = PlatformFactory::makeCommandRunner();
  m_desktopUrls = m_replacements.desktopUrls
                      ? m_replacements.desktopUrls
                      : std::shared_ptr<DesktopUrlOpening>(PlatformFactory::makeDesktopUrlOpener(*m_runner));
  // Links the user follows go through here, so one that nothing opens is reported.
  m_desktopLinks = std::make_unique<DesktopLinks>(*m_desktopUrls, *m_clock);
  DesktopLinks::install(m_desktopLinks.get());
  m_webPages = std::make_unique<WebPageLifetime>(PlatformFactory::makeMemoryRelease(), *m_clock);
  WebPageLifetime::install(m_webPages.get());

  buildServices();
  StartupTiming::mark("services built");
  buildConnection();
  StartupTiming::mark("connection built");
  buildViewModels();
  StartupTiming::mark("view models built");
  buildStartup();
  buildScreens();
  StartupTiming::mark("screens built");

  buildEngine();
  TintedImageProvider::install(*m_engine);
  m_translator = AppTranslator(m_engine.get());
  // Comes before run() loads the window, so the first texts laid out are already in the chosen
  // language.
  m_translator.apply(settingsViewModel().language());
  StartupTiming::mark("engine and translations ready");
  buildWindow();

  // Stays after the last build step, since the wiring gets the whole app and reaches for parts
  // from every layer.
  AppWiring::connectParts(*this);
}

TivolanApp::~TivolanApp() = default;

void TivolanApp::buildEngine() {
  // A plain engine: the application engine's extras cost start-up time for nothing here. Its file
  // selector looks for per-platform and per-locale variants ("+selector" folders, which the app has
  // none of) at every address the engine resolves, and it looks for translations beside Main.qml
  // (the app's translator is its own).
  m_engine = std::make_unique<QQmlEngine>();
  // A plain QQmlEngine only emits these signals, and nothing quits unless they are connected.
  // Queued, the quit runs after the QML code that asked for it has returned, and one asked for
  // before exec() is kept until the loop runs, where a direct call would have no effect.
  connect(m_engine.get(), &QQmlEngine::quit, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  connect(m_engine.get(), &QQmlEngine::exit, qApp, &QCoreApplication::exit, Qt::QueuedConnection);
  m_incubation = std::make_unique<SlicedIncubationController>();
  // The engine does not take ownership of the controller, so m_incubation has to stay alive for as
  // long as the engine builds objects with it.
  m_engine->setIncubationController(m_incubation.get());
  // Where the app's QML modules keep their qmldir files.
  m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void TivolanApp::buildServices() {
  const bool rendering = m_options.renderPng.has_value();
  m_apiClient = std::make_shared<APIClient>(AppConfig{}, APIClient::sharedSession());
  // Every store uses the same service and account names, so all three see the same items.
  if (m_replacements.keychainBackend) {
    m_keychainBackend = m_replacements.keychainBackend;
  } else if (rendering) {
    // Kept in memory, so a picture neither reads nor changes the user's stored session.
    m_keychainBackend = std::make_shared<InMemoryKeychainBackend>();
  } else {
    m_keychainBackend = std::make_shared<QtKeychainBackend>();
  }
  const QString service = QString::fromLatin1(KeychainManager::defaultService);
  m_sessionHint = std::make_shared<SettingsSessionHint>(m_settings);
  // The first of three managers over one backend. This one serves the device identity, profile,
  // invites, tickets and share reports; m_keychainB serves the VPN manager, and m_keychainC serves
  // sign-in and the payment return. A token that sign-in stores can thus be read through the other
  // two.
  m_keychainA = std::make_shared<KeychainManager>(service, m_keychainBackend, m_sessionHint);
  m_deviceIdentity = std::make_shared<DeviceIdentity>(m_keychainA);
  m_authService = m_replacements.authService ? m_replacements.authService
                                             : std::make_shared<AuthService>(m_apiClient, m_deviceIdentity);
  m_userService = m_replacements.userService ? m_replacements.userService : std::make_shared<UserService>(m_apiClient);
  m_nodeService = m_replacements.nodeService ? m_replacements.nodeService : std::make_shared<NodeService>(m_apiClient);
  m_inviteService =
      m_replacements.inviteService ? m_replacements.inviteService : std::make_shared<InviteService>(m_apiClient);
  m_keychainB = std::make_shared<KeychainManager>(service, m_keychainBackend, m_sessionHint);

  // Crash reports and the analytics file share this directory: the replacement if one is given,
  // the picture's own directory when rendering, otherwise the platform's place for app data.
  const auto dataDir = !m_replacements.dataDirectory.isEmpty() ? m_replacements.dataDirectory
                       : rendering                             ? m_renderDir.path()
                                   : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  m_crashReporter = std::make_unique<CrashReporter>(dataDir);
  m_analyticsBackend = std::make_unique<LocalAnalyticsBackend>(dataDir + QStringLiteral("/analytics.jsonl"));
  m_analytics = std::make_unique<AnalyticsService>(*m_settings, *m_analyticsBackend, *m_crashReporter);
}

void TivolanApp::buildConnection() {
  // Noted before the move, because the picture branch below still has to know whether the
  // dependencies came from outside.
  const bool replaced = m_replacements.vesk.has_value();
  auto deps = replaced ? std::move(*m_replacements.vesk) : VeskProcessManager::systemDependencies();
  // Moving out of an optional leaves it holding a moved-from value; the reset empties it, so
  // has_value() no longer promises something usable.
  m_replacements.vesk.reset();
  // Replaced dependencies are left as they were given, even for a picture.
  if (m_options.renderPng && !replaced) {
    // A picture never touches the machine's proxy settings.
    deps.proxy = std::make_unique<FileSystemProxy>(m_renderDir.filePath(QStringLiteral("proxy.json")));
    deps.journalPath = m_renderDir.filePath(QStringLiteral("proxy.journal.json"));
  }
  m_vesk = std::make_unique<VeskProcessManager>(std::move(deps));
  if (m_replacements.conflictDetector) {
    m_conflictDetector = m_replacements.conflictDetector;
  } else {
    m_conflictDetector = std::make_shared<ProxyConflictDetector>(
        std::shared_ptr<SystemProxySettingsReader>(PlatformFactory::makeSystemProxySettingsReader(*m_runner)),
        std::shared_ptr<NetworkInterfaceList>(PlatformFactory::makeNetworkInterfaceList()));
  }
  m_vpnManager = std::make_unique<VPNManager>(*m_keychainB, *m_vesk, connectionTimeoutSeconds, readinessDelaySeconds,
                                              *m_analytics, *m_conflictDetector, *m_clock);
  m_shareReportComposer = std::make_shared<ShareReportComposer>(m_inviteService, m_userService, m_keychainA,
                                                                *m_settings, *m_clock, languageProvider());
  std::unique_ptr<NetworkPathMonitor> networkPath;
  if (m_replacements.networkPath) {
    networkPath = std::move(m_replacements.networkPath);
  } else {
    auto deferred = std::make_unique<DeferredNetworkPathMonitor>(PlatformFactory::makeNetworkPathMonitor());
    // The plain pointer is taken before ownership moves on to the network notices, and is good
    // only while they live. With a replacement monitor it stays null, which startNetworkWatch()
    // checks for.
    m_networkPath = deferred.get();
    networkPath = std::move(deferred);
  }
  // Made before the VPN view model, which keeps a reference to it as its source of nodes.
  m_nodeListViewModel = std::make_unique<NodeListViewModel>(
      NodeListViewModel::Dependencies{.nodeService = m_nodeService,
                                      .pingService = std::make_shared<TCPPingService>(),
                                      .latencyMeasurer = m_replacements.latencyMeasurer,
                                      .latencyStore = nullptr,
                                      .defaults = *m_settings,
                                      .clock = *m_clock,
                                      .language = languageProvider()});
  m_networkNotices = std::make_unique<NetworkNoticeViewModel>(std::move(networkPath), *m_clock);
  m_vpnViewModel = std::make_unique<VPNViewModel>(VPNViewModel::Dependencies{.manager = *m_vpnManager,
                                                                             .nodes = *m_nodeListViewModel,
                                                                             .defaults = *m_settings,
                                                                             .clock = *m_clock,
                                                                             .language = languageProvider()});
  m_vpnViewModel->setShareReportComposer(m_shareReportComposer);
}

// The language is asked for at each call, not copied, so parts holding this function follow a
// later switch without being rebuilt. It captures this app and must not be called once the app is
// gone.
std::function<AppLanguage()> TivolanApp::languageProvider() {
  // The settings view model's language: the stored choice, else the system's, where a language
  // given on the command line stands for the system's.
  return [this] { return settingsViewModel().language(); };
}

void TivolanApp::buildViewModels() {
  m_accountDeleteReturnProbe = std::make_shared<AccountDeleteReturnProbe>(m_userService);
  m_profileViewModel = std::make_unique<ProfileViewModel>(m_userService.get(), m_keychainA, m_authService.get(),
                                                          *m_analytics, *m_settings, *m_clock);
  m_keychainC = std::make_shared<KeychainManager>(QString::fromLatin1(KeychainManager::defaultService),
                                                  m_keychainBackend, m_sessionHint);
  // The one runner is shared by the sign-in coordinator and the callback interceptor set in
  // buildStartup(), so a callback URL reaches the same runner that began the browser sign-in.
  m_webAuthRunner = PlatformFactory::makeWebAuthSessionRunner(*m_desktopUrls);
  m_authViewModel = std::make_unique<AuthViewModel>(
      m_authService, m_keychainC, *m_analytics,
      ThirdPartySignInCoordinator::makeDefault(m_webAuthRunner, *m_settings, *m_clock), *m_settings, *m_clock);

  // The own invite code moves to its current key before the invite view model reads it.
  m_settings->moveLegacyInviteCode();
  m_inviteViewModel = std::make_unique<InviteViewModel>(
      m_inviteService, keychainTextProvider(m_keychainA, KeychainManaging::Key::token), *m_settings, *m_analytics,
      keychainTextProvider(m_keychainA, KeychainManaging::Key::uid));

  // Takes a plain pointer to the user service, as the profile does; m_userService keeps the
  // service alive for both.
  m_membershipViewModel = std::make_unique<MembershipViewModel>(m_userService.get(), *m_clock);

  m_accountDeleteReturnHandler = std::make_unique<AccountDeleteReturnHandler>(
      *m_accountDeleteReturnProbe, keychainTextProvider(m_keychainA, KeychainManaging::Key::token), *m_analytics);
  m_paymentReturnHandler = std::make_unique<PaymentReturnHandler>(
      keychainTextProvider(m_keychainC, KeychainManaging::Key::token), *m_analytics);
  m_toasts = std::make_unique<ToastChannel>(*m_clock);

  // Unlike the parts given languageProvider(), the consent gets its two page addresses in the
  // language of this moment.
  const AppLanguage language = settingsViewModel().language();
  m_privacyConsent = std::make_unique<PrivacyConsent>(
      *m_settings, WebLocalizedURL::localized(WebLocalizedURL::privacyPage(), language),
      WebLocalizedURL::localized(WebLocalizedURL::termsPage(), language));
}

void TivolanApp::buildStartup() {
  // A browser sign-in in flight sees its callback URLs before anything else.
  m_delegate.setCallbackInterceptor(
      [runner = m_webAuthRunner](const QUrl& url) { return runner->handleCallbackURL(url); });
  m_delegate.setThirdPartyCallbackMatcher(&AppleCallbackParser::matches);
  m_delegate.setAccountDeleteReturnMatcher(&DeleteAccountReturnURL::matches);

  m_activity = AppActivity::forApplication(this);
  m_startup =
      std::make_unique<StartupCoordinator>(*m_authViewModel, *m_profileViewModel, *m_nodeListViewModel,
                                           *m_membershipViewModel, *m_analytics, AppVersion::shortVersionString());
}

void TivolanApp::buildScreens() {
  m_profileMenu = std::make_unique<ProfileMenuViewModel>(*m_profileViewModel, *m_settings, *m_desktopLinks,
                                                         *m_analytics, *m_clock, languageProvider());
  m_accountScreens = std::make_unique<AccountScreens>(
      *m_profileViewModel, *m_settings, *m_clock, *m_analytics, m_keychainA,
      [device = m_deviceIdentity] { return AccountScreens::defaultPhoneBindService(device); }, languageProvider());

  m_social = std::make_unique<SocialShareService>(*m_desktopUrls);
  m_sharePicker = PlatformFactory::makeSharePicker(*m_desktopUrls);
  m_sharePresenter = std::make_unique<SharePresenter>(*m_sharePicker);
  m_posterService = std::make_shared<PosterService>(m_apiClient, std::make_shared<PosterCache>(*m_clock));
  // The ticket view model is passed as a function, not as a reference, because a reference would
  // create it here; this way it is made when a screen first asks for it.
  m_shellScreens = std::make_unique<ShellScreens>(ShellScreens::Dependencies{
      [this]() -> TicketViewModel& { return ticketViewModel(); }, *m_social, *m_sharePresenter, m_posterService,
      m_keychainA, *m_analytics, *m_clock, languageProvider(), *m_toasts});
}

void TivolanApp::buildWindow() {
  // Only the window's holder is made here. The QML is loaded in run(), or not at all through this
  // object when a picture is rendered.
  m_window = std::make_unique<AppWindow>(*m_engine, *m_incubation);
  // A window nobody can see has no place in the desktop's tray either; this also keeps pictures and
  // test runs (all offscreen) out of the tray of whatever session bus they find. The icon itself
  // goes in once the window is up: asking the session bus whether a tray is there takes round trips
  // the first frame need not wait for.
  if (m_options.renderPng) return;
  // A tray given as a replacement is used even on the offscreen platform, so tray behaviour can be
  // exercised without a display. In the other cases m_tray and m_trayPresence stay null, and users
  // of them have to check.
  if (!m_replacements.systemTray && QGuiApplication::platformName() == u"offscreen") return;
  m_tray = m_replacements.systemTray ? std::move(m_replacements.systemTray) : PlatformFactory::makeSystemTray();
  // Reads the status through a plain pointer, so the VPN manager must outlive the tray presence.
  m_trayPresence =
      std::make_unique<TrayPresence>(*m_tray, [manager = m_vpnManager.get()] { return manager->status(); });
}

std::shared_ptr<KeychainManaging> TivolanApp::sessionKeychain() const { return m_keychainC; }

// Made on the first call and kept after that. The signal goes out once, after the member is set: a
// slot that calls this function again gets the finished object, and whoever wants the signal has
// to be connected before the first call.
TicketViewModel& TivolanApp::ticketViewModel() {
  if (!m_ticketViewModel) {
    m_ticketViewModel = std::make_unique<TicketViewModel>(
        m_authService, keychainTextProvider(m_keychainA, KeychainManaging::Key::token), *m_analytics,
        keychainTextProvider(m_keychainA, KeychainManaging::Key::uid), *m_desktopLinks, languageProvider());
    emit ticketViewModelMade(m_ticketViewModel.get());
  }
  return *m_ticketViewModel;
}

// Made on demand because the build steps and the language functions may ask for it at different
// times; they all get the same object.
SettingsViewModel& TivolanApp::settingsViewModel() {
  if (!m_settingsViewModel) {
    // A language asked for on the command line wins over the stored choice, as the only system language.
    m_settingsViewModel = m_options.language
                              ? std::make_unique<SettingsViewModel>(*m_settings, QStringList{*m_options.language})
                              : std::make_unique<SettingsViewModel>(*m_settings);
  }
  return *m_settingsViewModel;
}

// The keys have to match the property names of the root view in QML. TestControl looks up "vpn",
// "nodes", "auth" and "membership" on the root view by the same names, so a rename has to be made
// there too. The map carries plain pointers, and the app goes on owning the objects.
QVariantMap TivolanApp::rootViewProperties() {
  return {{QStringLiteral("settings"), QVariant::fromValue(&settingsViewModel())},
          {QStringLiteral("vpn"), QVariant::fromValue(m_vpnViewModel.get())},
          {QStringLiteral("nodes"), QVariant::fromValue(m_nodeListViewModel.get())},
          {QStringLiteral("network"), QVariant::fromValue(m_networkNotices.get())},
          {QStringLiteral("auth"), QVariant::fromValue(m_authViewModel.get())},
          {QStringLiteral("toasts"), QVariant::fromValue(m_toasts.get())},
          {QStringLiteral("profile"), QVariant::fromValue(m_profileViewModel.get())},
          {QStringLiteral("membership"), QVariant::fromValue(m_membershipViewModel.get())},
          {QStringLiteral("invite"), QVariant::fromValue(m_inviteViewModel.get())},
          {QStringLiteral("menu"), QVariant::fromValue(m_profileMenu.get())},
          {QStringLiteral("accountScreens"), QVariant::fromValue(m_accountScreens.get())},
          {QStringLiteral("screens"), QVariant::fromValue(m_shellScreens.get())}};
}

QVariantMap TivolanApp::windowProperties() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const bool rendering = m_options.renderPng.has_value();
  // A picture passes no screen height, so its default height is the same on every machine. A
  // missing primary screen is handled the same way.
  const int height =
      defaultWindowHeight(!rendering && screen ? std::optional(screen->availableGeometry().height()) : std::nullopt);
  // The root view's properties travel as one map: the window loads the root view behind the splash
  // and hands it exactly these.
  QVariantMap properties{{QStringLiteral("settings"), QVariant::fromValue(&settingsViewModel())},
                         {QStringLiteral("rootView"), rootViewProperties()},
                         {QStringLiteral("consent"), QVariant::fromValue(m_privacyConsent.get())},
                         {QStringLiteral("defaultHeight"), height}};
  if (rendering) {
    // A still picture of one state: the splash at rest, the consent card, or a tab.
    const QString screen = m_options.screen.isEmpty() ? QStringLiteral("splash") : m_options.screen;
    properties.insert(QStringLiteral("showSplash"), screen == u"splash");
    properties.insert(QStringLiteral("stillPicture"), true);
    // Only "profile" selects the second tab; any other name gives the first one, which lies under
    // the splash or the consent card when one of those is asked for.
    properties.insert(QStringLiteral("initialTab"), screen == u"profile" ? 1 : 0);
    // For a picture of a tab the consent is given beforehand, since the card would otherwise be in
    // the picture.
    if (screen != u"splash" && screen != u"consent") m_privacyConsent->agree();
  }
  return properties;
}

// Returns the process's exit code. A picture run leaves at the first line, so it neither connects
// quit() nor enters the event loop.
int TivolanApp::run() {
  if (m_options.renderPng) return renderOnly();

  connect(qApp, &QCoreApplication::aboutToQuit, this, &TivolanApp::quit);
  // Closing the window keeps the app, a connection and the core running; a later launch shows it again.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  m_displayBacklog = PlatformFactory::makeDisplayBacklog();
  // If the window does not load, the run ends here with exit code 1 before the event loop starts.
  // The backlog is a member because the window goes on using it after this call.
  if (!m_window->load(windowProperties(), *m_displayBacklog)) return 1;
  if (m_options.testControl) new TestControl(*m_window->window(), this);
  // The URLs of this launch are opened only now, with the wiring connected and the window loaded,
  // so whatever they lead to has a place to show.
  m_delegate.open(m_options.urls);
  return QGuiApplication::exec();
}

// Holds the work the first frame need not wait for. The tray presence is null for pictures and for
// offscreen runs without a replacement tray.
void TivolanApp::finishLaunching() {
  if (m_trayPresence) m_trayPresence->start();
  // Done when the composition root began; this tries once more if that failed.
  PosterFont::registerFonts();
  m_crashReporter->start();
}

// Lets the deferred monitor begin. A replacement monitor is not deferred by this class, so there
// is nothing to release for it.
void TivolanApp::startNetworkWatch() {
  if (m_networkPath) m_networkPath->release();
}

// Renders either the main window, with the properties a normal run would give it adapted to a
// still picture, or a single view named in the options, which gets no properties. The result is
// reported in one line: success on standard output with code 0, an exception on standard error
// with code 1.
int TivolanApp::renderOnly() {
  const bool mainWindow = m_options.view.isEmpty();
  const QUrl view = mainWindow ? QUrl(QString::fromLatin1(AppWindow::mainView)) : m_options.view;
  const QVariantMap properties = mainWindow ? windowProperties() : QVariantMap{};
  try {
    ViewRenderer(*m_engine).renderToPng(view, properties, *m_options.renderPng, m_options.size);
  } catch (const std::exception& error) {
    std::cerr << "render failed: " << error.what() << '\n';
    return 1;
  }
  std::cout << "rendered " << view.toString().toStdString() << " to " << m_options.renderPng->toStdString() << '\n';
  return 0;
}

// Runs on aboutToQuit, while all parts still exist. The clean exit is marked first, so it is on
// record even if the process is ended during the wait below.
void TivolanApp::quit() {
  m_crashReporter->markCleanExit();
  // A settings read of the conflict check may be waiting on a tool that hangs, in the global pool
  // that the application waits for as it goes: it ends now, before the runner it uses goes.
  m_runner->abandon();
  // The wait has a limit: a task that has not finished by then no longer holds up this function.
  QThreadPool::globalInstance()->waitForDone(static_cast<int>(quitPoolWait.count()));
}

// The channel stays the caller's; here it is only connected, so a later launch can reach this
// running app.
void TivolanApp::attach(SingleInstanceChannel& channel) { AppWiring::connectLaterLaunches(*this, channel); }

// The screen may lower the height but not raise it: with 800 available the window gets 800, with
// 1080 it gets 957, and with no screen known it also gets 957.
int TivolanApp::defaultWindowHeight(std::optional<int> screenAvailableHeight) {
  constexpr int tallest = 957;
  return screenAvailableHeight ? std::min(*screenAvailableHeight, tallest) : tallest;
}
