/*
 * Starts the node_sheet QML tests with two static plugins imported.
 */
#include "support/PngDirectorySetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tivolan_NodesPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

TIVOLAN_QUICK_TEST_MAIN("node_sheet")
