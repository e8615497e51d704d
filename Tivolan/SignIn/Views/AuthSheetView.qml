import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design
import Tivolan.SignIn

// The sign-in sheet: a panel rising from the bottom over a dimmed backdrop, showing the page that
// `auth.step` names. Pages slide in from the trailing edge and out to the leading edge when the
// view model animates the change; closing and signing in jump back to the entry page.
Item {
    id: sheet

    required property AuthViewModel auth
    // The window's height (ScreenMetrics.height); the panel is at most 24 points shorter.
    property real windowHeight: height
    // The service's terms and privacy pages in the app language.
    property string termsURL: auth.termsPageURL()
    property string privacyURL: auth.privacyPageURL()
    // Off for still pictures.
    property bool animated: true

    // The view model asks for the sheet to close (backdrop, close button, a successful sign-in).
    signal dismissRequested()
    // A link in the sheet's text: hand it to the desktop.
    signal linkActivated(string url)

    readonly property real maxSheetHeight: Math.max(0, windowHeight - 24)
    // Where the panel hides what lies beneath, following its rise: below its rounded top, and
    // between its rounded corners.
    readonly property var opaqueRects: Covers.roundedTop(0, panel.y + rise.y, width, panel.height, 48)

    Connections {
        target: sheet.auth
        function onDismissRequested() { sheet.dismissRequested() }
        function onStepAnimated() { sheet.nextTransitionAnimated = true }
        function onStepChanged() { sheet.showStep() }
    }
    property bool nextTransitionAnimated: false

    function pageFor(step) {
        switch (step) {
        case AuthViewModel.EmailLogin: return emailLoginPage
        case AuthViewModel.EmailRegister: return emailRegisterPage
        case AuthViewModel.ForgotPassword: return forgotPasswordPage
        default: return entryPage
        }
    }
    function showStep() {
        const operation = nextTransitionAnimated && animated ? StackView.Transition : StackView.Immediate
        nextTransitionAnimated = false
        pages.replace(null, pageFor(auth.step), {}, operation)
    }
    Component.onCompleted: pages.replace(null, pageFor(auth.step), {}, StackView.Immediate)

    Rectangle {
        id: backdrop
        objectName: "auth.backdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        // Fades in as the panel rises.
        NumberAnimation on opacity { running: sheet.animated; from: 0; to: 1; duration: 250 }
        MouseArea {
            anchors.fill: parent
            onClicked: sheet.auth.dismiss(true)
        }
    }

    Item {
        id: panel
        objectName: "auth.panel"
        width: parent.width
        height: Math.min(sheet.maxSheetHeight, pages.currentItem ? pages.currentItem.implicitHeight : 0)
        anchors.bottom: parent.bottom
        clip: true
        // Moves in from the bottom edge when the sheet is shown.
        transform: Translate { id: rise; y: 0 }
        NumberAnimation {
            target: rise
            property: "y"
            running: sheet.animated
            from: sheet.height
            to: 0
            duration: 300
            easing.type: Easing.OutCubic
        }
        Behavior on height {
            enabled: sheet.animated
            NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
        }

        Rectangle {
            // Two rounded top corners; the bottom ones fall outside the panel.
            width: parent.width
            height: parent.height + 48
            radius: 48
            color: AppColors.primaryBackground
            border.width: 1
            border.color: AppColors.strokeSubtle
        }
        MouseArea {
            // Clicks on the panel never reach the backdrop.
            anchors.fill: parent
        }
        StackView {
            id: pages
            anchors.fill: parent
            replaceEnter: Transition {
                XAnimator { from: pages.width; to: 0; duration: 350; easing.type: Easing.OutCubic }
            }
            replaceExit: Transition {
                XAnimator { from: 0; to: -pages.width; duration: 350; easing.type: Easing.OutCubic }
            }
        }
    }

    Component {
        id: entryPage
        LoginEntryView {
            auth: sheet.auth
            maxSheetHeight: sheet.maxSheetHeight
            animated: sheet.animated
        }
    }
    Component {
        id: emailLoginPage
        EmailLoginView {
            auth: sheet.auth
            maxSheetHeight: sheet.maxSheetHeight
            termsURL: sheet.termsURL
            privacyURL: sheet.privacyURL
            onLinkActivated: (url) => sheet.linkActivated(url)
        }
    }
    Component {
        id: emailRegisterPage
        EmailRegisterView {
            auth: sheet.auth
            maxSheetHeight: sheet.maxSheetHeight
            termsURL: sheet.termsURL
            privacyURL: sheet.privacyURL
            onLinkActivated: (url) => sheet.linkActivated(url)
        }
    }
    Component {
        id: forgotPasswordPage
        ForgotPasswordView {
            auth: sheet.auth
            maxSheetHeight: sheet.maxSheetHeight
        }
    }
}
