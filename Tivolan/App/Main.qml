import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design
import Tivolan.Shell
import Tivolan.Home
import Tivolan.Account
import Tivolan.Sharing
import Tivolan.App

// The one window: 402 wide, at least 780 high. Its content layers the root view, the privacy consent
// card (until agreed) and the splash (once per process). Closing the window hides it and drops its
// content; the app keeps running, and showing it again builds the content anew.
ApplicationWindow {
    id: window

    required property SettingsViewModel settings
    required property PrivacyConsent consent
    required property int defaultHeight
    // The view models of the root view, built by the composition root.
    required property VPNViewModel vpn
    required property AuthViewModel auth
    required property ProfileViewModel profile
    required property MembershipViewModel membership
    required property InviteViewModel invite
    required property ProfileMenuViewModel menu
    required property AccountScreens accountScreens
    required property ShellScreens screens
    // Cleared by the splash; not stored, so the splash shows once per process.
    property bool showSplash: true
    // Pictures: the splash at rest, and the tab shown first (0 connect, 1 profile).
    property bool stillPicture: false
    property int initialTab: 0

    // The root view came on screen (at start and after every reopening).
    signal contentAppeared()

    width: 402
    minimumWidth: 402
    maximumWidth: 402
    minimumHeight: 780
    height: Math.max(defaultHeight, minimumHeight)
    visible: true
    color: AppColors.windowBackground
    title: settings.appDisplayName

    function reopen() {
        content.active = true
        window.show()
        window.raise()
        window.requestActivate()
    }

    onClosing: content.active = false

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: mainContent
    }

    Component {
        id: mainContent

        Item {
            ContentView {
                anchors.fill: parent
                z: 0
                settings: window.settings
                vpn: window.vpn
                auth: window.auth
                profile: window.profile
                membership: window.membership
                invite: window.invite
                menu: window.menu
                accountScreens: window.accountScreens
                screens: window.screens
                initialTab: window.initialTab
                Component.onCompleted: window.contentAppeared()
            }

            FadingLayer {
                anchors.fill: parent
                z: 50
                shown: !window.consent.hasAgreed
                duration: 300
                sourceComponent: PrivacyConsentView { consent: window.consent }
            }

            FadingLayer {
                anchors.fill: parent
                z: 100
                shown: window.showSplash
                duration: 350
                sourceComponent: SplashView {
                    language: window.settings.currentLanguage
                    still: window.stillPicture
                    onIsShowingChanged: if (!isShowing) window.showSplash = false
                }
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
}
