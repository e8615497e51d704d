#include "API/AppSettings.h"
#include "App/Shell/DesktopLinks.h"
#include "App/Shell/PrivacyConsent.h"
#include "App/Shell/TintedImageProvider.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "PngDirectorySetup.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Tivolan_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AnimationPlugin)

namespace {

// What the tests see of the desktop: the links it was handed.
class OpenedLinks : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList urls READ urls)

 public:
  explicit OpenedLinks(FakeDesktopUrlOpener& opener) : m_opener(opener) {}
  QStringList urls() const {
    QStringList out;
    for (const QUrl& url : m_opener.opened) out << url.toString();
    return out;
  }
  Q_INVOKABLE void clear() { m_opener.opened.clear(); }

 private:
  FakeDesktopUrlOpener& m_opener;
};

// Hands the tests a consent object on a throw-away settings file, the recorded desktop links and the
// folder of the review pictures.
class Setup : public PngDirectorySetup {
  Q_OBJECT

 public:
  Setup() : PngDirectorySetup(QStringLiteral(PNG_DIR)) {}

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    PngDirectorySetup::qmlEngineAvailable(engine);
    TintedImageProvider::install(*engine);
    m_settings = std::make_unique<AppSettings>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_consent = std::make_unique<PrivacyConsent>(*m_settings, QStringLiteral("https://tivolan.com/privacy?lang=en"),
                                                 QStringLiteral("https://tivolan.com/terms?lang=en"));
    DesktopLinks::install(&m_opener);
    m_links = std::make_unique<OpenedLinks>(m_opener);
    engine->rootContext()->setContextProperty(QStringLiteral("testConsent"), m_consent.get());
    engine->rootContext()->setContextProperty(QStringLiteral("openedLinks"), m_links.get());
    engine->rootContext()->setContextProperty(QStringLiteral("testPagesDir"),
                                              QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR)));
  }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<PrivacyConsent> m_consent;
  FakeDesktopUrlOpener m_opener;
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
