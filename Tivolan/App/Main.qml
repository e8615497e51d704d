import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design
import Tivolan.App

// The one window: 402 wide, at least 780 high. Closing it hides it and drops its content; the app
// keeps running, and showing it again builds the content anew.
ApplicationWindow {
    id: window

    required property SettingsViewModel settings
    required property int defaultHeight

    width: 402
    minimumWidth: 402
    maximumWidth: 402
    minimumHeight: 780
    height: Math.max(defaultHeight, minimumHeight)
    visible: true
    color: AppColors.windowBackground
    title: settings.appDisplayName

    function reopen() {
        content.active = true
        window.show()
        window.raise()
        window.requestActivate()
    }

    onClosing: content.active = false

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: PlaceholderView {
            settings: window.settings
        }
    }

    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
}
