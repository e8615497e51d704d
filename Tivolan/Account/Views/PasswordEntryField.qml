import QtQuick
import QtQuick.Controls
import Tivolan.Design

// A password row with a placeholder and a button that shows or hides the text.
Rectangle {
    id: field

    property alias placeholder: input.placeholderText
    property alias text: input.text
    property bool revealed: false
    // Return or Enter in the row: the form decides what that submits.
    signal accepted()

    implicitHeight: 52
    radius: 12
    color: AppColors.surfaceElevated
    border.color: input.activeFocus ? AppColors.primary : "transparent"

    TextField {
        id: input
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        echoMode: field.revealed ? TextInput.Normal : TextInput.Password
        font.pixelSize: 15
        color: AppColors.labelPrimary
        placeholderTextColor: AppColors.labelTertiary
        background: null
        leftPadding: 0
        onAccepted: field.accepted()
    }
    AbstractButton {
        id: toggle
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 28; implicitHeight: 28
        contentItem: Item {
            AccountSymbol {
                anchors.centerIn: parent
                name: field.revealed ? "eye" : "eye.slash"
                size: 18
                color: AppColors.labelSecondary
            }
        }
        onClicked: field.revealed = !field.revealed
    }
}
