import QtQuick
import QtTest
import Tivolan.App
import Tivolan.Controls
import Tivolan.SignIn

// The root view over the app's real view models: tabs, each layer's flag and dismissal, and the
// order in which the layers stack.
TestCase {
    id: testCase
    name: "ContentView"
    width: 402
    height: 780
    when: windowShown
    visible: true

    Component { id: contentComponent; ContentView { width: 402; height: 780 } }
    Component { id: pageComponent; Item { objectName: "pushedPage" } }

    property var root: null
    readonly property var p: harness.rootProperties

    function init() {
        root = createTemporaryObject(contentComponent, testCase, p)
        verify(root !== null)
    }

    function cleanup() {
        p.profile.showAccountEdit = false
        p.menu.sharePosterCode = ""
        p.vpn.shareReport = undefined
        p.auth.isEnteringHome = false
        p.auth.dismiss(true)
        harness.setPendingDeferredSpeedTest(false)
    }

    function layerNamed(name) {
        const item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    // The layer drawn topmost in the middle of the window: of the shown layers there, the highest
    // z, and of equal z the later one (childAt goes by declaration order only, so it cannot tell).
    function topmost() {
        let best = null
        const children = root.children
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            const centre = child.mapFromItem(root, root.width / 2, root.height / 2)
            if (!child.visible || !child.contains(centre))
                continue
            if (best === null || child.z >= best.z) {
                best = child
            }
        }
        return best ? best.objectName : ""
    }

    function test_tab_bar_hides_while_the_shown_tab_has_a_pushed_page() {
        const bar = layerNamed("tabBar")
        const homeNav = layerNamed("homeNav")
        const profileNav = layerNamed("profileNav")
        verify(homeNav.visible && !profileNav.visible)

        mouseClick(findChild(bar, "tab1"))
        compare(root.selectedTab, 1)
        verify(profileNav.enabled && !homeNav.enabled)
        tryVerify(() => profileNav.visible && !homeNav.visible)

        profileNav.push(pageComponent)
        tryCompare(bar, "visible", false)
        // The connection tab has nothing pushed: the bar comes back there, and goes again on return.
        root.selectedTab = 0
        tryCompare(bar, "visible", true)
        root.selectedTab = 1
        tryCompare(bar, "visible", false)
        compare(profileNav.currentItem.objectName, "pushedPage")  // the tab returns to its page

        profileNav.pop()
        tryCompare(bar, "visible", true)
        mouseClick(findChild(bar, "tab0"))
        compare(root.selectedTab, 0)
    }

    // The profile page is built when its tab is first shown (or at once when the view starts on it),
    // once: going back and forth keeps the same page.
    function test_profile_page_is_built_when_its_tab_first_shows() {
        const profileNav = layerNamed("profileNav")
        compare(profileNav.depth, 0)
        verify(findChild(root, "profile_view") === null)

        root.selectedTab = 1
        compare(profileNav.depth, 1)
        const page = findChild(root, "profile_view")
        verify(page !== null)
        compare(profileNav.currentItem, page)
        // Its pages go onto the tab's own stack.
        compare(page.navStack, profileNav)
        page.push("about")
        compare(profileNav.depth, 2)
        compare(profileNav.currentItem.appVersion, p.settings.appVersion)
        profileNav.pop()

        root.selectedTab = 0
        root.selectedTab = 1
        compare(profileNav.depth, 1)
        compare(profileNav.currentItem, page)

        const startedOnProfile = createTemporaryObject(contentComponent, testCase,
                                                       Object.assign({ "initialTab": 1 }, p))
        verify(startedOnProfile !== null)
        const startedNav = findChild(startedOnProfile, "profileNav")
        compare(startedNav.depth, 1)
        compare(startedNav.currentItem.objectName, "profile_view")
        verify(startedNav.visible)
    }

    function test_layer_shows_with_its_flag_and_goes_on_dismissal_data() {
        return [
            { tag: "node picker", layer: "nodeSheetLayer",
              open: () => root.showNodeSheet = true,
              dismiss: (item) => item.item.dismissRequested(),
              closed: () => !root.showNodeSheet },
            { tag: "sign-in sheet", layer: "authSheetLayer",
              open: () => { root.pendingNodeSelection = true; root.showAuthSheet = true },
              dismiss: (item) => item.item.dismissRequested(),
              // Given up while signed out: the node picker asked for meanwhile is forgotten too.
              closed: () => !root.showAuthSheet && !root.pendingNodeSelection },
            { tag: "account edit sheet", layer: "accountEditLayer",
              open: () => p.profile.showAccountEdit = true,
              dismiss: (item) => mouseClick(findChild(item, "account_edit_backdrop"), 200, 40),
              closed: () => !p.profile.showAccountEdit },
            { tag: "invite-poster picker", layer: "posterPickerLayer",
              open: () => p.menu.sharePosterCode = harness.cachedCode,
              dismiss: (item) => findChild(item, "share_poster_picker").closeRequested(),
              closed: () => p.menu.sharePosterCode === "" },
            { tag: "usage report", layer: "shareReportLayer",
              open: () => p.vpn.shareReport = harness.sampleReport(),
              dismiss: (item) => findChild(item, "share_report_view").dismissRequested(),
              closed: () => p.vpn.shareReport === undefined },
            // No action of its own: it goes with the flag.
            { tag: "entering-home cover", layer: "enteringHomeCover",
              open: () => p.auth.isEnteringHome = true,
              dismiss: (item) => p.auth.isEnteringHome = false },
        ]
    }

    function test_layer_shows_with_its_flag_and_goes_on_dismissal(data) {
        const item = layerNamed(data.layer)
        verify(!item.visible)
        data.open()
        tryVerify(() => item.visible && topmost() === data.layer, 5000, data.tag + " on top")
        data.dismiss(item)
        if (data.closed)
            verify(data.closed(), data.tag + " closed")
        tryVerify(() => !item.visible, 5000, data.tag + " gone")
    }

    // Escape closes what is on top, the way its own close control does.
    function test_escape_closes_the_topmost_layer_data() {
        return test_layer_shows_with_its_flag_and_goes_on_dismissal_data().filter(row => row.closed !== undefined)
    }
    function test_escape_closes_the_topmost_layer(data) {
        const item = layerNamed(data.layer)
        data.open()
        tryVerify(() => item.visible && topmost() === data.layer, 5000, data.tag + " on top")
        keyClick(Qt.Key_Escape)
        verify(data.closed(), data.tag + " closed")
        tryVerify(() => !item.visible, 5000, data.tag + " gone")
    }

    // The save dialog opened from the report's share drawer closes alone on Escape, as its Cancel
    // would (the save is called off); the next Escape closes the report. (The invite-poster picker
    // holds the same dialog and hands Escape to it the same way.)
    function test_escape_closes_the_save_dialog_before_the_report() {
        const item = layerNamed("shareReportLayer")
        p.vpn.shareReport = harness.sampleReport()
        tryVerify(() => item.visible && topmost() === "shareReportLayer", 5000, "the report on top")
        const save = findChild(item, "share_save_image")
        verify(save !== null)
        verify(waitForRendering(item))
        mouseClick(save)
        const dialog = findChild(item, "saveImageDialog")
        verify(dialog !== null && dialog.visible, "the save dialog opened")
        keyClick(Qt.Key_Escape)
        verify(!dialog.visible, "the dialog closed")
        verify(p.vpn.shareReport !== undefined, "the report stays")
        verify(save.enabled, "the save was called off")
        keyClick(Qt.Key_Escape)
        verify(p.vpn.shareReport === undefined, "then the report closes")
    }

    function test_escape_goes_down_the_stack_one_step_at_a_time() {
        const profileNav = layerNamed("profileNav")
        root.selectedTab = 1
        profileNav.push(pageComponent)
        root.showNodeSheet = true
        root.showAuthSheet = true
        keyClick(Qt.Key_Escape)
        verify(!root.showAuthSheet)
        verify(root.showNodeSheet)
        keyClick(Qt.Key_Escape)
        verify(!root.showNodeSheet)
        compare(profileNav.depth, 2)
        keyClick(Qt.Key_Escape)
        compare(profileNav.depth, 1)
        // Nothing left to close: the first page stays.
        keyClick(Qt.Key_Escape)
        compare(profileNav.depth, 1)
        compare(profileNav.currentItem.objectName, "profile_view")
    }

    function test_escape_in_the_about_page_closes_its_legal_page_first() {
        const profileNav = layerNamed("profileNav")
        root.selectedTab = 1
        findChild(root, "profile_view").push("about")
        const about = profileNav.currentItem
        about.termsURL = ""  // the viewer stays empty: no page is fetched
        about.legalPage = "terms"
        keyClick(Qt.Key_Escape)
        compare(about.legalPage, "")
        compare(profileNav.depth, 2)
        keyClick(Qt.Key_Escape)
        compare(profileNav.depth, 1)
    }

    // Opened from the lowest to the highest, each new layer covers the ones before it.
    function test_layers_stack_in_their_order() {
        const steps = [
            { layer: "nodeSheetLayer", open: () => root.showNodeSheet = true },
            { layer: "posterPickerLayer", open: () => p.menu.sharePosterCode = harness.cachedCode },
            { layer: "authSheetLayer", open: () => root.showAuthSheet = true },
            { layer: "accountEditLayer", open: () => p.profile.showAccountEdit = true },
            { layer: "appToast", open: () => harness.showAppToast("Signed in") },
            { layer: "profileToast", open: () => harness.showProfileToast() },
            { layer: "shareReportLayer", open: () => p.vpn.shareReport = harness.sampleReport() },
            { layer: "enteringHomeCover", open: () => p.auth.isEnteringHome = true },
        ]
        for (const step of steps) {
            step.open()
            tryVerify(() => topmost() === step.layer, 5000, step.layer + " on top, found " + topmost())
        }
        // Gone from the top, the next one down shows again.
        p.auth.isEnteringHome = false
        tryVerify(() => topmost() === "shareReportLayer", 5000, "report on top after the cover")
        p.vpn.shareReport = undefined
        tryVerify(() => topmost() === "profileToast", 5000, "profile toast above the sign-in toast")
        // The profile toast leaves by itself after its five seconds (moved past, not waited for).
        verify(layerNamed("profileToast").visible)
        harness.skipTime(5000)
        tryVerify(() => !layerNamed("profileToast").visible, 2000, "the profile toast left")
    }

    // Signed out (for example the session was cleared while the picker was open), the picker's
    // connect action opens the sign-in sheet and starts no connection.
    // The window's covers reach the home mascot; on the profile tab it rests whatever covers it.
    function test_home_mascot_rests_under_the_window_covers_and_on_the_other_tab() {
        const mascot = findChild(root, "home.mascot")
        verify(mascot !== null)
        tryVerify(() => mascot.playing)
        root.coverRects = [Qt.rect(0, 0, root.width, root.height)]
        verify(mascot.resting)
        root.coverRects = []
        verify(mascot.playing)
        root.selectedTab = 1
        tryVerify(() => mascot.resting)
        root.selectedTab = 0
        tryVerify(() => mascot.playing)
    }

    // A sheet in place rests the mascot beneath its backdrop, whatever the height of its panel
    // (the sign-in entry page leaves the mascot's dimmed head in sight); it plays while the sheet
    // rises and again once it is gone.
    function test_home_mascot_rests_while_a_sheet_is_in_place_data() {
        return [
            { tag: "sign-in sheet", layer: "authSheetLayer", show: () => root.showAuthSheet = true,
              hide: () => p.auth.dismiss(true) },
            { tag: "node picker", layer: "nodeSheetLayer", show: () => root.showNodeSheet = true,
              hide: () => root.showNodeSheet = false }
        ]
    }
    function test_home_mascot_rests_while_a_sheet_is_in_place(data) {
        const mascot = findChild(root, "home.mascot")
        verify(mascot !== null)
        tryVerify(() => mascot.playing)
        data.show()
        const layer = layerNamed(data.layer)
        tryVerify(() => layer.item !== null)
        verify(mascot.playing, "playing while the sheet rises")
        tryVerify(() => mascot.resting, 3000)
        data.hide()
        tryVerify(() => mascot.playing)
    }

    function test_node_picker_connect_while_signed_out_asks_to_sign_in() {
        compare(p.auth.isLoggedIn, false)
        root.showNodeSheet = true
        const sheetLayer = layerNamed("nodeSheetLayer")
        tryVerify(() => sheetLayer.item !== null)
        sheetLayer.item.select(p.nodes.servers.get(0))
        compare(root.showNodeSheet, false)
        compare(root.showAuthSheet, true)
        compare(p.vpn.isConnecting, false)
        compare(p.vpn.isConnected, false)
    }

    function test_account_deletion_with_an_expired_session_asks_to_sign_in_again() {
        p.profile.showAccountEdit = true
        const sheetLayer = layerNamed("accountEditLayer")
        tryVerify(() => sheetLayer.item !== null && sheetLayer.progress === 1)
        mouseClick(findChild(sheetLayer.item, "account_edit_delete"))

        // No stored session: the ticket view model reports it expired instead of opening a page.
        compare(p.profile.showAccountEdit, false)
        tryCompare(root, "showAuthSheet", true)
        compare(p.auth.isLoggedIn, false)
        tryVerify(() => p.toasts.current !== undefined && p.toasts.current.text === qsTrId("authVM.sessionExpired"))
        compare(p.toasts.current.type, ToastMessage.Error)
        compare(layerNamed("ticketLoadingCover").visible, false)
    }

    function test_deferred_speed_test_runs_when_the_entering_home_cover_goes() {
        p.auth.isEnteringHome = true
        harness.loadNodesDeferringTheSpeedTest()
        tryVerify(() => harness.pendingDeferredSpeedTest(), 5000, "the load put its full speed test off")
        compare(harness.lastFullSpeedTestAt(), "", "nothing measured while the cover is up")
        p.auth.isEnteringHome = false
        verify(!harness.pendingDeferredSpeedTest(), "taken when the cover went")
        verify(harness.lastFullSpeedTestAt() !== "", "the full speed test ran")
    }

    function signInSheetRisen() {
        const backdrop = findChild(root, "auth.backdrop")
        return backdrop !== null && backdrop.opacity === 1 && layerNamed("authSheetLayer").opacity === 1
    }

    // Review pictures of the root view with each new layer up.
    function test_render_data() {
        return [
            { tag: "account-edit", open: () => { root.selectedTab = 1; p.profile.showAccountEdit = true },
              ready: () => layerNamed("accountEditLayer").progress === 1 },
            { tag: "poster-picker", open: () => { root.selectedTab = 1; p.menu.sharePosterCode = harness.cachedCode },
              ready: () => {
                  const picker = findChild(root, "share_poster_picker")
                  return picker !== null && !picker.viewModel.isLoading && picker.viewModel.cardAspect > 0
              } },
            { tag: "share-report", open: () => p.vpn.shareReport = harness.sampleReport(),
              ready: () => layerNamed("shareReportLayer").opacity === 1 },
            { tag: "session-expired", open: () => {
                  root.showAuthSheet = true
                  p.screens.ticket.openWebsite()
              },
              ready: () => p.toasts.current !== undefined && findChild(layerNamed("appToast"), "toastCard").opacity === 1
                           && signInSheetRisen() },
            { tag: "entering-home", open: () => { root.showAuthSheet = true; p.auth.isEnteringHome = true },
              ready: () => layerNamed("enteringHomeCover").visible && signInSheetRisen() },
            { tag: "settings-not-saved", open: () => harness.failSettingsSave(),
              ready: () => p.toasts.current !== undefined && p.toasts.current.text === qsTrId("settings.notSaved")
                           && findChild(layerNamed("appToast"), "toastCard").opacity === 1,
              after: () => harness.skipTime(5000) },
        ]
    }

    function test_render(data) {
        data.open()
        // Ready, and no longer cross-fading between the tabs.
        tryVerify(() => data.ready() && layerNamed(["homeNav", "profileNav"][root.selectedTab]).opacity === 1,
                  5000, data.tag + " ready")
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        const image = grabImage(root)
        compare(image.width, root.width)
        image.save(pngDirectory + "/root-" + data.tag + ".png")
        if (data.after)
            data.after()
    }
}
