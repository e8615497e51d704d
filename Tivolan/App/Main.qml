import QtQuick
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Shell
import Tivolan.App

// The one window: 402 wide, at least 780 high. Its content layers the root view, the privacy consent
// card (until agreed) and the splash (once per process). Closing the window hides it and drops its
// content; the app keeps running, and showing it again builds the content anew.
// A plain Window: the controls module is then first needed by the layers loaded behind the splash.
Window {
    id: window

    required property SettingsViewModel settings
    required property PrivacyConsent consent
    required property int defaultHeight
    // The root view's required properties (its view models, built by the composition root), handed
    // on as they are: only the root view declares their types, so their modules load behind the
    // splash, not before the first frame.
    required property var rootView
    // Cleared by the splash; not stored, so the splash shows once per process.
    property bool showSplash: true
    // Pictures: the splash at rest, and the tab shown first (0 connect, 1 profile).
    property bool stillPicture: false
    property int initialTab: 0

    // Behind the splash, the root view's pictures are decoded off the GUI thread.
    Binding { target: ImageDecoding; property: "offThread"; value: window.showSplash && !window.stillPicture }

    // The root view came on screen (at start and after every reopening).
    signal contentAppeared()
    // The root view was built: the next frame shows it. Said at once, so the frame that follows is
    // the one counted; built inside the engine's load() (a picture, a reopened window), it comes
    // before anything is connected, and contentAppeared stands for it.
    signal contentBuilt()

    width: 402
    minimumWidth: 402
    maximumWidth: 402
    minimumHeight: 780
    height: Math.max(defaultHeight, minimumHeight)
    visible: true
    color: AppColors.windowBackground
    title: settings.appDisplayName

    function reopen() {
        content.active = true
        window.show()
        window.raise()
        window.requestActivate()
    }

    onClosing: content.active = false

    Loader {
        id: content
        // The window's own size: its content item is sized only when the resize reaches it, after
        // a picture may already have been taken.
        width: window.width
        height: window.height
        sourceComponent: mainContent
    }

    Component {
        id: mainContent

        Item {
            id: layers
            // Opaque areas over the root view, in window coordinates: the splash once it has faded
            // in, the consent card once it has. The root view rests its animations beneath them.
            readonly property var coverRects: {
                const rects = []
                if (splashLayer.opacity === 1)
                    rects.push(Qt.rect(0, 0, width, height))
                if (consentLayer.opacity === 1 && consentLayer.item)
                    rects.push(...Covers.inWindow(consentLayer.item))
                return rects
            }

            // Behind the splash the root view loads and is built off the way of the first frame,
            // so the splash is on screen at once; a still picture or a reopened window builds it
            // at once. The composition root has its file compiling already (TivolanApp::rootView).
            Loader {
                anchors.fill: parent
                z: 0
                asynchronous: window.showSplash && !window.stillPicture
                Component.onCompleted: setSource("ContentView.qml",
                                                 Object.assign({ "initialTab": window.initialTab,
                                                                 "coverRects": Qt.binding(() => layers.coverRects) },
                                                               window.rootView))
                // contentAppeared from the event loop, never inside the engine's load(): the
                // composition root connects to it once load() has returned.
                // Qt 6.4's tooling takes Qt.callLater for a plain value, not a method.
                onLoaded: {
                    window.contentBuilt()
                    Qt.callLater(() => window.contentAppeared()) // qmllint disable type
                }
                // A root view that cannot load still leaves the consent card to be answered.
                onStatusChanged: if (status === Loader.Error) consentLayer.build()
            }

            FadingLayer {
                id: consentLayer
                objectName: "consentLayer"
                anchors.fill: parent
                z: 50
                shown: !window.consent.hasAgreed
                duration: 300
                asynchronous: window.showSplash && !window.stillPicture
                property bool sourceSet: false
                // Behind the splash it is built once the root view is on screen: both wait there, and
                // the root view is the one to show first. A still picture or a reopened window
                // builds it at once.
                Component.onCompleted: if (!asynchronous) build()
                // By its place among the app's QML modules, so its type loads only when it shows.
                function build() {
                    if (sourceSet)
                        return
                    sourceSet = true
                    setSource("../Shell/PrivacyConsentView.qml", { "consent": window.consent })
                }
            }

            Connections {
                target: window
                function onContentAppeared() { consentLayer.build() }
            }

            // A link that nothing on the desktop opens, said over everything but the splash (the
            // consent card's own links included).
            ToastOverlay {
                objectName: "linkToast"
                anchors.fill: parent
                z: 60
                alignTop: true
                message: DesktopLinks.toast
            }

            FadingLayer {
                id: splashLayer
                anchors.fill: parent
                z: 100
                shown: window.showSplash
                duration: 350
                sourceComponent: SplashView {
                    language: window.settings.currentLanguage
                    still: window.stillPicture
                    onIsShowingChanged: if (!isShowing) window.showSplash = false
                }
            }
        }
    }

    Shortcut {
        objectName: "quitShortcut"
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
}
