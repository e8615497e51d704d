// The sign-in sheet on the real sign-in view model over fakes (AuthViewModelRig, reached from QML
// as `rig`).
#include "AuthViewModelRig.h"
#include "support/PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tivolan_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ControlsPlugin)

TIVOLAN_QUICK_TEST_MAIN_WITH_RIG("signin_sheet", AuthViewModelRig)
