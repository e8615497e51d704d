import QtQuick
import Tivolan.Design
import Tivolan.SignIn

// The password-reset page: e-mail, reset code, the new password twice, and the reset button.
Item {
    id: page

    required property AuthViewModel auth
    property real maxSheetHeight: 0

    implicitHeight: 76 + scroll.height

    function clearFocus() { page.forceActiveFocus() }

    MouseArea {
        anchors.fill: parent
        onClicked: page.clearFocus()
    }

    AuthHeaderBar {
        width: parent.width
        title: qsTrId("auth.forgotTitle")
        onBack: page.auth.goTo(AuthViewModel.EmailLogin)
    }

    AutoHeightScrollView {
        id: scroll
        y: 76
        width: parent.width
        maxHeight: Math.max(0, page.maxSheetHeight - 76)

        AuthPadded {
            padTop: 4
            padHorizontal: 16
            Column {
                width: parent.width
                AuthTextField {
                    objectName: "auth.forgotEmail"
                    onSubmitted: resetButton.press()
                    width: parent.width
                    placeholder: qsTrId("auth.emailPlaceholder")
                    text: page.auth.forgotEmail
                    onEdited: (value) => page.auth.forgotEmail = value
                }
                AuthPadded {
                    padTop: 16
                    AuthCodeField {
                        objectName: "auth.forgotCode"
                        onSubmitted: resetButton.press()
                        width: parent.width
                        placeholder: qsTrId("auth.codePlaceholder")
                        text: page.auth.forgotCode
                        countdown: page.auth.codeCountdown
                        isSending: page.auth.isCodeSending
                        onEdited: (value) => page.auth.forgotCode = value
                        onSend: page.auth.forgotPassword()
                    }
                }
                AuthPadded {
                    padTop: 16
                    AuthPasswordField {
                        objectName: "auth.newPassword"
                        onSubmitted: resetButton.press()
                        width: parent.width
                        placeholder: qsTrId("auth.newPasswordPlaceholder")
                        text: page.auth.forgotNewPassword
                        isVisible: page.auth.isNewPasswordVisible
                        onEdited: (value) => page.auth.forgotNewPassword = value
                        onToggleVisibility: page.auth.isNewPasswordVisible = !page.auth.isNewPasswordVisible
                    }
                }
                AuthPadded {
                    padTop: 8
                    Text {
                        textFormat: Text.PlainText
                        x: 16
                        width: parent.width - 16
                        text: qsTrId("pwd.hint")
                        color: Qt.rgba(0.525, 0.525, 0.525, 1)
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                    }
                }
                AuthPadded {
                    padTop: 16
                    AuthPasswordField {
                        objectName: "auth.confirmPassword"
                        onSubmitted: resetButton.press()
                        width: parent.width
                        placeholder: qsTrId("auth.confirmPasswordPlaceholder")
                        text: page.auth.forgotConfirmPassword
                        isVisible: page.auth.isConfirmPasswordVisible
                        onEdited: (value) => page.auth.forgotConfirmPassword = value
                        onToggleVisibility: page.auth.isConfirmPasswordVisible = !page.auth.isConfirmPasswordVisible
                    }
                }
            }
        }
        AuthPadded {
            padTop: 27
            padBottom: 32 + 24
            padHorizontal: 16
            AuthPrimaryButton {
                id: resetButton
                objectName: "auth.resetButton"
                width: parent.width
                title: qsTrId("auth.resetButton")
                isLoading: page.auth.isLoading
                onClicked: {
                    page.clearFocus()
                    page.auth.confirmResetPassword()
                }
            }
        }
    }
}
