import QtQuick
import QtWebEngine
import Tivolan.Shell

// The web view of the in-app viewer; loaded on demand so that WebEngine costs nothing until then.
WebEngineView {
    id: view

    signal closeRequested()
    // The main page did not load, or the process that drew it ended: the viewer shows its own
    // failure page instead of Chromium's light one.
    signal failed()
    signal loaded()

    // Set once: later changes of the viewer's source keep the page it loaded first.
    property bool loadedOnce: false
    function load(address) {
        if (loadedOnce) return
        loadedOnce = true
        view.url = address
    }

    // Counted while it lives: once the last page is gone, WebEngine's memory goes back to the system.
    Component.onCompleted: WebPageLifetime.track(view)

    backgroundColor: "transparent"
    settings.errorPageEnabled: false
    onLoadingChanged: (loadRequest) => {
        if (loadRequest.status === WebEngineView.LoadFailedStatus)
            view.failed()
        else if (loadRequest.status === WebEngineView.LoadSucceededStatus)
            view.loaded()
    }
    onRenderProcessTerminated: (terminationStatus, exitCode) => {
        if (terminationStatus !== WebEngineView.NormalTerminationStatus)
            view.failed()
    }
    // Script and redirect navigations to "tivolanback:" must reach the policy below; whether an
    // unknown scheme leaves the app is decided there, never by WebEngine itself.
    settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes

    // WebLinkPolicy.Action: allow 0, close 1, openExternally 2.
    onNavigationRequested: (request) => {
        switch (WebLinkPolicy.actionFor(request.url)) {
        case 1:
            request.reject()
            view.closeRequested()
            break
        case 2:
            request.reject()
            DesktopLinks.open(request.url)
            break
        default:
            // Other schemes are left to the web view, which loads only its own; nothing else is
            // handed to the desktop.
            if (WebPageSource.loadsInView(request.url))
                request.accept()
            else
                request.reject()
        }
    }
}
