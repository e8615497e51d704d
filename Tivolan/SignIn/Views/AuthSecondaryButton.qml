import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design

// The capsule button with an icon (Google, Apple, e-mail). Busy: a spinner in the icon's place.
Item {
    id: button

    property string title
    property string iconName
    property bool isLoading: false
    signal clicked()

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 32
    opacity: enabled || isLoading ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (mouse.enabled) button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppColors.surfaceElevated
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            visible: button.isLoading || icon.status === Image.Ready
            BusyIndicator {
                objectName: "auth.buttonSpinner"
                anchors.centerIn: parent
                visible: button.isLoading
                running: visible
                width: 24
                height: 24
                scale: 0.8
                palette.dark: AppColors.labelPrimary
            }
            Image {
                id: icon
                anchors.fill: parent
                visible: !button.isLoading
                source: button.iconName ? "images/" + button.iconName + ".svg" : ""
                sourceSize.width: 40; sourceSize.height: 40
                fillMode: Image.PreserveAspectFit
            }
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
