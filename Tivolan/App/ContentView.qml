import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design
import Tivolan.Shell
import Tivolan.Connection
import Tivolan.Nodes
import Tivolan.Home
import Tivolan.SignIn
import Tivolan.Account
import Tivolan.Sharing
import Tivolan.App

// The root view: the connection and profile tabs under a floating tab bar, and the full-window
// layers above them (node picker, sign-in sheet, no-network dialog, toasts, loading cover). It owns
// the flags that link these layers; HomeView reads and writes them through `sheets`.
Item {
    id: root

    required property SettingsViewModel settings
    required property VPNViewModel vpn
    required property var auth
    required property ProfileViewModel profile
    required property MembershipViewModel membership
    required property InviteViewModel invite
    required property ProfileMenuViewModel menu
    required property AccountScreens accountScreens
    required property var screens
    property int initialTab: 0

    // Tabs: connect 0, profile 1.
    property int selectedTab: initialTab
    property bool showNodeSheet: false
    property bool showAuthSheet: false
    property bool pendingNodeSelection: false

    readonly property int language: settings.currentLanguage
    readonly property bool isTabBarHidden: selectedTab === 1 ? profileNav.depth > 1 : homeNav.depth > 1

    Component.onCompleted: screens.rootAppeared()

    StackView {
        id: homeNav
        objectName: "homeNav"
        anchors.fill: parent
        visible: root.selectedTab === 0
        initialItem: HomeView {
            vpn: root.vpn
            auth: root.auth
            membership: root.membership
            sheets: root
            language: root.language
        }
    }
    StackView {
        id: profileNav
        objectName: "profileNav"
        anchors.fill: parent
        visible: root.selectedTab === 1
        initialItem: ProfileView {
            profile: root.profile
            menu: root.menu
            screens: root.accountScreens
            navStack: profileNav
            aboutPage: aboutPage
            languagePage: languagePage
            webPage: webPage
            onAuthSheetRequested: root.showAuthSheet = true
        }
    }

    Component {
        id: aboutPage
        AboutView {
            appDisplayName: root.settings.appDisplayName
            appVersion: root.settings.appVersion
            signedIn: root.profile.isLoggedIn
            inviteCode: root.invite.myCode
            isFetchingInviteCode: root.invite.isFetchingMyCode
            privacyURL: root.screens.legalPageURL("privacy", root.language)
            termsURL: root.screens.legalPageURL("terms", root.language)
            onDismiss: profileNav.pop()
            onFetchInviteCode: root.invite.fetchOrCreateMyCode(true)
            onInviteCodeCopied: root.screens.inviteCodeCopied()
        }
    }
    Component {
        id: languagePage
        LanguageSelectionView {
            languages: root.settings.supportedLanguages
            currentLanguage: root.settings.currentLanguage
            nameOf: (language) => root.settings.rawValue(language)
            onLanguagePicked: (language) => root.settings.currentLanguage = language
            onDismiss: profileNav.pop()
        }
    }
    Component {
        id: webPage
        InAppWebView {
            property string source
            url: source
            showsHeader: true
            onBack: profileNav.pop()
            onClose: profileNav.pop()
        }
    }

    TabBarView {
        id: tabBar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Slides down out of the window while a pushed page hides it; at rest from the first frame.
        transform: Translate {
            y: root.isTabBarHidden ? tabBar.height : 0
            Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        }
        opacity: root.isTabBarHidden ? 0 : 1
        visible: opacity > 0
        selectedTab: root.selectedTab
        onTabPicked: (tab) => root.selectedTab = tab
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }

    // Node picker, above the tab bar.
    Loader {
        anchors.fill: parent
        z: 10
        active: root.showNodeSheet
        sourceComponent: NodeSelectionSheet {
            vpn: root.vpn
            auth: root.auth
            localeIdentifier: ["zh-Hans", "zh-Hant", "en"][root.language]
            onDismissRequested: root.showNodeSheet = false
            onConnectRequested: {
                if (!root.auth.isLoggedIn)
                    root.showAuthSheet = true
                else
                    root.vpn.toggleConnection()
            }
        }
    }

    // Sign-in sheet.
    Loader {
        anchors.fill: parent
        z: 100
        active: root.showAuthSheet
        sourceComponent: AuthSheetView {
            auth: root.auth
            onDismissRequested: {
                root.showAuthSheet = false
                // A node picker asked for while signed out is forgotten when the user gives up.
                if (!root.auth.isLoggedIn)
                    root.pendingNodeSelection = false
            }
            onLinkActivated: (url) => DesktopLinks.open(url)
        }
    }

    // The no-network dialog shows itself while the view model's showNoNetworkDialog is true.
    NoNetworkDialog {
        anchors.fill: parent
        z: 200
        viewModel: root.vpn
    }

    ToastOverlay {
        objectName: "networkToast"
        anchors.fill: parent
        z: 300
        alignTop: true
        message: root.vpn.networkToast
    }
    ToastOverlay {
        objectName: "authToast"
        anchors.fill: parent
        z: 310
        alignTop: true
        message: root.auth.toast
    }
    ProfileToastOverlay {
        objectName: "profileToast"
        anchors.fill: parent
        z: 311
        toast: root.profile.hasToast ? root.profile.toast : -1
    }

    LoadingCover {
        z: 405
        shown: root.auth.isEnteringHome
    }
}
