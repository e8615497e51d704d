import QtQuick
import Tivolan.SignIn

// Google and Apple, each busy while its own sign-in runs and disabled while an e-mail request runs.
Column {
    id: buttons

    required property AuthViewModel auth
    property bool emailBusy: false

    spacing: 12

    AuthSecondaryButton {
        objectName: "auth.googleButton"
        width: parent.width
        title: qsTrId("auth.google")
        iconName: "auth_google"
        isLoading: buttons.auth.isGoogleLoading
        enabled: !buttons.emailBusy
        onClicked: buttons.auth.startThirdPartySignIn("google")
    }
    AuthSecondaryButton {
        objectName: "auth.appleButton"
        width: parent.width
        title: qsTrId("auth.apple")
        iconName: "auth_apple"
        isLoading: buttons.auth.isAppleLoading
        enabled: !buttons.emailBusy
        onClicked: buttons.auth.startThirdPartySignIn("apple")
    }
    AuthBrowserWaitingRow {
        width: parent.width
        auth: buttons.auth
    }
}
