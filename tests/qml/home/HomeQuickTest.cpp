#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Tivolan_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AnimationPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ConnectionPlugin)

namespace {

// Hands the tests the folder that receives the review pictures.
class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // A run per language writes its pictures elsewhere (HOME_PNG_DIR in the environment).
    const QString fromEnv = qEnvironmentVariable("HOME_PNG_DIR");
    const QString directory = fromEnv.isEmpty() ? QStringLiteral(HOME_PNG_DIR) : fromEnv;
    QDir().mkpath(directory);
    engine->rootContext()->setContextProperty(QStringLiteral("pngDirectory"), directory);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Headless by default, also when test discovery runs the binary at build time.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTEST_SET_MAIN_SOURCE_PATH
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "home", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "HomeQuickTest.moc"
