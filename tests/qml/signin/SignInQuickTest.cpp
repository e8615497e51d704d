#include "PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Tivolan_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

int main(int argc, char** argv) {
  // Headless by default, also when test discovery runs the binary at build time.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTEST_SET_MAIN_SOURCE_PATH
  PngDirectorySetup setup("SIGNIN_PNG_DIR", QStringLiteral(SIGNIN_PNG_DIR));
  return quick_test_main_with_setup(argc, argv, "signin_sheet", QUICK_TEST_SOURCE_DIR, &setup);
}
