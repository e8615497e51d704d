import QtQuick
import Tivolan.Design
import Tivolan.SignIn

// The first page of the sign-in sheet: Google, Apple and e-mail, a link to registration, under a
// floating mascot, with the close button at the top.
Item {
    id: page

    required property AuthViewModel auth
    property real maxSheetHeight: 0
    // Off for still pictures.
    property bool animated: true

    implicitHeight: 76 + scroll.height

    Item {
        id: header
        width: parent.width
        height: 76
        AuthCloseButton {
            objectName: "auth.close"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            onClicked: page.auth.dismiss(true)
        }
    }

    AutoHeightScrollView {
        id: scroll
        y: 76
        width: parent.width
        maxHeight: Math.max(page.maxSheetHeight - 76, 0)

        Item {
            width: parent.width
            height: 200
            Item {
                id: mascot
                objectName: "auth.mascot"
                width: 200
                height: 200
                anchors.horizontalCenter: parent.horizontalCenter
                property real bounce: 0
                readonly property bool bouncing: bounceClock.running
                transform: Translate { y: mascot.bounce }
                Canvas {
                    // The glow: a soft orange disc fading out over the blur radius.
                    anchors.centerIn: parent
                    width: 200
                    height: 200
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const g = ctx.createRadialGradient(100, 100, 0, 100, 100, 100)
                        g.addColorStop(0, Qt.rgba(1, 0.486, 0.008, 0.2))
                        g.addColorStop(0.45, Qt.rgba(1, 0.486, 0.008, 0.12))
                        g.addColorStop(1, Qt.rgba(1, 0.486, 0.008, 0))
                        ctx.fillStyle = g
                        ctx.fillRect(0, 0, 200, 200)
                    }
                }
                Image {
                    anchors.centerIn: parent
                    width: 142
                    height: 142
                    source: "images/mascot_login.svg"
                    sourceSize.width: 284; sourceSize.height: 284
                    fillMode: Image.PreserveAspectFit
                }
                // The float: up 12 points in 0.9 s and back in 0.9 s, easing in and out, without end,
                // from where it starts. Stepped on whole pixels from the clock: the window repaints
                // only when the mascot has moved a pixel (about fourteen times a second), not at every
                // display frame as an animation of the offset would.
                Timer {
                    id: bounceClock
                    property real startedAt: 0
                    // Not in a minimised window: nobody sees it there.
                    running: page.animated && page.visible && page.Window.visibility !== Window.Minimized
                    interval: 33
                    repeat: true
                    onRunningChanged: if (running) startedAt = Date.now()
                    Component.onCompleted: startedAt = Date.now()
                    onTriggered: {
                        const phase = ((Date.now() - startedAt) % 1800) / 900
                        const t = phase <= 1 ? phase : 2 - phase
                        const eased = t < 0.5 ? 2 * t * t : 1 - Math.pow(-2 * t + 2, 2) / 2
                        mascot.bounce = -Math.round(12 * eased)
                    }
                }
            }
        }
        AuthPadded {
            padTop: 16
            padBottom: 16
            Text {
                textFormat: Text.PlainText
                width: parent.width
                height: 28
                text: qsTrId("profile.loginPromptTitle")
                color: AppColors.labelPrimary
                font.pixelSize: 22
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        AuthPadded {
            padTop: 4
            padHorizontal: 16
            Column {
                width: parent.width
                spacing: 16
                AuthSecondaryButton {
                    objectName: "auth.googleButton"
                    width: parent.width
                    title: qsTrId("auth.google")
                    iconName: "auth_google"
                    isLoading: page.auth.isGoogleLoading
                    onClicked: page.auth.startThirdPartySignIn("google")
                }
                AuthSecondaryButton {
                    objectName: "auth.appleButton"
                    width: parent.width
                    title: qsTrId("auth.apple")
                    iconName: "auth_apple"
                    isLoading: page.auth.isAppleLoading
                    onClicked: page.auth.startThirdPartySignIn("apple")
                }
                AuthSecondaryButton {
                    objectName: "auth.emailButton"
                    width: parent.width
                    title: qsTrId("auth.emailLogin")
                    iconName: "auth_email"
                    onClicked: page.auth.goTo(AuthViewModel.EmailLogin)
                }
                AuthBrowserWaitingRow {
                    width: parent.width
                    auth: page.auth
                }
            }
        }
        AuthPadded {
            padTop: 16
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
