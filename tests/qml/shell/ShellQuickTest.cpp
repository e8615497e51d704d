#include "API/AppSettings.h"
#include "App/Shell/DesktopLinks.h"
#include "App/Shell/PrivacyConsent.h"
#include "App/Shell/TintedImageProvider.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "support/PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

Q_IMPORT_QML_PLUGIN(Tivolan_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AnimationPlugin)

namespace {

// What the tests see of the desktop: the links it was handed.
class OpenedLinks : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList urls READ urls)

 public:
  OpenedLinks(FakeDesktopUrlOpener& opener, FakeClock& clock) : m_opener(opener), m_clock(clock) {}
  QStringList urls() const {
    QStringList out;
    for (const QUrl& url : m_opener.opened) out << url.toString();
    return out;
  }
  Q_INVOKABLE void clear() { m_opener.opened.clear(); }
  // Whether the desktop takes the links it is handed from now on.
  Q_INVOKABLE void setDesktopOpens(bool opens) { m_opener.openResult = opens; }
  Q_INVOKABLE void advanceClock(int milliseconds) { m_clock.advance(std::chrono::milliseconds(milliseconds)); }

 private:
  FakeDesktopUrlOpener& m_opener;
  FakeClock& m_clock;
};

// Hands the tests a consent object on a throw-away settings file, the recorded desktop links and the
// folder of the review pictures.
class Setup : public PngDirectorySetup {
 protected:
  void prepare(QQmlEngine& engine) override {
    TintedImageProvider::install(engine);
    m_settings = std::make_unique<AppSettings>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_consent = std::make_unique<PrivacyConsent>(*m_settings, QStringLiteral("https://tivolan.com/privacy?lang=en"),
                                                 QStringLiteral("https://tivolan.com/terms?lang=en"));
    DesktopLinks::install(&m_desktopLinks);
    m_links = std::make_unique<OpenedLinks>(m_opener, m_clock);
    engine.rootContext()->setContextProperty(QStringLiteral("testConsent"), m_consent.get());
    engine.rootContext()->setContextProperty(QStringLiteral("openedLinks"), m_links.get());
    engine.rootContext()->setContextProperty(QStringLiteral("testPagesDir"),
                                             QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR)));
  }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<PrivacyConsent> m_consent;
  FakeDesktopUrlOpener m_opener;
  FakeClock m_clock;
  DesktopLinks m_desktopLinks{m_opener, m_clock};
  std::unique_ptr<OpenedLinks> m_links;
};

}  // namespace

int main(int argc, char** argv) {
  // Headless by default, also when test discovery runs the binary at build time.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the app does: WebEngine itself is only loaded by the first web page.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QTEST_SET_MAIN_SOURCE_PATH
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "shell", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "ShellQuickTest.moc"
