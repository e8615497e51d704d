import QtQuick
import QtTest
import Tivolan.Controls
import Tivolan.Shell

TestCase {
    id: testCase
    name: "Pages"
    width: 402
    height: 874
    when: windowShown
    visible: true

    // The language the run's translation is in (SHELL_LANGUAGE): the splash logo follows it.
    readonly property int runLanguage: qsTrId("tab.profile") === "Me" ? 2 : (qsTrId("about.terms") === "用戶協議" ? 1 : 0)
    readonly property var languageNames: ["简体中文", "繁体中文", "English"]

    Component {
        id: splashComponent
        SplashView {
            anchors.fill: parent
            property int finishes: 0
            onFinished: finishes += 1
        }
    }
    Component {
        id: consentComponent
        PrivacyConsentView {
            anchors.fill: parent
            consent: testConsent
        }
    }
    Component {
        id: aboutComponent
        AboutView {
            anchors.fill: parent
            appDisplayName: "Tivolan"
            appVersion: "v1.0"
            privacyURL: testPagesDir + "/page.html"
            termsURL: testPagesDir + "/page.html"
            property int dismissals: 0
            property int fetches: 0
            property int copies: 0
            onDismiss: dismissals += 1
            onFetchInviteCode: fetches += 1
            onInviteCodeCopied: copies += 1
        }
    }
    Component {
        id: languageComponent
        LanguageSelectionView {
            anchors.fill: parent
            languages: [0, 1, 2]
            nameOf: (language) => testCase.languageNames[language]
            property int dismissals: 0
            property var picks: []
            onDismiss: dismissals += 1
            onLanguagePicked: (language) => picks.push(language)
        }
    }
    Component {
        id: underneathComponent
        MouseArea {
            anchors.fill: parent
            property int clicks: 0
            onClicked: clicks += 1
        }
    }

    function test_splash_clears_its_flag_then_finishes_once() {
        const splash = createTemporaryObject(splashComponent, testCase, { "holdMs": 1200 })
        verify(splash.isShowing)
        compare(findChild(splash, "splashMascot").repeatCount, 1)
        // Opacity and offset ease together, and a frame near the end can bring the opacity within
        // the comparison's tolerance of 1 while the logo is still a fraction of a pixel off.
        tryCompare(splash, "logoOpacity", 1.0, 3000)
        tryCompare(splash, "logoOffsetX", 0, 1000)
        verify(splash.isShowing)
        tryCompare(splash, "isShowing", false, 3000)
        compare(splash.finishes, 0)
        tryCompare(splash, "finishes", 1, 3000)
        wait(500)
        compare(splash.finishes, 1)
    }

    function test_splash_mascot_keeps_its_place_whether_or_not_the_logo_has_loaded() {
        const splash = createTemporaryObject(splashComponent, testCase)
        const mascot = findChild(splash, "splashMascot")
        const logo = findChild(splash, "splashLogo")
        tryCompare(logo, "status", Image.Ready)
        // Mascot, gap and logo row centred as one block.
        const placed = mascot.mapToItem(splash, 0, 0)
        fuzzyCompare(placed.y, (splash.height - (179 + 26 + 30)) / 2, 1)
        // A logo without a size (as it is while it loads) leaves the mascot where it is.
        logo.source = ""
        compare(logo.width, 0)
        // The column lays its items out as the window polishes.
        tryVerify(() => !isPolishScheduled(mascot.parent))
        compare(mascot.mapToItem(splash, 0, 0), placed)
    }

    function test_splash_logo_follows_the_language() {
        const splash = createTemporaryObject(splashComponent, testCase, { "language": AppLanguage.SimplifiedChinese })
        const logo = findChild(splash, "splashLogo")
        compare(logo.source.toString(), "qrc:/images/app_text_logo_zh.svg")
        splash.language = AppLanguage.TraditionalChinese
        compare(logo.source.toString(), "qrc:/images/app_text_logo_hant.svg")
        splash.language = AppLanguage.English
        compare(logo.source.toString(), "qrc:/images/app_text_logo_en.svg")
        compare(splash.holdMs, 5000)
    }

    function test_consent_backdrop_lets_clicks_through_and_the_body_scrolls() {
        const under = createTemporaryObject(underneathComponent, testCase)
        const consent = createTemporaryObject(consentComponent, testCase)
        mouseClick(testCase, 5, 5)  // outside the 370-wide card
        compare(under.clicks, 1)
        const body = findChild(consent, "consentBody")
        compare(body.textFormat, Text.StyledText)
        verify(body.text.indexOf("<a href=\"https://tivolan.com/privacy?lang=en\"") >= 0)
        verify(body.text.indexOf("%privacy") < 0)

        // Too much text for the card: it scrolls, the buttons stay in place.
        testCase.height = 780
        consent.height = 780
        const scroller = findChild(consent, "consentScroller")
        const agree = findChild(consent, "agreeButton")
        const agreeY = agree.mapToItem(testCase, 0, 0).y
        body.text = body.text + "<br>".repeat(80) + "end"
        tryVerify(() => scroller.contentHeight > scroller.height)
        compare(agree.mapToItem(testCase, 0, 0).y, agreeY)
        verify(agreeY + agree.height <= 780)
        testCase.height = 874
    }

    Component {
        id: linkToastComponent
        ToastOverlay {
            anchors.fill: parent
            message: DesktopLinks.toast
        }
    }

    function test_consent_link_that_nothing_opens_says_so_in_a_toast() {
        const consent = createTemporaryObject(consentComponent, testCase)
        const overlay = createTemporaryObject(linkToastComponent, testCase)
        const body = findChild(consent, "consentBody")
        openedLinks.clear()
        openedLinks.setDesktopOpens(false)
        body.linkActivated("https://tivolan.com/privacy?lang=en")
        compare(openedLinks.urls, ["https://tivolan.com/privacy?lang=en"])
        compare(DesktopLinks.toast.text, qsTrId("link.cannotOpen"))
        verify(qsTrId("link.cannotOpen") !== "link.cannotOpen")
        compare(DesktopLinks.toast.type, ToastMessage.Error)
        tryCompare(findChild(overlay, "toastCard"), "opacity", 1)
        compare(findChild(overlay, "toastText").text, qsTrId("link.cannotOpen"))

        openedLinks.advanceClock(3000)
        verify(!DesktopLinks.toast)
        tryCompare(findChild(overlay, "toastCard"), "opacity", 0)

        // A link the desktop takes says nothing.
        openedLinks.setDesktopOpens(true)
        body.linkActivated("https://tivolan.com/terms?lang=en")
        compare(openedLinks.urls.length, 2)
        verify(!DesktopLinks.toast)
    }

    function test_consent_decline_stores_nothing_and_agree_stores_the_flag() {
        const consent = createTemporaryObject(consentComponent, testCase)
        const declined = signalSpy.createObject(testCase, { "target": testConsent, "signalName": "declined" })
        mouseClick(findChild(consent, "declineButton"))
        compare(declined.count, 1)
        verify(!testConsent.hasAgreed)
        mouseClick(findChild(consent, "agreeButton"))
        verify(testConsent.hasAgreed)
    }

    function test_about_rows_follow_the_sign_in_state() {
        const about = createTemporaryObject(aboutComponent, testCase)
        verify(!findChild(about, "inviteRow").visible)
        about.signedIn = true
        verify(findChild(about, "inviteRow").visible)
        verify(waitForRendering(about), "the row is laid out before it is clicked")
        const get = findChild(about, "getCodeButton")
        verify(get.visible)
        mouseClick(get)
        compare(about.fetches, 1)
        about.isFetchingInviteCode = true
        verify(!get.enabled)
        verify(findChild(about, "fetchingIndicator").visible)
        mouseClick(get)
        compare(about.fetches, 1)
        about.isFetchingInviteCode = false
        about.inviteCode = "TVL8K2"
        verify(!get.visible)
        compare(findChild(about, "inviteCodeText").text, "TVL8K2")
        verify(waitForRendering(about), "the code row is drawn")
        mouseClick(findChild(about, "copyButton"))
        if (Qt.platform.pluginName !== "offscreen")  // the offscreen platform keeps no clipboard
            compare(Clipboard.text(), "TVL8K2")
        compare(about.copies, 1)
        mouseClick(findChild(about, "aboutBack"))
        compare(about.dismissals, 1)
        compare(about.legalPage, "")
    }

    function test_about_legal_page_opens_in_the_viewer_and_back_returns() {
        const about = createTemporaryObject(aboutComponent, testCase)
        mouseClick(findChild(about, "termsRow"))
        compare(about.legalPage, "terms")
        const viewer = findChild(about, "webViewer")
        verify(viewer)
        compare(viewer.title, qsTrId("about.terms"))
        mouseClick(findChild(viewer, "webBack"))
        compare(about.legalPage, "")
        compare(about.dismissals, 0)
    }

    function test_language_rows_mark_one_and_pick_another() {
        const page = createTemporaryObject(languageComponent, testCase, { "currentLanguage": 1 })
        const dots = [0, 1, 2].map(i => findChild(findChild(page, "languageRow" + i), "radioDot"))
        compare(dots.map(d => d.visible), [false, true, false])
        mouseClick(findChild(page, "languageRow1"))
        compare(page.picks.length, 0)
        compare(page.dismissals, 0)
        mouseClick(findChild(page, "languageRow2"))
        compare(page.picks, [2])
        compare(page.dismissals, 1)
        compare(findChild(page, "languageDivider2").visible, false)
        compare(findChild(page, "languageDivider0").visible, true)
    }

    Component { id: signalSpy; SignalSpy {} }

    function test_render_data() {
        return [
            { tag: "splash" },
            { tag: "consent" },
            { tag: "about-signed-out" },
            { tag: "about-signed-in" },
            { tag: "language" },
        ]
    }

    function test_render(data) {
        let view
        switch (data.tag) {
        case "splash":
            view = createTemporaryObject(splashComponent, testCase, { "language": runLanguage, "holdMs": 60000 })
            findChild(view, "splashMascot").progress = 1.0
            tryCompare(view, "logoOpacity", 1.0, 3000)
            break
        case "consent":
            createTemporaryObject(backgroundComponent, testCase)
            view = createTemporaryObject(consentComponent, testCase)
            break
        case "about-signed-out":
            view = createTemporaryObject(aboutComponent, testCase)
            break
        case "about-signed-in":
            view = createTemporaryObject(aboutComponent, testCase, { "signedIn": true, "inviteCode": "TVL8K2" })
            break
        case "language":
            view = createTemporaryObject(languageComponent, testCase, { "currentLanguage": runLanguage })
            break
        }
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        grabImage(testCase).save(pngDirectory + "/shell-" + data.tag + ".png")
    }

    Component {
        id: backgroundComponent
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#532C05" }
                GradientStop { position: 0.5; color: "#0A0701" }
            }
        }
    }
}
