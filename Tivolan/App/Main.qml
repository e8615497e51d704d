import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design
import Tivolan.App

ApplicationWindow {
    id: window

    required property SettingsViewModel settings

    width: 400
    height: 720
    minimumWidth: 360
    minimumHeight: 600
    visible: true
    color: AppColors.windowBackground
    title: settings.appDisplayName

    PlaceholderView {
        anchors.fill: parent
        settings: window.settings
    }
}
