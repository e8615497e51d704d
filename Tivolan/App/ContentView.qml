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
// layers above them (node picker, poster picker, sign-in and account sheets, no-network dialog,
// toasts, usage report, loading covers). It owns the flags that link these layers; HomeView reads
// and writes them through `sheets`.
Item {
    id: root

    required property SettingsViewModel settings
    required property VPNViewModel vpn
    required property AuthViewModel auth
    required property ProfileViewModel profile
    required property MembershipViewModel membership
    required property InviteViewModel invite
    required property ProfileMenuViewModel menu
    required property AccountScreens accountScreens
    required property ShellScreens screens
    property int initialTab: 0

    // Tabs: connect 0, profile 1.
    property int selectedTab: initialTab
    property bool showNodeSheet: false
    property bool showAuthSheet: false
    property bool pendingNodeSelection: false

    readonly property int language: settings.currentLanguage
    readonly property bool isTabBarHidden: selectedTab === 1 ? profileNav.depth > 1 : homeNav.depth > 1

    Component.onCompleted: {
        screens.rootAppeared()
        posterPickerLayer.follow()
        reportLayer.follow()
    }

    // Closing drops the picker (and this handler's own delegate): the once-only retry is reset first.
    function closePosterPicker() {
        screens.sharePosterPickerClosed()
        menu.sharePosterCode = ""
    }

    Connections {
        target: root.screens
        function onSignInRequested() { root.showAuthSheet = true }
    }
    Connections {
        target: root.auth
        function onIsEnteringHomeChanged() {
            if (!root.auth.isEnteringHome)
                root.screens.enteringHomeEnded()
        }
    }
    Connections {
        target: root.vpn
        function onShareReportChanged() { reportLayer.follow() }
    }

    StackView {
        id: homeNav
        objectName: "homeNav"
        anchors.fill: parent
        // The tabs cross-fade; only the shown one takes input.
        enabled: root.selectedTab === 0
        opacity: enabled ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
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
        // The tabs cross-fade; only the shown one takes input.
        enabled: root.selectedTab === 1
        opacity: enabled ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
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
    SlidingLayer {
        objectName: "nodeSheetLayer"
        anchors.fill: parent
        z: 10
        shown: root.showNodeSheet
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

    // Invite-poster picker for the code the profile page's share item fetched. A renewed code
    // (the service refused the first) builds a new picker for it. The list holds the picker's view
    // model for as long as it is shown.
    Item {
        id: posterPickerLayer
        objectName: "posterPickerLayer"
        anchors.fill: parent
        z: 85
        visible: posterPickers.count > 0
        property var viewModels: []

        function follow() {
            const code = root.menu.sharePosterCode
            viewModels = code !== "" ? [root.screens.makeSharePosterPicker(code)] : []
        }
        Connections {
            target: root.menu
            function onSharePosterCodeChanged() { posterPickerLayer.follow() }
        }
        Repeater {
            id: posterPickers
            model: posterPickerLayer.viewModels
            delegate: SharePosterPicker {
                required property var modelData
                width: posterPickerLayer.width
                height: posterPickerLayer.height
                viewModel: modelData
                onCloseRequested: root.closePosterPicker()
            }
        }
    }
    LoadingCover {
        objectName: "posterLoadingCover"
        z: 86
        shown: root.menu.isPreparingSharePoster || (root.menu.sharePosterCode !== "" && root.invite.isFetchingMyCode)
    }

    // Sign-in sheet: it rises by itself when it comes, and fades when it goes.
    FadingLayer {
        objectName: "authSheetLayer"
        anchors.fill: parent
        z: 100
        shown: root.showAuthSheet
        duration: 300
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

    // Account card of the profile page: log out and account deletion.
    SlidingLayer {
        objectName: "accountEditLayer"
        anchors.fill: parent
        z: 150
        shown: root.profile.showAccountEdit
        sourceComponent: AccountEditSheet {
            profile: root.profile
            onDismissRequested: root.profile.showAccountEdit = false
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
    // Same index as the sign-in toast, drawn after it: the profile toast lies above.
    ProfileToastOverlay {
        objectName: "profileToast"
        anchors.fill: parent
        z: 310
        toast: root.profile.hasToast ? root.profile.toast : -1
    }

    // Usage report after a long session. Its view model is made when the report arrives and kept
    // until the layer has faded out.
    FadingLayer {
        id: reportLayer
        objectName: "shareReportLayer"
        anchors.fill: parent
        z: 320
        duration: 250
        shown: false
        property var reportViewModel: null

        function follow() {
            const report = root.vpn.shareReport
            if (report !== undefined && report !== null) {
                reportViewModel = root.screens.makeShareReport(report)
                shown = reportViewModel !== null
            } else {
                shown = false
            }
        }
        onActiveChanged: if (!active) reportViewModel = null
        sourceComponent: ShareReportView {
            viewModel: reportLayer.reportViewModel
            onDismissRequested: root.vpn.shareReport = undefined
        }
    }

    LoadingCover {
        objectName: "enteringHomeCover"
        z: 405
        shown: root.auth.isEnteringHome
    }
    LoadingCover {
        objectName: "ticketLoadingCover"
        z: 406
        shown: root.screens.ticket.isLoading
    }
    LoadingCover {
        objectName: "reportLoadingCover"
        z: 407
        shown: root.vpn.isPreparingShareReport
    }
}
