import QtQuick
import QtTest
import Tivolan.Home
import Tivolan.Connection
import Tivolan.Controls
import "NodeFixtures.js" as Fixtures

// The home screen on the real connection and membership view models (`rig`, over fake services):
// what each state shows, what clicks do, and review pictures of the main states (written to
// pngDirectory).
TestCase {
    id: testCase
    name: "HomeView"
    when: windowShown
    width: 402
    height: 874
    visible: true

    Component {
        id: sheetsComponent
        SheetFlags {}
    }
    Component { id: homeComponent; HomeView {} }

    property var home
    property var sheets

    // A screen over fresh view models whose node list is `groups` (the measured list by default).
    function makeHome(loggedIn, membershipState, groups) {
        rig.reset(groups ?? Fixtures.loadedGroups())
        rig.setMembership(membershipState)
        // The flags outlive the screen (it is destroyed after each test, they are not), so its
        // bindings never see them go.
        sheets = sheetsComponent.createObject(testCase)
        home = createTemporaryObject(homeComponent, testCase, {
            "vpn": rig.vpn, "network": rig.network, "membershipKind": Qt.binding(() => rig.membership.state),
            "timerLabelText": Qt.binding(() => rig.membership.timerLabelText),
            "memberExpiryText": Qt.binding(() => rig.membership.memberExpiryText), "loggedIn": loggedIn, "sheets": sheets,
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
            { tag: "signed out, not reported", loggedIn: false, state: MembershipState.NotReported, banner: false,
              button: false },
            { tag: "member", loggedIn: true, state: MembershipState.MemberActive, banner: false, button: true },
            { tag: "no membership", loggedIn: true, state: MembershipState.NoMembership, banner: true, button: false }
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
        makeHome(false, MembershipState.MemberActive)
        clickOn("home.connectButton")
        verify(sheets.showAuthSheet)
        compare(rig.analyticsEvents("vpn_connect_click"), 0)
        compare(rig.measurements(), 0)
    }

    function test_signedOutRouteRowOpensThePickerOnceAfterSignIn() {
        makeHome(false, MembershipState.NotReported)
        clickOn("home.routeEntry")
        verify(sheets.pendingNodeSelection)
        verify(sheets.showAuthSheet)
        verify(!sheets.showNodeSheet)
        home.loggedIn = true
        verify(sheets.showNodeSheet)
        verify(!sheets.pendingNodeSelection)
        sheets.showNodeSheet = false
        home.loggedIn = false
        home.loggedIn = true
        verify(!sheets.showNodeSheet, "once")
    }

    function test_signedInRouteRowOpensThePickerDirectly() {
        makeHome(true, MembershipState.MemberActive)
        clickOn("home.routeEntry")
        verify(sheets.showNodeSheet)
        verify(!sheets.pendingNodeSelection)
        verify(!sheets.showAuthSheet)
    }

    // The row names the node picked last, whoever picked it; without a pick, the automatic route.
    function test_routeRowFollowsTheSelection() {
        makeHome(true, MembershipState.MemberActive)
        verify(rig.selectServerNamed("HND 12"))
        compare(named("home.routeName").text, "HND 12")
        verify(rig.selectServerNamed("NRT 5"))
        compare(named("home.routeName").text, "NRT 5")
        makeHome(true, MembershipState.MemberActive, [])
        compare(named("home.routeName").text, qsTrId("vpn.autoRoute"))
    }

    function test_withoutMembershipTheRouteRowIsInert() {
        makeHome(true, MembershipState.NoMembership)
        verify(rig.selectServerNamed("HND 12"))
        rig.setStatus(VPNStatus.ConnectionFailed)
        compare(named("home.routeName").text, "")
        verify(!shown("home.routeError"), "no error mark without membership")
        clickOn("home.routeEntry")
        verify(!sheets.showNodeSheet)
        verify(!sheets.showAuthSheet)
    }

    function test_connectButtonConnectsAndIsDisabledWhileBusy() {
        makeHome(true, MembershipState.MemberActive)
        verify(rig.selectServerNamed("HND 12"))
        clickOn("home.connectButton")
        compare(rig.analyticsEvents("vpn_connect_click"), 1)
        tryCompare(home.vpn, "status", VPNStatus.Connecting)
        clickOn("home.connectButton")
        compare(rig.analyticsEvents("vpn_connect_click"), 1, "disabled while connecting")
        compare(rig.managerStatus(), VPNStatus.Connecting)
    }

    // Nothing measured yet: the press measures first, and the button stays disabled until the
    // measurement lets it connect.
    function test_connectButtonIsDisabledDuringTheConnectTimeTest() {
        makeHome(true, MembershipState.MemberActive, Fixtures.loadingGroups())
        clickOn("home.connectButton")
        verify(home.vpn.isConnectSpeedTesting)
        compare(rig.measurements(), 1)
        clickOn("home.connectButton")
        compare(rig.measurements(), 1, "disabled during the connect-time test")
        compare(rig.analyticsEvents("vpn_connect_click"), 0)
        rig.setMeasuredLatency("HND 12", 60)
        rig.openMeasurements()
        tryVerify(() => rig.analyticsEvents("vpn_connect_click") === 1, 5000, "connects once measured")
    }

    // A refused connect (the proxy left alone, refusal 1 to 3) keeps its cause in the popup.
    function test_errorPopupTextsAndButtons_data() {
        return [
            { tag: "failed", status: VPNStatus.ConnectionFailed, title: qsTrId("connectionError.failed"), body: "" },
            { tag: "timeout", status: VPNStatus.ConnectionTimeout, title: qsTrId("connectionError.timeout"),
              body: qsTrId("connectionError.timeoutBody") },
            { tag: "refused: disk full", refusal: 1, status: VPNStatus.ConnectionFailed,
              title: qsTrId("connectionError.failed"), body: qsTrId("connection.proxyLeftAlone.diskFull") },
            { tag: "refused: journal not written", refusal: 2, status: VPNStatus.ConnectionFailed,
              title: qsTrId("connectionError.failed"), body: qsTrId("connection.proxyLeftAlone.notSaved") },
            { tag: "refused: another Tivolan", refusal: 3, status: VPNStatus.ConnectionFailed,
              title: qsTrId("connectionError.failed"), body: qsTrId("connection.proxyLeftAlone.otherInstance") }
        ]
    }
    function test_errorPopupTextsAndButtons(data) {
        makeHome(true, MembershipState.MemberActive)
        verify(!shown("home.connectionError"))
        if (data.refusal) {
            verify(rig.selectServerNamed("HND 12"))
            rig.refuseConnect(data.refusal)
        } else {
            rig.setStatus(data.status)
        }
        tryVerify(() => named("home.connectionError").opacity === 1)
        compare(home.vpn.status, data.status)
        compare(named("connectionError.title").text, data.title)
        compare(named("connectionError.body").visible, data.body !== "")
        if (data.body !== "")
            compare(named("connectionError.body").text, data.body)
        verify(shown("home.routeError"))
        clickOn("connectionError.retry")
        tryCompare(home.vpn, "status", VPNStatus.Connecting, 5000, "a retry connects again")
        rig.setStatus(data.status)
        tryVerify(() => named("home.connectionError").opacity === 1)
        mouseClick(named("connectionError.backdrop"), 10, 10)  // beside the card
        tryCompare(home.vpn, "status", VPNStatus.Disconnected, 5000, "a click on the backdrop dismisses")
        tryVerify(() => !shown("home.connectionError"))
    }

    function test_timerAndSpeedsOnlyWhileConnected() {
        makeHome(true, MembershipState.MemberActive)
        verify(!shown("home.connectionTimer"))
        verify(!shown("home.speeds"))
        compare(named("home.mascot").pagFileName, "marlow_idle")
        rig.setStatus(VPNStatus.Connected)
        verify(shown("home.connectionTimer"))
        verify(shown("home.speeds"))
        compare(named("home.mascot").pagFileName, "marlow_connected")
        rig.setStatus(VPNStatus.Disconnecting)
        compare(named("home.mascot").pagFileName, "marlow_connected")
        rig.setStatus(VPNStatus.Disconnected)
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
        makeHome(true, MembershipState.MemberActive)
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
        makeHome(true, MembershipState.MemberActive)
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
        makeHome(true, MembershipState.MemberActive)
        verify(!shown("home.networkNotice"))
        rig.setOnline(false)
        tryVerify(() => shown("home.networkNotice"))
        rig.setOnline(true)
        tryVerify(() => !shown("home.networkNotice"))
    }

    function test_pillAndBannerOpenTheMembershipPage() {
        makeHome(true, MembershipState.NoMembership)
        clickOn("home.banner")
        clickOn("home.membershipLabel")
        compare(rig.openedPages(), 2)
        makeHome(false, MembershipState.NotReported)
        clickOn("home.membershipLabel")
        compare(rig.openedPages(), 0, "nothing reported: nothing to offer")
    }

    function test_render_data() {
        return [
            { tag: "signed-out", loggedIn: false, state: MembershipState.NotReported, status: VPNStatus.Disconnected },
            { tag: "member-disconnected", loggedIn: true, state: MembershipState.MemberActive,
              status: VPNStatus.Disconnected },
            { tag: "connecting", loggedIn: true, state: MembershipState.MemberActive, status: VPNStatus.Connecting },
            { tag: "connected", loggedIn: true, state: MembershipState.MemberActive, status: VPNStatus.Connected },
            { tag: "failed-popup", loggedIn: true, state: MembershipState.MemberActive,
              status: VPNStatus.ConnectionTimeout },
            { tag: "refused-disk-full", loggedIn: true, state: MembershipState.MemberActive,
              status: VPNStatus.ConnectionFailed, refusal: 1 },
            { tag: "refused-not-saved", loggedIn: true, state: MembershipState.MemberActive,
              status: VPNStatus.ConnectionFailed, refusal: 2 },
            { tag: "refused-other-instance", loggedIn: true, state: MembershipState.MemberActive,
              status: VPNStatus.ConnectionFailed, refusal: 3 },
            { tag: "no-membership", loggedIn: true, state: MembershipState.NoMembership, status: VPNStatus.Disconnected },
            { tag: "offline", loggedIn: true, state: MembershipState.MemberActive, status: VPNStatus.Disconnected,
              offline: true }
        ]
    }
    function test_render(data) {
        makeHome(data.loggedIn, data.state, data.loggedIn ? Fixtures.loadedGroups() : [])
        home.language = renderLanguage  // the text logo of the run's language
        if (data.loggedIn)
            verify(rig.selectServerNamed("HND 12"))
        if (data.status === VPNStatus.Connected) {
            rig.connectSelected(3722)
            rig.sampleTraffic(128 * 1024, 2355 * 1024)  // one second more: 01:02:03 on the clock
        } else if (data.refusal) {
            rig.refuseConnect(data.refusal)
        } else {
            rig.setStatus(data.status)
        }
        if (data.offline)
            rig.setOnline(false)
        // A still frame of the mascot, whatever the time since it started.
        named("home.mascot").autoPlay = false
        named("home.mascot").progress = 0.25
        if (data.status === VPNStatus.ConnectionTimeout || data.status === VPNStatus.ConnectionFailed)
            tryVerify(() => named("home.connectionError").opacity === 1)
        const warm = data.status === VPNStatus.Connected ? 1 : 0
        tryVerify(() => named("home.connectedBackground").opacity === warm)
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        const image = grabImage(home)
        compare(image.width, testCase.width)
        image.save(pngDirectory + "/home-" + data.tag + ".png")
    }
}
