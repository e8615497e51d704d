#include "support/PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tivolan_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AnimationPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ConnectionPlugin)

TIVOLAN_QUICK_TEST_MAIN("home")
