import QtQuick
import QtTest

// The window over the app's real view models: behind the splash the root view is built only after
// the window is up, and its appearance is announced once, and the consent card after it; a still
// picture or a window without the splash builds them at once.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    SignalSpy { id: appeared; signalName: "contentAppeared" }

    property var window: null

    function cleanup() {
        if (window)
            window.destroy()
        window = null
    }

    function named(name) { return findChild(window.contentItem, name) }

    function makeWindow(state) {
        const component = Qt.createComponent("qrc:/qt/qml/Tivolan/App/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, Object.assign({}, harness.windowProperties, state))
        verify(window !== null)
        appeared.clear()
        appeared.target = window
    }

    function test_the_splash_comes_first_and_the_root_view_follows_behind_it() {
        makeWindow({ "showSplash": true, "stillPicture": false })
        verify(named("splashMascot") !== null)
        verify(named("tabBar") === null, "the root view is not built before the window is up")
        compare(named("consentLayer").status, Loader.Null, "the consent card waits for the root view")
        appeared.wait(10000)
        compare(appeared.count, 1)
        verify(named("tabBar") !== null)
        verify(named("homeNav").visible)
        // The splash still covers it.
        verify(named("splashMascot").visible)
        // The consent card follows, still behind the splash.
        tryVerify(() => named("agreeButton") !== null, 5000)
        verify(named("splashMascot").visible)
    }

    // The home mascot rests while the splash and then the consent card hide it, and plays once the
    // card goes. Agreeing is kept for the rest of the run; no later test looks at the card.
    function test_with_the_window_covered_the_home_mascot_rests() {
        makeWindow({ "showSplash": true, "stillPicture": false })
        verify(!window.consent.hasAgreed)
        appeared.wait(10000)
        const mascot = named("home.mascot")
        verify(mascot !== null)
        tryVerify(() => mascot.resting, 5000, "under the splash")
        window.showSplash = false
        tryVerify(() => named("splashMascot") === null)
        verify(named("agreeButton").visible)
        verify(mascot.resting, "under the consent card")
        mouseClick(named("agreeButton"))
        tryVerify(() => mascot.playing, 5000, "the card is fading out")
    }

    function test_without_the_splash_the_root_view_is_there_at_once_data() {
        return [
            { tag: "still picture", state: { "showSplash": true, "stillPicture": true } },
            { tag: "splash over", state: { "showSplash": false, "stillPicture": false } }
        ]
    }
    function test_without_the_splash_the_root_view_is_there_at_once(data) {
        makeWindow(data.state)
        verify(named("tabBar") !== null)
        verify(named("homeNav") !== null)
    }
}
