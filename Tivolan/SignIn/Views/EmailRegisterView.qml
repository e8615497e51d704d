import QtQuick
import Tivolan.Design
import Tivolan.SignIn

// The registration page: e-mail, code and an optional invitation code scroll above a pinned block
// with the register button, the terms, Google and Apple, and the link to the login page.
Item {
    id: page

    required property AuthViewModel auth
    property real maxSheetHeight: 0
    property string termsURL
    property string privacyURL
    signal linkActivated(string url)

    // Until the block has been measured it is assumed this tall.
    readonly property real bottomBlockHeight: bottomBlock.implicitHeight > 0 ? bottomBlock.implicitHeight : 364

    implicitHeight: 76 + scroll.height + bottomBlock.implicitHeight

    function clearFocus() { page.forceActiveFocus() }

    Component.onCompleted: page.auth.prefillInvitationCode()

    MouseArea {
        anchors.fill: parent
        onClicked: page.clearFocus()
    }

    AuthHeaderBar {
        width: parent.width
        title: qsTrId("auth.registerTitle")
        onBack: page.auth.goTo(AuthViewModel.Entry)
    }

    AutoHeightScrollView {
        id: scroll
        y: 76
        width: parent.width
        maxHeight: Math.max(0, page.maxSheetHeight - 76 - page.bottomBlockHeight)

        AuthPadded {
            padTop: 4
            padHorizontal: 16
            Column {
                width: parent.width
                spacing: 16
                AuthTextField {
                    objectName: "auth.registerEmail"
                    onSubmitted: registerButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.emailPlaceholder")
                    text: page.auth.registerEmail
                    onEdited: (value) => page.auth.registerEmail = value
                }
                AuthCodeField {
                    objectName: "auth.registerCode"
                    onSubmitted: registerButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.codePlaceholder")
                    text: page.auth.registerCode
                    countdown: page.auth.codeCountdown
                    isSending: page.auth.isCodeSending
                    onEdited: (value) => page.auth.registerCode = value
                    onSend: page.auth.sendVerificationCode(page.auth.registerEmail)
                }
                AuthTextField {
                    objectName: "auth.registerInvitation"
                    onSubmitted: registerButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.inviteCodePlaceholder")
                    text: page.auth.registerInvitationCode
                    onEdited: (value) => page.auth.registerInvitationCode = value
                }
            }
        }
    }

    Column {
        id: bottomBlock
        objectName: "auth.registerBottomBlock"
        y: 76 + scroll.height
        width: parent.width

        AuthPadded {
            padTop: 24
            padHorizontal: 16
            AuthPrimaryButton {
                id: registerButton
                objectName: "auth.registerButton"
                width: parent.width
                title: qsTrId("auth.registerButton")
                isLoading: page.auth.isLoading
                enabled: !page.auth.isGoogleLoading && !page.auth.isAppleLoading
                onClicked: {
                    page.clearFocus()
                    page.auth.registerAccount()
                }
            }
        }
        AuthPadded {
            padTop: 24
            AuthTermsRow {
                width: parent.width
                isAgreed: page.auth.agreedToTerms
                termsURL: page.termsURL
                privacyURL: page.privacyURL
                onToggled: page.auth.agreedToTerms = !page.auth.agreedToTerms
                onLinkActivated: (url) => page.linkActivated(url)
            }
        }
        AuthPadded {
            padTop: 24
            padHorizontal: 16
            Column {
                width: parent.width
                spacing: 12
                AuthDividerRow { width: parent.width }
                AuthProviderButtons {
                    width: parent.width
                    auth: page.auth
                    emailBusy: page.auth.isLoading
                }
            }
        }
        AuthPadded {
            padTop: 24
            padBottom: 56
            AuthAccountLink {
                objectName: "auth.loginLink"
                width: parent.width
                question: qsTrId("auth.haveAccount")
                action: qsTrId("auth.loginNow")
                onClicked: page.auth.goTo(AuthViewModel.EmailLogin)
            }
        }
    }
}
