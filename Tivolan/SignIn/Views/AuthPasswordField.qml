import QtQuick
import Tivolan.Design

// A password field, masked unless `isVisible`; the eye button asks the owner to flip it.
AuthFieldBox {
    id: field

    property bool isVisible: false
    property bool showToggle: true
    signal toggleVisibility()

    echoMode: isVisible ? TextInput.Normal : TextInput.Password
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | (isVisible ? 0 : Qt.ImhSensitiveData)

    Item {
        objectName: "auth.passwordVisibility"
        visible: field.showToggle
        width: visible ? 20 : 0
        height: 20
        Accessible.role: Accessible.Button
        Accessible.name: "auth.passwordVisibility"
        Image {
            anchors.fill: parent
            source: field.isVisible ? "images/icon_eye_on.svg" : "images/icon_eye_off.svg"
            sourceSize.width: 40; sourceSize.height: 40
            fillMode: Image.PreserveAspectFit
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            cursorShape: Qt.PointingHandCursor
            onClicked: field.toggleVisibility()
        }
    }
}
