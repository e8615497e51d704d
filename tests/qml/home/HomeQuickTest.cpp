#include "PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Tivolan_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AnimationPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ConnectionPlugin)

int main(int argc, char** argv) {
  // Headless by default, also when test discovery runs the binary at build time.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTEST_SET_MAIN_SOURCE_PATH
  PngDirectorySetup setup("HOME_PNG_DIR", QStringLiteral(HOME_PNG_DIR));
  return quick_test_main_with_setup(argc, argv, "home", QUICK_TEST_SOURCE_DIR, &setup);
}
