// The root view driven by the composition root itself in picture mode: every view model is the
// real one, on a throw-away settings file, an in-memory keychain and a proxy file, with no service
// address (any request fails at once). Invite posters come from a pre-filled poster cache.
#include "API/AppLanguage.h"
#include "API/AppSettings.h"
#include "API/NodeServiceProtocol.h"
#include "Account/ProfileState.h"
#include "Account/ProfileViewModel.h"
#include "App/AppQmlPlugins.h"
#include "App/LaunchOptions.h"
#include "App/Shell/TintedImageProvider.h"
#include "App/TivolanApp.h"
#include "Controls/ToastChannel.h"
#include "Nodes/NodeListViewModel.h"
#include "Platform/Clock.h"
#include "Sharing/PosterCache.h"
#include "Sharing/PosterFont.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "SignIn/AuthViewModel.h"
#include "support/FileSizeLimit.h"
#include "support/PngDirectorySetup.h"
#include "support/PrivatePicturesFolder.h"
#include "support/SamplePoster.h"
#include "support/SkippableClock.h"

#include <QtQuickTest/quicktest.h>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

namespace {

// The invite code whose posters are in the cache.
constexpr auto kCachedCode = "TIVO2026";

// One node on loopback (nothing listens there: its latency probe finds it unavailable at once).
class LoopbackNodeService final : public NodeServiceProtocol {
 public:
  QCoro::Task<EndpointsResponse> getEndpoints(QString) override {
    EndpointInfo node;
    node.displayId = 1;
    node.icao = "RJTT";
    node.ip = "127.0.0.1";
    node.port = 9;
    co_return EndpointsResponse{{EndpointGroup{"JP", {node}}}};
  }
};

// What the tests reach of the app beyond the root view's own properties.
class Harness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap rootProperties READ rootProperties CONSTANT)
  Q_PROPERTY(QVariantMap windowProperties READ windowProperties CONSTANT)
  Q_PROPERTY(QString cachedCode READ cachedCode CONSTANT)

 public:
  Harness(TivolanApp& app, SkippableClock& clock) : m_app(app), m_clock(clock) {}

  QVariantMap rootProperties() { return m_app.rootViewProperties(); }
  QVariantMap windowProperties() { return m_app.windowProperties(); }
  static QString cachedCode() { return QString::fromLatin1(kCachedCode); }

  // A finished long session's report, as the connection view model publishes it.
  Q_INVOKABLE QVariant sampleReport() const { return QVariant::fromValue(samplePosterModel(QStringLiteral("Mei"))); }
  Q_INVOKABLE void setPendingDeferredSpeedTest(bool pending) {
    m_app.nodeListViewModel().setPendingDeferredSpeedTest(pending);
  }
  Q_INVOKABLE bool pendingDeferredSpeedTest() const { return m_app.nodeListViewModel().pendingDeferredSpeedTest(); }
  // A node-list load as a sign-in makes it: its full speed test waits for the entering-home cover.
  Q_INVOKABLE void loadNodesDeferringTheSpeedTest() {
    m_app.nodeListViewModel().loadNodes(QStringLiteral("tok"), true);
  }
  // When the last full speed test started ("" before any).
  Q_INVOKABLE QString lastFullSpeedTestAt() const {
    const auto at = m_app.nodeListViewModel().lastFullSpeedTestAt();
    return at ? at->toString(Qt::ISODateWithMs) : QString();
  }
  Q_INVOKABLE void showAppToast(const QString& text) { m_app.toasts().show(text, ToastType::success); }
  // A setting the settings file cannot take, as on a full disk (one no view shows).
  Q_INVOKABLE void failSettingsSave() {
    const FileSizeLimit full(0);
    m_app.settings().setNumber(AppSettings::Key::shareReportLastWeekAnchor, 1, QStringLiteral("picture"));
    m_app.settings().sync();
  }
  Q_INVOKABLE void showProfileToast() { m_app.profileViewModel().showToast(ProfileToast::passwordChanged); }
  // Moves the app's clock on at once, firing the timers that fall due meanwhile.
  Q_INVOKABLE void skipTime(int ms) { m_clock.skip(std::chrono::milliseconds(ms)); }

 private:
  TivolanApp& m_app;
  SkippableClock& m_clock;
};

class Setup : public PngDirectorySetup {
 protected:
  void prepare(QQmlEngine& engine) override {
    if (!m_app) build();
    TintedImageProvider::install(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("harness"), m_harness.get());
  }

 private:
  void build() {
    PosterFont::registerFonts();
    LaunchOptions options;
    options.renderPng = QStringLiteral("unused.png");
    options.language = qEnvironmentVariable("TIVOLAN_RENDER_LANG", QStringLiteral("en"));
    TivolanApp::Replacements replacements;
    replacements.nodeService = std::make_shared<LoopbackNodeService>();
    // Real time, which a test can move on instead of waiting out a toast's seconds.
    auto appClock = std::make_shared<SkippableClock>();
    replacements.clock = appClock;
    m_app = std::make_unique<TivolanApp>(options, std::move(replacements));
    m_harness = std::make_unique<Harness>(*m_app, *appClock);

    // The picker asks the cache first; with no service address nothing else could answer.
    SystemClock clock;
    const PosterCache cache(clock);
    for (const char* lang : {"zh-CN", "zh-TW", "en"})
      for (const QString& variant : SharePosterPickerViewModel::variants)
        for (const bool preview : {true, false})
          cache.store(drawnInvitePoster(variant, preview),
                      *PosterCache::key(variant, QString::fromLatin1(lang), Harness::cachedCode(), preview));
  }

  std::unique_ptr<TivolanApp> m_app;
  std::unique_ptr<Harness> m_harness;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The user's folders stay untouched: the poster cache, share files and runtime channel go here.
  QTemporaryDir home;
  for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    const QString path = home.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(name, path.toLocal8Bit());
  }
  // The save dialog opens in the Pictures folder, which it makes: a folder of the test's own.
  PrivatePicturesFolder pictures;
  QTEST_SET_MAIN_SOURCE_PATH
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "app", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "AppQuickTest.moc"
