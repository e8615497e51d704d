import QtQuick
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Shell
import Tivolan.Connection
import Tivolan.Home
import Tivolan.Nodes
import Tivolan.Account
import Tivolan.Sharing
import Tivolan.SignIn
import Tivolan.App

// The root view: the connection and profile tabs under a floating tab bar, and the full-window
// layers above them (node picker, poster picker, sign-in and account sheets, no-network dialog,
// toasts, usage report, loading covers). It owns the flags that link these layers; HomeView reads
// and writes them through `sheets`. The profile tab and the layers load their views by URL when
// first shown: a type named here would load its modules (dialogs, shapes, controls) with this file,
// behind the splash at start.
Item {
    id: root
    objectName: "rootView"

    required property SettingsViewModel settings
    required property VPNViewModel vpn
    required property NodeListViewModel nodes
    required property NetworkNoticeViewModel network
    required property AuthViewModel auth
    required property ToastChannel toasts
    required property ProfileViewModel profile
    required property MembershipViewModel membership
    required property InviteViewModel invite
    required property ProfileMenuViewModel menu
    required property AccountScreens accountScreens
    required property ShellScreens screens
    property int initialTab: 0
    // Opaque areas that the window lays over this view (splash, consent card), in window coordinates.
    property var coverRects: []

    // Tabs: connect 0, profile 1.
    property int selectedTab: initialTab
    // The sheets the home screen asks for, kept in the flags object it is handed.
    property alias showNodeSheet: sheetFlags.showNodeSheet
    property alias showAuthSheet: sheetFlags.showAuthSheet
    property alias pendingNodeSelection: sheetFlags.pendingNodeSelection
    SheetFlags { id: sheetFlags }

    readonly property int language: settings.currentLanguage
    readonly property string localeIdentifier: settings.currentLanguageTag
    // What hides the home tab: the window's covers, and a sheet once it is in place: its panel and
    // the dark backdrop over the rest of the window leave at most a dimmed corner of the tab in
    // sight. Its mascot rests while it lies wholly beneath one of them; the window repaints the
    // mascot's square at every frame, under the backdrop too.
    readonly property var homeCoverRects: {
        const rects = coverRects.slice()
        const inPlace = (layer, done) => done && layer.item && layer.item.opaqueRects !== undefined
        if (inPlace(nodeSheetLayer, nodeSheetLayer.progress === 1) || inPlace(authSheetLayer, authSheetLayer.opacity === 1))
            rects.push(Qt.rect(0, 0, width, height))
        return rects
    }
    readonly property bool isTabBarHidden: selectedTab === 1 ? profileNav.depth > 1 : homeNav.depth > 1

    onSelectedTabChanged: if (selectedTab === 1) buildProfileTab()

    Component.onCompleted: {
        if (selectedTab === 1)
            buildProfileTab()
        posterPickerLayer.follow()
        reportLayer.follow()
    }

    function buildProfileTab() {
        if (profileNav.depth === 0)
            profileNav.push(Qt.resolvedUrl("ProfileTab.qml"), { "rootView": root, "navStack": profileNav },
                            NavigationStack.Immediate)
    }

    // Closing drops the picker (and this handler's own delegate): the once-only retry is reset first.
    function closePosterPicker() {
        screens.sharePosterPickerClosed()
        menu.sharePosterCode = ""
    }

    // Escape closes what lies on top, the way its own close control would: the highest layer shown,
    // else what the shown tab's top page has open, else that page itself, else the home screen's
    // error card. True when something closed.
    // What a layer has open over itself (a save dialog) closes first; true when it did.
    function closeWithin(layer) {
        return !!layer && typeof layer.closeTopmost === "function" && layer.closeTopmost()
    }
    function closeTopmost() {
        const nav = selectedTab === 1 ? profileNav : homeNav
        const page = nav.currentItem
        const steps = [
            [reportLayer.shown, () => root.closeWithin(reportLayer.item) || (root.vpn.shareReport = undefined)],
            [root.network.showNoNetworkDialog, () => root.network.showNoNetworkDialog = false],
            [root.profile.showAccountEdit, () => root.profile.showAccountEdit = false],
            [root.showAuthSheet, () => root.auth.dismiss(true)],
            [posterPickers.count > 0,
             () => root.closeWithin(posterPickers.itemAt(posterPickers.count - 1).item) || root.closePosterPicker()],
            [root.showNodeSheet, () => root.showNodeSheet = false],
            [!!page && typeof page.closeTopmost === "function" && nav.depth > 1, () => page.closeTopmost() || nav.pop()],
            [nav.depth > 1, () => nav.pop()],
            [selectedTab === 0 && root.vpn.hasConnectionError, () => root.vpn.dismissConnectionError()],
        ]
        for (const [open, close] of steps) {
            if (open) {
                close()
                return true
            }
        }
        return false
    }
    Shortcut {
        sequences: ["Escape"]
        context: Qt.WindowShortcut
        onActivated: root.closeTopmost()
    }

    Connections {
        target: root.screens
        function onSignInRequested() { root.showAuthSheet = true }
    }
    Connections {
        target: root.vpn
        function onShareReportChanged() { reportLayer.follow() }
    }

    NavigationStack {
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
            network: root.network
            membershipKind: root.membership.state
            timerLabelText: root.membership.timerLabelText
            memberExpiryText: root.membership.memberExpiryText
            loggedIn: root.auth.isLoggedIn
            sheets: sheetFlags
            language: root.language
            coverRects: root.homeCoverRects
        }
    }
    NavigationStack {
        id: profileNav
        objectName: "profileNav"
        anchors.fill: parent
        // The tabs cross-fade; only the shown one takes input.
        enabled: root.selectedTab === 1
        opacity: enabled ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        // Its first page comes when the tab is first shown.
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
        id: nodeSheetLayer
        objectName: "nodeSheetLayer"
        anchors.fill: parent
        z: 10
        shown: root.showNodeSheet
        Component.onCompleted: setSource("../Nodes/NodeSelectionSheet.qml", {
            "nodes": root.nodes, "localeIdentifier": Qt.binding(() => root.localeIdentifier)
        })
        Connections {
            target: nodeSheetLayer.item
            function onDismissRequested() { root.showNodeSheet = false }
        }
    }

    // Invite-poster picker for the code the profile page's share item fetched. A renewed code
    // (the service refused the first) builds a new picker for it. The layer holds the picker's view
    // model for as long as it is shown.
    Item {
        id: posterPickerLayer
        objectName: "posterPickerLayer"
        anchors.fill: parent
        z: 85
        visible: posterPickers.count > 0
        property SharePosterPickerViewModel viewModel: null

        function follow() {
            const code = root.menu.sharePosterCode
            viewModel = code !== "" ? root.screens.makeSharePosterPicker(code) : null
        }
        Connections {
            target: root.menu
            function onSharePosterCodeChanged() { posterPickerLayer.follow() }
        }
        Repeater {
            id: posterPickers
            // A picker per view model: a new one replaces the picker shown.
            model: posterPickerLayer.viewModel ? [posterPickerLayer.viewModel] : []
            delegate: Loader {
                id: posterPicker
                required property SharePosterPickerViewModel modelData
                width: posterPickerLayer.width
                height: posterPickerLayer.height
                Component.onCompleted: setSource("../Sharing/SharePosterPicker.qml", { "viewModel": modelData })
                Connections {
                    target: posterPicker.item
                    function onCloseRequested() { root.closePosterPicker() }
                }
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
        id: authSheetLayer
        objectName: "authSheetLayer"
        anchors.fill: parent
        z: 100
        shown: root.showAuthSheet
        duration: 300
        Component.onCompleted: setSource("../SignIn/AuthSheetView.qml", { "auth": root.auth })
        Connections {
            target: authSheetLayer.item
            function onDismissRequested() {
                root.showAuthSheet = false
                // A node picker asked for while signed out is forgotten when the user gives up.
                if (!root.auth.isLoggedIn)
                    root.pendingNodeSelection = false
            }
            function onLinkActivated(url) { DesktopLinks.open(url) }
        }
    }

    // Account card of the profile page: log out and account deletion.
    SlidingLayer {
        id: accountEditLayer
        objectName: "accountEditLayer"
        anchors.fill: parent
        z: 150
        shown: root.profile.showAccountEdit
        Component.onCompleted: setSource("../Account/AccountEditSheet.qml", { "profile": root.profile })
        Connections {
            target: accountEditLayer.item
            function onDismissRequested() { root.profile.showAccountEdit = false }
        }
    }

    // The no-network dialog shows itself while the notices' showNoNetworkDialog is true.
    NoNetworkDialog {
        anchors.fill: parent
        z: 200
        viewModel: root.network
    }

    ToastOverlay {
        objectName: "networkToast"
        anchors.fill: parent
        z: 300
        alignTop: true
        message: root.network.networkToast
    }
    ToastOverlay {
        objectName: "appToast"
        anchors.fill: parent
        z: 310
        alignTop: true
        message: root.toasts.current
    }
    // Same index as the app's toast, drawn after it: the profile toast lies above.
    ToastOverlay {
        objectName: "profileToast"
        anchors.fill: parent
        z: 310
        alignTop: true
        message: root.profile.toast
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
        property ShareReportViewModel reportViewModel: null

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
        Component.onCompleted: setSource("../Sharing/ShareReportView.qml",
                                         { "viewModel": Qt.binding(() => reportLayer.reportViewModel) })
        Connections {
            target: reportLayer.item
            function onDismissRequested() { root.vpn.shareReport = undefined }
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
