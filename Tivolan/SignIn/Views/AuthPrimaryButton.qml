import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design

// The filled capsule button of the sign-in pages. Busy: a spinner beside the title, clicks ignored.
Item {
    id: button

    property string title
    property bool isLoading: false
    signal clicked()
    // Return in the form: a click, when a click would be taken.
    function press() { if (mouse.enabled) button.clicked() }

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 32
    opacity: enabled || isLoading ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (mouse.enabled) button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppColors.primary
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        BusyIndicator {
            objectName: "auth.buttonSpinner"
            visible: button.isLoading
            running: visible
            width: 24
            height: 24
            scale: 0.8
            anchors.verticalCenter: parent.verticalCenter
            palette.dark: AppColors.labelPrimary
        }
        Text {
            textFormat: Text.PlainText
            text: button.title
            color: AppColors.labelPrimary
            font.pixelSize: 15
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: button.enabled && !button.isLoading
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
