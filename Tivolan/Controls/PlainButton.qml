import QtQuick

// A button drawn entirely by its user, where the controls module is not worth loading: on the
// screens shown at start it would load before the root view's first frame, and once loaded it stays. It clicks on a left-button release inside it or on Space while
// it has focus, takes focus when pressed and by Tab, and reads as a button to assistive tools.
Item {
    id: button

    readonly property alias pressed: area.pressed
    signal clicked()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.onPressAction: button.clicked()

    Keys.onSpacePressed: (event) => event.accepted = !event.isAutoRepeat
    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
            event.accepted = true
            button.clicked()
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onPressed: button.forceActiveFocus(Qt.MouseFocusReason)
        onClicked: button.clicked()
    }
}
