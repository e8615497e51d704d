import QtQuick
import Tivolan.Design

// The look every sign-in field shares: a 54-point rounded box whose border turns to the brand
// colour while its entry has the keyboard focus, an entry with its own placeholder, and an
// optional trailing control.
Item {
    id: box

    property string placeholder
    property alias text: entry.text
    property alias echoMode: entry.echoMode
    property alias inputMethodHints: entry.inputMethodHints
    readonly property bool isFocused: entry.activeFocus
    default property alias trailing: trailingRow.data
    signal edited(string text)
    // Return in the entry: the page submits its form.
    signal submitted()

    function focusEntry() { entry.forceActiveFocus() }

    implicitHeight: 54

    Rectangle {
        objectName: "auth.fieldBorder"
        anchors.fill: parent
        radius: 14
        color: AppColors.surfaceElevated
        border.width: 1
        border.color: box.isFocused ? AuthFieldStrokeStyle.focused : AuthFieldStrokeStyle.idle
    }
    TextInput {
        id: entry
        anchors.left: parent.left
        anchors.right: trailingRow.left
        anchors.leftMargin: 16
        anchors.rightMargin: trailingRow.width > 0 ? 16 : 0
        anchors.verticalCenter: parent.verticalCenter
        color: AppColors.labelPrimary
        selectionColor: AppColors.primary
        font.pixelSize: 15
        clip: true
        selectByMouse: true
        // Tab and Shift+Tab go through a form's fields in the order the page declares them.
        activeFocusOnTab: true
        onTextEdited: box.edited(text)
        Keys.onReturnPressed: (event) => { event.accepted = true; box.submitted() }
        Keys.onEnterPressed: (event) => { event.accepted = true; box.submitted() }

        Text {
            objectName: "auth.placeholder"
            textFormat: Text.PlainText
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            text: box.placeholder
            color: AppColors.labelSecondary
            font.pixelSize: 15
            elide: Text.ElideRight
            opacity: entry.text.length === 0 ? 1 : 0
        }
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
    }
}
