#pragma once

#include "App/AppDelegate.h"
#include "App/AppNotifications.h"
#include "App/AppTranslator.h"
#include "App/LaunchOptions.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class AnalyticsService;
class AppSettings;
class CrashReporter;
class DeviceIdentity;
class KeychainManager;
class LocalAnalyticsBackend;
class QQmlApplicationEngine;
class QQuickWindow;
class SettingsViewModel;
class SingleInstanceChannel;

// The composition root: creates every long-lived object once and wires them. The only place
// that chooses implementations.
class TivolanApp : public QObject {
  Q_OBJECT

 public:
  static constexpr auto mainView = "qrc:/qt/qml/Tivolan/App/Main.qml";

  explicit TivolanApp(LaunchOptions options, QObject* parent = nullptr);
  ~TivolanApp() override;
  Q_DISABLE_COPY_MOVE(TivolanApp)

  // Runs the app (or renders one view when asked); returns the exit status.
  int run();
  // Later launches of the app reach this one through the channel: the window is shown again and
  // their URLs are opened.
  void attach(SingleInstanceChannel& channel);

  // Width 402; the default height is the screen's usable height up to 957 (957 without a screen).
  static int defaultWindowHeight(std::optional<int> screenAvailableHeight);

  AppSettings& settings() { return *m_settings; }
  SettingsViewModel& settingsViewModel() { return *m_settingsViewModel; }
  AnalyticsService& analytics() { return *m_analytics; }
  KeychainManager& keychain() { return *m_keychain; }
  DeviceIdentity& deviceIdentity() { return *m_deviceIdentity; }
  AppNotifications& notifications() { return m_notifications; }
  AppDelegate& delegate() { return m_delegate; }

 private:
  int renderOnly();
  void quit();
  void showWindow();
  QQuickWindow* window() const;

  LaunchOptions m_options;
  QTemporaryDir m_renderSettingsDir;  // render mode keeps the user's settings untouched
  std::unique_ptr<AppSettings> m_settings;
  std::shared_ptr<KeychainManager> m_keychain;
  std::unique_ptr<DeviceIdentity> m_deviceIdentity;
  std::unique_ptr<CrashReporter> m_crashReporter;
  std::unique_ptr<LocalAnalyticsBackend> m_analyticsBackend;
  std::unique_ptr<AnalyticsService> m_analytics;
  std::unique_ptr<SettingsViewModel> m_settingsViewModel;
  std::unique_ptr<QQmlApplicationEngine> m_engine;
  AppTranslator m_translator;
  AppNotifications m_notifications;
  AppDelegate m_delegate{m_notifications};
};
