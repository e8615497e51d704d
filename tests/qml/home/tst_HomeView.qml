import QtQuick
import QtTest
import Tivolan.Home

// The home screen with stand-in view models: what each state shows, what clicks do, and review
// pictures of the main states (written to pngDirectory).
TestCase {
    id: testCase
    name: "HomeView"
    when: windowShown
    width: 402
    height: 874
    visible: true

    Component { id: vpnComponent; FakeHomeVpn {} }
    Component { id: authComponent; QtObject { property bool isLoggedIn: false } }
    Component {
        id: membershipComponent
        QtObject {
            property int state: 0  // notReported
            property string timerLabelText: ""
            property string memberExpiryText: ""
        }
    }
    Component {
        id: sheetsComponent
        QtObject {
            property bool showAuthSheet: false
            property bool showNodeSheet: false
            property bool pendingNodeSelection: false
        }
    }
    Component { id: homeComponent; HomeView {} }

    property var home
    property var vpn
    property var auth
    property var membership
    property var sheets

    function makeHome(loggedIn, membershipState) {
        // The stand-ins outlive the screen (it is destroyed after each test, they are not), so
        // its bindings never see them go.
        vpn = vpnComponent.createObject(testCase)
        auth = authComponent.createObject(testCase, { "isLoggedIn": loggedIn })
        membership = membershipComponent.createObject(testCase, { "state": membershipState })
        sheets = sheetsComponent.createObject(testCase)
        home = createTemporaryObject(homeComponent, testCase, {
            "vpn": vpn, "auth": auth, "membership": membership, "sheets": sheets,
            "width": testCase.width, "height": testCase.height })
        verify(home)
        verify(waitForRendering(home), "the new screen is drawn")
    }
    function named(name) { return findChild(home, name) }
    function shown(name) {
        const item = named(name)
        return item !== null && item.visible
    }
    function clickOn(name) {
        const item = named(name)
        verify(item, name)
        mouseClick(item)
    }

    function test_whatEachMembershipStateShows_data() {
        return [
            { tag: "signed out, not reported", loggedIn: false, state: 0, banner: false, button: false },
            { tag: "member", loggedIn: true, state: 1, banner: false, button: true },
            { tag: "no membership", loggedIn: true, state: 2, banner: true, button: false }
        ]
    }
    function test_whatEachMembershipStateShows(data) {
        makeHome(data.loggedIn, data.state)
        compare(shown("home.banner"), data.banner)
        compare(shown("home.connectButton"), data.button)
        verify(shown("home.membershipLabel"), "the pill is always shown")
        verify(shown("home.routeEntry"))
    }

    function test_signedOutConnectOpensSignInOnly() {
        makeHome(false, 1)
        clickOn("home.connectButton")
        verify(sheets.showAuthSheet)
        compare(vpn.count("toggleConnection"), 0)
    }

    function test_signedOutRouteRowOpensThePickerOnceAfterSignIn() {
        makeHome(false, 0)
        clickOn("home.routeEntry")
        verify(sheets.pendingNodeSelection)
        verify(sheets.showAuthSheet)
        verify(!sheets.showNodeSheet)
        auth.isLoggedIn = true
        verify(sheets.showNodeSheet)
        verify(!sheets.pendingNodeSelection)
        sheets.showNodeSheet = false
        auth.isLoggedIn = false
        auth.isLoggedIn = true
        verify(!sheets.showNodeSheet, "once")
    }

    function test_signedInRouteRowOpensThePickerDirectly() {
        makeHome(true, 1)
        clickOn("home.routeEntry")
        verify(sheets.showNodeSheet)
        verify(!sheets.pendingNodeSelection)
        verify(!sheets.showAuthSheet)
    }

    function test_withoutMembershipTheRouteRowIsInert() {
        makeHome(true, 2)
        vpn.routeName = "HND 1"
        vpn.status = 4
        compare(named("home.routeName").text, "")
        verify(!shown("home.routeError"), "no error mark without membership")
        clickOn("home.routeEntry")
        verify(!sheets.showNodeSheet)
        verify(!sheets.showAuthSheet)
    }

    function test_connectButtonTogglesAndIsDisabledWhileBusy() {
        makeHome(true, 1)
        clickOn("home.connectButton")
        compare(vpn.count("toggleConnection"), 1)
        vpn.status = 1
        clickOn("home.connectButton")
        compare(vpn.count("toggleConnection"), 1, "disabled while connecting")
        vpn.status = 0
        vpn.isAutoRouteSpeedTesting = true
        vpn.isConnectSpeedTesting = true
        clickOn("home.connectButton")
        compare(vpn.count("toggleConnection"), 1, "disabled during the connect-time test")
    }

    function test_errorPopupTextsAndButtons_data() {
        return [
            { tag: "failed", status: 4, title: qsTrId("connectionError.failed"), body: "" },
            { tag: "timeout", status: 5, title: qsTrId("connectionError.timeout"), body: qsTrId("connectionError.timeoutBody") }
        ]
    }
    function test_errorPopupTextsAndButtons(data) {
        makeHome(true, 1)
        verify(!shown("home.connectionError"))
        vpn.status = data.status
        tryVerify(() => named("home.connectionError").opacity === 1)
        compare(named("connectionError.title").text, data.title)
        compare(named("connectionError.body").visible, data.body !== "")
        verify(shown("home.routeError"))
        clickOn("connectionError.retry")
        compare(vpn.count("retry"), 1)
        vpn.status = data.status
        mouseClick(named("connectionError.backdrop"), 10, 10)  // beside the card
        compare(vpn.count("dismiss"), 1, "a click on the backdrop dismisses")
        tryVerify(() => !shown("home.connectionError"))
    }

    function test_timerAndSpeedsOnlyWhileConnected() {
        makeHome(true, 1)
        verify(!shown("home.connectionTimer"))
        verify(!shown("home.speeds"))
        compare(named("home.mascot").pagFileName, "marlow_idle")
        vpn.status = 2
        verify(shown("home.connectionTimer"))
        verify(shown("home.speeds"))
        compare(named("home.mascot").pagFileName, "marlow_connected")
        vpn.status = 3
        compare(named("home.mascot").pagFileName, "marlow_connected")
        vpn.status = 0
        compare(named("home.mascot").pagFileName, "marlow_idle")
    }

    // The mascot rests only while a cover hides all of it, and plays again when the cover goes or
    // the screen scrolls it out from under one.
    function test_mascotRestsWhileWhollyCovered_data() {
        return [
            { tag: "nothing over it", cover: () => null, resting: false },
            { tag: "a card over all of it", cover: (r) => Qt.rect(r.x - 10, r.y - 10, r.width + 20, r.height + 20), resting: true },
            { tag: "a card over its lower half", cover: (r) => Qt.rect(0, r.y + r.height / 2, testCase.width, testCase.height),
              resting: false },
            { tag: "a card exactly its size", cover: (r) => Qt.rect(r.x, r.y, r.width, r.height), resting: true }
        ]
    }
    function test_mascotRestsWhileWhollyCovered(data) {
        makeHome(true, 1)
        const mascot = named("home.mascot")
        tryVerify(() => mascot.playing)
        const place = mascot.mapToItem(null, 0, 0, mascot.width, mascot.height)
        const cover = data.cover(place)
        home.coverRects = cover === null ? [] : [cover]
        compare(mascot.resting, data.resting)
        compare(mascot.playing, !data.resting)
        home.coverRects = []
        verify(mascot.playing)
        verify(!mascot.resting)
    }

    function test_mascotPlaysAgainWhenScrolledOutFromUnderACover() {
        makeHome(true, 1)
        const mascot = named("home.mascot")
        const place = mascot.mapToItem(null, 0, 0, mascot.width, mascot.height)
        home.coverRects = [Qt.rect(0, place.y, testCase.width, place.height)]
        verify(mascot.resting)
        home.height = 300  // short enough to scroll
        const scroller = findChild(home, "home.scroller")
        verify(scroller !== null)
        scroller.contentY = 40
        verify(mascot.playing, "part of it shows above the cover once it scrolled")
    }

    function test_networkNoticeWhileOffline() {
        makeHome(true, 1)
        verify(!shown("home.networkNotice"))
        vpn.networkMonitor.state = 2
        verify(shown("home.networkNotice"))
        vpn.networkMonitor.state = 1
        verify(!shown("home.networkNotice"))
    }

    function test_pillAndBannerOpenTheMembershipPage() {
        makeHome(true, 2)
        clickOn("home.banner")
        clickOn("home.membershipLabel")
        compare(vpn.count("openMembershipWebsite"), 2)
        makeHome(false, 0)
        clickOn("home.membershipLabel")
        compare(vpn.count("openMembershipWebsite"), 0, "nothing reported: nothing to offer")
    }

    function test_render_data() {
        return [
            { tag: "signed-out", loggedIn: false, state: 0, status: 0 },
            { tag: "member-disconnected", loggedIn: true, state: 1, status: 0 },
            { tag: "connecting", loggedIn: true, state: 1, status: 1 },
            { tag: "connected", loggedIn: true, state: 1, status: 2 },
            { tag: "failed-popup", loggedIn: true, state: 1, status: 5 },
            { tag: "no-membership", loggedIn: true, state: 2, status: 0 },
            { tag: "offline", loggedIn: true, state: 1, status: 0, offline: true }
        ]
    }
    function test_render(data) {
        makeHome(data.loggedIn, data.state)
        home.language = renderLanguage  // the text logo of the run's language
        if (data.state === 1) {
            membership.timerLabelText = qsTrId("member.activePrefix")
            membership.memberExpiryText = "2025/03/01"
        } else if (data.state === 2) {
            membership.timerLabelText = qsTrId("member.expired")
        }
        vpn.routeName = data.loggedIn ? "HND 12" : ""
        vpn.status = data.status
        if (data.status === 2) {
            vpn.formattedTime = "01:02:03"
            vpn.uploadSpeed = "128.4 KB/s"
            vpn.downloadSpeed = "2.3 MB/s"
        }
        if (data.offline)
            vpn.networkMonitor.state = 2
        // A still frame of the mascot, whatever the time since it started.
        named("home.mascot").autoPlay = false
        named("home.mascot").progress = 0.25
        if (data.status === 5)
            tryVerify(() => named("home.connectionError").opacity === 1)
        const warm = data.status === 2 ? 1 : 0
        tryVerify(() => named("home.connectedBackground").opacity === warm)
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        const image = grabImage(home)
        compare(image.width, testCase.width)
        image.save(pngDirectory + "/home-" + data.tag + ".png")
    }
}
