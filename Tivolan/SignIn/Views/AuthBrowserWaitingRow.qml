import QtQuick
import Tivolan.Design
import Tivolan.SignIn

// Shown while a Google or Apple sign-in waits for the browser: the person may give up here.
Item {
    id: row

    required property AuthViewModel auth
    readonly property bool waiting: auth.isGoogleLoading || auth.isAppleLoading

    objectName: "auth.browserWaiting"
    visible: waiting
    implicitHeight: waiting ? line.implicitHeight : 0

    Row {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Text {
            textFormat: Text.PlainText
            text: qsTrId("auth.waitingBrowser")
            color: AppColors.labelSecondary
            font.pixelSize: 13
            anchors.verticalCenter: parent.verticalCenter
        }
        AuthLinkButton {
            objectName: "auth.cancelWaiting"
            title: qsTrId("auth.cancelWaiting")
            font.pixelSize: 13
            anchors.verticalCenter: parent.verticalCenter
            onClicked: row.auth.cancelThirdPartyWaiting()
        }
    }
}
