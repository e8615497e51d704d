// The account screens' forms driven with the keyboard, on their real models over fakes
// (AccountFormsRig, reached from QML as `rig`).
#include "AccountFormsRig.h"
#include "support/PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tivolan_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

TIVOLAN_QUICK_TEST_MAIN_WITH_RIG("account_forms", AccountFormsRig)
