import QtQuick
import Tivolan.Design
import Tivolan.SignIn

// The e-mail login page: password or one-time code on a two-tab switch, the links to password
// reset and registration, and Google and Apple below.
Item {
    id: page

    required property AuthViewModel auth
    property real maxSheetHeight: 0
    property string termsURL
    property string privacyURL
    signal linkActivated(string url)

    implicitHeight: 76 + scroll.height

    function clearFocus() { page.forceActiveFocus() }

    Connections {
        target: page.auth
        function onLoginModeChanged() { page.clearFocus() }
    }

    MouseArea {
        // A click that no control takes removes the keyboard focus.
        anchors.fill: parent
        onClicked: page.clearFocus()
    }

    AuthHeaderBar {
        width: parent.width
        title: qsTrId("auth.loginTitle")
        onBack: page.auth.goTo(AuthViewModel.Entry)
    }

    AutoHeightScrollView {
        id: scroll
        y: 76
        width: parent.width
        maxHeight: Math.max(0, page.maxSheetHeight - 76)

        AuthPadded {
            padTop: 4
            padHorizontal: 16
            AuthTab {
                objectName: "auth.modeSwitch"
                width: parent.width
                selection: page.auth.loginMode
                onSelected: (mode) => page.auth.loginMode = mode
            }
        }
        AuthPadded {
            padTop: 24
            padHorizontal: 16
            Item {
            // The form of the current mode decides the height; the other fades out over it.
            width: parent.width
            height: page.auth.loginMode === AuthViewModel.Code ? codeForm.implicitHeight : passwordForm.implicitHeight
            Column {
                id: passwordForm
                objectName: "auth.passwordForm"
                width: parent.width
                spacing: 16
                visible: opacity > 0
                opacity: page.auth.loginMode === AuthViewModel.Code ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 200 } }
                AuthTextField {
                    objectName: "auth.loginEmail"
                    onSubmitted: loginButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.emailPlaceholder")
                    text: page.auth.loginEmail
                    onEdited: (value) => page.auth.loginEmail = value
                }
                AuthPasswordField {
                    objectName: "auth.loginPassword"
                    onSubmitted: loginButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.passwordPlaceholder")
                    text: page.auth.loginPassword
                    isVisible: page.auth.isPasswordVisible
                    onEdited: (value) => page.auth.loginPassword = value
                    onToggleVisibility: page.auth.isPasswordVisible = !page.auth.isPasswordVisible
                }
                AuthPadded {
                    padTop: 4
                    AuthLinkButton {
                        objectName: "auth.forgotLink"
                        anchors.right: parent.right
                        title: qsTrId("auth.forgotPassword")
                        onClicked: page.auth.goTo(AuthViewModel.ForgotPassword)
                    }
                }
            }
            Column {
                id: codeForm
                objectName: "auth.codeForm"
                width: parent.width
                spacing: 16
                visible: opacity > 0
                opacity: page.auth.loginMode === AuthViewModel.Code ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                AuthTextField {
                    objectName: "auth.loginEmailCode"
                    onSubmitted: loginButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.emailPlaceholder")
                    text: page.auth.loginEmail
                    onEdited: (value) => page.auth.loginEmail = value
                }
                AuthCodeField {
                    objectName: "auth.loginCode"
                    onSubmitted: loginButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.codePlaceholder")
                    text: page.auth.loginCode
                    countdown: page.auth.codeCountdown
                    isSending: page.auth.isCodeSending
                    onEdited: (value) => page.auth.loginCode = value
                    onSend: page.auth.sendLoginCode(page.auth.loginEmail)
                }
            }
            }
        }
        AuthPadded {
            padTop: 24
            padHorizontal: 16
            AuthPrimaryButton {
                id: loginButton
                objectName: "auth.loginButton"
                width: parent.width
                title: qsTrId("auth.loginButton")
                isLoading: page.auth.isLoading
                enabled: !page.auth.isGoogleLoading && !page.auth.isAppleLoading
                onClicked: {
                    page.clearFocus()
                    page.auth.loginWithEmail()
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
                objectName: "auth.registerLink"
                width: parent.width
                question: qsTrId("auth.noAccount")
                action: qsTrId("auth.registerNow")
                onClicked: page.auth.goTo(AuthViewModel.EmailRegister)
            }
        }
    }
}
