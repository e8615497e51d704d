import QtQuick
import QtQuick.Controls
import Tivolan.Design

// A password row with a placeholder and a button that shows or hides the text. The row is a focus
// scope around its entry, so the form hands it the keyboard focus as a whole (Tab, a first field).
FocusScope {
    id: field

    property alias placeholder: input.placeholderText
    property alias text: input.text
    property bool revealed: false
    // Where Tab and Shift+Tab go from here: the form's other fields. The eye button is no stop on
    // the way; it is for the mouse, and keeps the focus in the entry when clicked.
    property Item nextField: null
    property Item previousField: null
    // Return or Enter in the row: the form decides what that submits.
    signal accepted()

    implicitHeight: 52

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: AppColors.surfaceElevated
        border.color: input.activeFocus ? AppColors.primary : "transparent"
    }
    TextField {
        id: input
        focus: true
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
        KeyNavigation.tab: field.nextField
        KeyNavigation.backtab: field.previousField
        onAccepted: field.accepted()
    }
    AbstractButton {
        id: toggle
        objectName: "password_visibility"
        focusPolicy: Qt.NoFocus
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
