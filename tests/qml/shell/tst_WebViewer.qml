import QtQuick
import QtTest
import Tivolan.Shell

TestCase {
    id: testCase
    name: "WebViewer"
    width: 402
    height: 874
    when: windowShown
    visible: true

    Component {
        id: viewerComponent
        InAppWebView {
            anchors.fill: parent
            title: "Help"
            property int closes: 0
            property int backs: 0
            onClose: closes += 1
            onBack: backs += 1
        }
    }

    function openPage() {
        openedLinks.clear()
        const viewer = createTemporaryObject(viewerComponent, testCase, { "url": testPagesDir + "/page.html" })
        const loader = findChild(viewer, "webPageLoader")
        tryVerify(() => loader.item !== null, 20000)
        tryVerify(() => loader.item.loadProgress === 100 && !loader.item.loading, 20000)
        return { viewer: viewer, web: loader.item }
    }

    function click(web, id) {
        web.runJavaScript("document.getElementById('" + id + "').click()")
    }

    function test_links_follow_the_policy() {
        const page = openPage()
        const start = page.web.url.toString()

        click(page.web, "mail")
        tryCompare(openedLinks, "urls", ["mailto:help@example.com"], 10000)
        compare(page.web.url.toString(), start)

        // A scheme that only begins with a listed name stays in the view and never reaches the desktop.
        click(page.web, "other")
        click(page.web, "mail")
        tryCompare(openedLinks, "urls", ["mailto:help@example.com", "mailto:help@example.com"], 10000)
        compare(page.viewer.closes, 0)

        click(page.web, "cased")
        tryCompare(page.viewer, "closes", 1, 10000)
        compare(page.web.url.toString(), start)
    }

    function test_page_that_cannot_load_shows_the_apps_own_failure_page() {
        const viewer = createTemporaryObject(viewerComponent, testCase, { "url": testPagesDir + "/no-such-page.html" })
        const failure = findChild(viewer, "webLoadFailed")
        verify(!failure.visible)
        tryVerify(() => failure.visible, 20000)
        compare(findChild(viewer, "webLoadFailedTitle").text, qsTrId("web.loadFailed"))
        verify(qsTrId("web.loadFailed") !== "web.loadFailed")
        // The header stays usable above it.
        mouseClick(findChild(viewer, "webBack"))
        compare(viewer.backs, 1)
        waitForRendering(viewer)
        grabImage(viewer).save(pngDirectory + "/web_load_failed.png")

        // Trying again with the page still missing fails again; nothing else happens.
        mouseClick(findChild(viewer, "webRetry"))
        tryVerify(() => failure.visible, 20000)
        compare(viewer.closes, 0)
    }

    function test_page_that_loads_shows_no_failure_page() {
        const page = openPage()
        verify(!findChild(page.viewer, "webLoadFailed").visible)
        // Links the policy turns away are not load failures either.
        click(page.web, "mail")
        tryCompare(openedLinks, "urls", ["mailto:help@example.com"], 10000)
        click(page.web, "cased")
        tryCompare(page.viewer, "closes", 1, 10000)
        verify(!findChild(page.viewer, "webLoadFailed").visible)
    }

    function test_header_and_empty_address() {
        const viewer = createTemporaryObject(viewerComponent, testCase, { "url": "not a url", "showsHeader": true })
        verify(!findChild(viewer, "webPageLoader").active)
        mouseClick(findChild(viewer, "webBack"))
        compare(viewer.backs, 1)
        viewer.showsHeader = false
        verify(!findChild(viewer, "webBack").visible)
    }
}
