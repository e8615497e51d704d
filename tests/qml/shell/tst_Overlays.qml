import QtQuick
import QtTest
import Tivolan.Controls

TestCase {
    id: testCase
    name: "Overlays"
    width: 402
    height: 874
    when: windowShown
    visible: true

    Component { id: toastComponent; ToastOverlay { anchors.fill: parent } }
    Component { id: loadingComponent; LottieLoadingView { anchors.fill: parent } }
    Component {
        id: underneathComponent
        MouseArea {
            anchors.fill: parent
            property int clicks: 0
            onClicked: clicks += 1
        }
    }

    function textOf(overlay) {
        return findChild(overlay, "toastText")
    }

    Component {
        id: referenceText
        Text { font.pixelSize: 15; font.weight: Font.DemiBold }
    }

    // The service's own detail text reaches toasts: markup in it is shown as the characters it is,
    // never bold, never a picture fetched from its address.
    function test_toast_shows_markup_as_literal_text() {
        const toast = createTemporaryObject(toastComponent, testCase)
        const markup = "<b>bold</b><img src=\"http://127.0.0.1:9/x.png\">"
        toast.message = { "text": markup, "type": ToastMessage.Error }
        tryCompare(findChild(toast, "toastCard"), "opacity", 1)
        const shown = textOf(toast)
        compare(shown.textFormat, Text.PlainText)
        compare(shown.text, markup)
        const literal = createTemporaryObject(referenceText, testCase, { "text": markup, "textFormat": Text.PlainText })
        const rich = createTemporaryObject(referenceText, testCase, { "text": "<b>bold</b>", "textFormat": Text.RichText })
        compare(shown.implicitWidth, literal.implicitWidth)
        verify(shown.implicitWidth > rich.implicitWidth * 3, "the tags are drawn as text")
    }

    function test_toast_draws_only_a_present_message() {
        const under = createTemporaryObject(underneathComponent, testCase)
        const toast = createTemporaryObject(toastComponent, testCase)
        verify(!toast.present)
        tryCompare(toast, "visible", false)
        mouseClick(testCase, 200, 100)
        compare(under.clicks, 1)   // nothing takes clicks without a message

        toast.message = { "text": "Connected", "type": ToastMessage.Success }
        // The first card is made for this message, and still comes in: it fades in from nothing.
        verify(findChild(toast, "toastCard").opacity < 1, "the first card appears without its fade")
        tryCompare(findChild(toast, "toastCard"), "opacity", 1)
        compare(textOf(toast).text, "Connected")
        compare(findChild(toast, "toastIcon").source.toString(), "qrc:/images/icon_toast_success.svg")
        mouseClick(testCase, 200, 800)
        compare(under.clicks, 2)   // only the card takes clicks
        const card = findChild(toast, "toastCard")
        mouseClick(card, card.width / 2, card.height / 2)
        compare(under.clicks, 2)

        // Another message updates the card in place.
        toast.message = { "text": "Lost", "type": ToastMessage.NetworkWarning }
        compare(textOf(toast).text, "Lost")
        verify(findChild(toast, "toastIcon").source.toString().startsWith("image://tinted/fdc700/icon_warning"))

        toast.message = undefined
        tryCompare(toast, "visible", false)
    }

    function test_toast_truncates_after_two_lines_and_pins_to_its_edge() {
        const toast = createTemporaryObject(toastComponent, testCase, { "alignTop": false })
        toast.message = { "text": "A very long message ".repeat(12), "type": ToastMessage.Error }
        const card = findChild(toast, "toastCard")
        tryCompare(card, "opacity", 1)
        const text = textOf(toast)
        compare(text.lineCount, 2)
        verify(text.truncated)
        tryVerify(() => Math.abs(card.y + card.height - (testCase.height - 12)) < 0.5)
        toast.alignTop = true
        tryVerify(() => Math.abs(card.y - 62) < 0.5)
    }

    function test_loading_backdrop_takes_clicks_only_when_shown() {
        const under = createTemporaryObject(underneathComponent, testCase)
        const loading = createTemporaryObject(loadingComponent, testCase)
        mouseClick(testCase, 20, 20)
        compare(under.clicks, 0)
        loading.showBackdrop = false
        mouseClick(testCase, 20, 20)
        compare(under.clicks, 1)
        const text = findChild(loading, "loadingText")
        verify(text.visible)
        const card = findChild(loading, "loadingCard")
        const withText = card.height
        loading.showText = false
        verify(!text.visible)
        tryCompare(card, "height", loading.size + 48)
        verify(withText > card.height)
        compare(findChild(loading, "loadingAnimation").pagFileName, "marlow_loading")
        verify(findChild(loading, "loadingAnimation").hasComposition)
    }

    function test_render_data() {
        return [
            { tag: "toast-success", kind: "toast", type: ToastMessage.Success, text: qsTrId("payReturn.success") },
            { tag: "toast-error", kind: "toast", type: ToastMessage.Error, text: qsTrId("payReturn.failed") },
            { tag: "toast-warning", kind: "toast", type: ToastMessage.NetworkWarning,
              text: qsTrId("authVM.sessionExpired") },
            { tag: "toast-info", kind: "toast", type: ToastMessage.Info, text: qsTrId("network.restored") },
            { tag: "toast-network-lost", kind: "toast", type: ToastMessage.NetworkWarning, text: qsTrId("network.lost") },
            { tag: "profile-toast-copied", kind: "toast", type: ToastMessage.Success,
              text: qsTrId("profile.toastCopyID") },
            { tag: "profile-toast-invite-unavailable", kind: "toast", type: ToastMessage.Error,
              text: qsTrId("profile.toastInviteLinkUnavailable") },
            { tag: "loading", kind: "loading" },
        ]
    }

    function test_render(data) {
        const backdrop = createTemporaryObject(backdropComponent, testCase)
        let view
        if (data.kind === "toast")
            view = createTemporaryObject(toastComponent, testCase, { "message": { "text": data.text, "type": data.type } })
        else
            view = createTemporaryObject(loadingComponent, testCase)
        if (data.kind !== "loading") {
            tryCompare(findChild(view, "toastCard"), "opacity", 1)
            verify(!textOf(view).text.startsWith("network.") && !textOf(view).text.startsWith("profile."),
                   "a translated text, not its id")
        }
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        grabImage(testCase).save(pngDirectory + "/shell-" + data.tag + ".png")
    }

    Component {
        id: backdropComponent
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#532C05" }
                GradientStop { position: 0.5; color: "#0A0701" }
            }
        }
    }
}
