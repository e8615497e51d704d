#pragma once

// The app's QML modules, linked statically: include once in each program that loads the window or
// its root view (the app, its QML tests).
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AnimationPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_NodesPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_SharingPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_AppPlugin)
