// The home screen and the node picker sheet on the real connection and membership view models over
// fakes (VpnViewModelRig, reached from QML as `rig`).
#include "VpnViewModelRig.h"
#include "support/PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tivolan_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AnimationPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_NodesPlugin)

TIVOLAN_QUICK_TEST_MAIN_WITH_RIG("home", VpnViewModelRig)
