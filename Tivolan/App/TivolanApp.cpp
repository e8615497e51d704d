#include "App/TivolanApp.h"

#include "API/AnalyticsService.h"
#include "API/AppSettings.h"
#include "API/CrashReporter.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/LocalAnalyticsBackend.h"
#include "API/QtKeychainBackend.h"
#include "API/SettingsViewModel.h"
#include "App/SingleInstanceChannel.h"
#include "App/ViewRenderer.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <iostream>

namespace {

Q_LOGGING_CATEGORY(lcApp, "tivolan.app")

}  // namespace

TivolanApp::TivolanApp(LaunchOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
  const bool rendering = m_options.renderPng.has_value();
  m_settings = rendering ? std::make_unique<AppSettings>(m_renderSettingsDir.filePath(QStringLiteral("settings.ini")))
                         : std::make_unique<AppSettings>();
  m_settings->moveLegacyInviteCode();

  m_keychain = std::make_shared<KeychainManager>(QString::fromLatin1(KeychainManager::defaultService),
                                                 std::make_shared<QtKeychainBackend>());
  m_deviceIdentity = std::make_unique<DeviceIdentity>(m_keychain);

  const auto dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  m_crashReporter = std::make_unique<CrashReporter>(dataDir);
  m_analyticsBackend = std::make_unique<LocalAnalyticsBackend>(dataDir + QStringLiteral("/analytics.jsonl"));
  m_analytics = std::make_unique<AnalyticsService>(*m_settings, *m_analyticsBackend, *m_crashReporter);

  // A language asked for on the command line wins over the stored choice, as the only system language.
  m_settingsViewModel = m_options.language
                            ? std::make_unique<SettingsViewModel>(*m_settings, QStringList{*m_options.language})
                            : std::make_unique<SettingsViewModel>(*m_settings);

  m_engine = std::make_unique<QQmlApplicationEngine>();
  // Where the app's QML modules keep their qmldir files.
  m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
  m_translator = AppTranslator(m_engine.get());
  m_translator.apply(m_settingsViewModel->language());
  connect(m_settingsViewModel.get(), &SettingsViewModel::currentLanguageChanged, this,
          [this] { m_translator.apply(m_settingsViewModel->language()); });
}

TivolanApp::~TivolanApp() = default;

int TivolanApp::run() {
  if (m_options.renderPng) return renderOnly();

  m_crashReporter->start();
  connect(qApp, &QCoreApplication::aboutToQuit, this, &TivolanApp::quit);
  // Closing the window keeps the app, a connection and the core running; a later launch shows it again.
  QGuiApplication::setQuitOnLastWindowClosed(false);

  const QScreen* screen = QGuiApplication::primaryScreen();
  const int height = defaultWindowHeight(screen ? std::optional(screen->availableGeometry().height()) : std::nullopt);
  m_engine->setInitialProperties({{QStringLiteral("settings"), QVariant::fromValue(m_settingsViewModel.get())},
                                  {QStringLiteral("defaultHeight"), height}});
  m_engine->load(QUrl(QString::fromLatin1(mainView)));
  if (m_engine->rootObjects().isEmpty()) {
    qCCritical(lcApp) << "the main window did not load";
    return 1;
  }
  m_delegate.open(m_options.urls);
  return QGuiApplication::exec();
}

int TivolanApp::renderOnly() {
  const bool mainWindow = m_options.view.isEmpty();
  const QUrl view = mainWindow ? QUrl(QString::fromLatin1(mainView)) : m_options.view;
  QVariantMap properties;
  if (mainWindow) {
    properties.insert(QStringLiteral("settings"), QVariant::fromValue(m_settingsViewModel.get()));
    properties.insert(QStringLiteral("defaultHeight"), defaultWindowHeight(std::nullopt));
  }
  try {
    ViewRenderer(*m_engine).renderToPng(view, properties, *m_options.renderPng, m_options.size);
  } catch (const std::exception& error) {
    std::cerr << "render failed: " << error.what() << '\n';
    return 1;
  }
  std::cout << "rendered " << view.toString().toStdString() << " to " << m_options.renderPng->toStdString() << '\n';
  return 0;
}

void TivolanApp::quit() { m_crashReporter->markCleanExit(); }

void TivolanApp::attach(SingleInstanceChannel& channel) {
  connect(&channel, &SingleInstanceChannel::activated, this, [this](const QList<QUrl>& urls) {
    showWindow();
    m_delegate.open(urls);
  });
}

int TivolanApp::defaultWindowHeight(std::optional<int> screenAvailableHeight) {
  constexpr int tallest = 957;
  return screenAvailableHeight ? std::min(*screenAvailableHeight, tallest) : tallest;
}

QQuickWindow* TivolanApp::window() const {
  const auto roots = m_engine->rootObjects();
  return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

void TivolanApp::showWindow() {
  if (auto* shown = window()) QMetaObject::invokeMethod(shown, "reopen");
}
