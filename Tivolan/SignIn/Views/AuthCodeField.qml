import QtQuick
import Tivolan.Design

// The one-time code field with its send-code button, disabled while a countdown runs or a
// request is in flight.
AuthFieldBox {
    id: field

    property int countdown: 0
    property bool isSending: false
    signal send()

    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText

    Text {
        id: sendButton
        objectName: "auth.sendCode"
        textFormat: Text.PlainText
        readonly property bool enabledState: field.countdown <= 0 && !field.isSending
        height: 28
        verticalAlignment: Text.AlignVCenter
        text: AuthCodeButtonTitle.text(field.countdown, field.isSending)
        color: field.countdown < 1 ? AppColors.primary : AppColors.labelSecondary
        font.pixelSize: 15
        font.weight: Font.Medium
        Accessible.role: Accessible.Button
        Accessible.name: text
        MouseArea {
            anchors.fill: parent
            enabled: sendButton.enabledState
            cursorShape: Qt.PointingHandCursor
            onClicked: field.send()
        }
    }
}
