import QtQuick
import QtTest
import Tivolan.SignIn

TestCase {
    id: testCase
    name: "AuthSheet"
    width: 402
    height: 874
    when: windowShown
    visible: true

    Component { id: authComponent; FakeAuthViewModel {} }
    Component {
        id: sheetComponent
        AuthSheetView {
            width: testCase.width
            height: testCase.height
            animated: false
            property int dismissed: 0
            property var links: []
            onDismissRequested: dismissed += 1
            onLinkActivated: (url) => links = links.concat([url])
        }
    }
    // A stand-in for the shell's toast, to see the error texts over the pages.
    Component {
        id: toastComponent
        Rectangle {
            property alias text: label.text
            x: 24
            y: 48
            width: testCase.width - 48
            height: label.implicitHeight + 24
            radius: 14
            color: Qt.rgba(0.16, 0.06, 0.06, 0.95)
            border.color: Qt.rgba(1.0, 0.22, 0.235, 0.8)
            Text {
                id: label
                anchors.centerIn: parent
                width: parent.width - 32
                color: "white"
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    property var auth
    property var sheet

    function makeSheet(state, windowHeight) {
        // Kept past the sheet (temporary objects go first), so no binding reads a vanished model.
        auth = authComponent.createObject(testCase, state ?? {})
        sheet = createTemporaryObject(sheetComponent, testCase, { "auth": auth, "windowHeight": windowHeight ?? 874 })
        verify(sheet)
        verify(waitForRendering(sheet), "the new sheet is drawn")
        return sheet
    }
    function find(name) {
        const item = findChild(sheet, name)
        verify(item, name)
        return item
    }
    function visibleNamed(item, name, out) {
        out = out ?? []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name && child.visible)
                out.push(child)
            visibleNamed(child, name, out)
        }
        return out
    }
    function panel() { return find("auth.panel") }

    function test_entry_controls_call_the_view_model() {
        makeSheet()
        mouseClick(find("auth.googleButton"))
        mouseClick(find("auth.appleButton"))
        compare(auth.callsNamed("startThirdPartySignIn").map(c => c.argument), ["google", "apple"])
        mouseClick(find("auth.registerLink"))
        compare(auth.step, "emailRegister")
    }

    // The floating mascot stops while the window is minimised and floats again when it is back.
    function test_the_entry_mascot_rests_in_a_minimised_window() {
        auth = authComponent.createObject(testCase, {})
        sheet = createTemporaryObject(sheetComponent, testCase, { "auth": auth, "animated": true })
        verify(sheet)
        const mascot = findChild(sheet, "auth.mascot")
        verify(mascot !== null)
        tryVerify(() => mascot.bouncing)
        const window = testCase.Window.window
        window.showMinimized()
        tryVerify(() => !mascot.bouncing)
        window.showNormal()
        tryVerify(() => mascot.bouncing)
        verify(waitForRendering(sheet), "the restored window draws again")
    }

    function test_close_and_backdrop_dismiss_with_the_toast_cleared() {
        makeSheet({ "isGoogleLoading": true })
        mouseClick(find("auth.close"))  // never disabled, not even while a sign-in runs
        mouseClick(sheet, 10, 10)        // the backdrop
        compare(auth.callsNamed("dismiss").map(c => c.argument), [true, true])
        compare(sheet.dismissed, 2)
        mouseClick(panel(), panel().width / 2, panel().height - 5)  // the panel itself
        compare(auth.callsNamed("dismiss").length, 2)
    }

    function test_a_busy_provider_spins_alone_and_offers_cancel() {
        makeSheet({ "isGoogleLoading": true })
        const google = find("auth.googleButton")
        verify(google.isLoading)
        mouseClick(google)
        compare(auth.callsNamed("startThirdPartySignIn").length, 0)
        mouseClick(find("auth.appleButton"))  // the other stays usable; the view model refuses
        compare(auth.callsNamed("startThirdPartySignIn").length, 1)
        verify(find("auth.browserWaiting").visible)
        mouseClick(find("auth.cancelWaiting"))
        compare(auth.callsNamed("cancelThirdPartyWaiting").length, 1)
        auth.isGoogleLoading = false
        verify(!find("auth.browserWaiting").visible)
    }

    function test_login_page_switches_modes_and_keeps_the_email() {
        makeSheet({ "step": "emailLogin", "loginEmail": "a@b.cc", "loginPassword": "secret" })
        const email = find("auth.loginEmail")
        compare(email.text, "a@b.cc")
        mouseClick(find("auth.tab.code"))
        compare(auth.loginMode, "code")
        tryCompare(find("auth.passwordForm"), "visible", false)
        compare(find("auth.loginEmailCode").text, "a@b.cc")
        mouseClick(find("auth.tab.password"))
        tryCompare(find("auth.passwordForm"), "opacity", 1)
        compare(find("auth.loginPassword").text, "secret")
    }

    function test_login_buttons_follow_the_busy_flags() {
        makeSheet({ "step": "emailLogin", "isLoading": true })
        verify(find("auth.loginButton").isLoading)
        verify(!find("auth.googleButton").enabled)
        verify(!find("auth.appleButton").enabled)
        auth.isLoading = false
        auth.isAppleLoading = true
        verify(!find("auth.loginButton").enabled)
        verify(find("auth.googleButton").enabled)
        mouseClick(find("auth.loginButton"))
        compare(auth.callsNamed("loginWithEmail").length, 0)
        auth.isAppleLoading = false
        mouseClick(find("auth.loginButton"))  // an empty form still reaches the view model
        compare(auth.callsNamed("loginWithEmail").length, 1)
    }

    function test_focus_border_and_placeholder() {
        makeSheet({ "step": "emailLogin" })
        const field = find("auth.loginEmail")
        verify(findChild(field, "auth.placeholder").opacity === 1)
        mouseClick(field)
        verify(field.isFocused)
        compare(String(findChild(field, "auth.fieldBorder").border.color), String(Qt.color("#F2A63B")))
        keyClick(Qt.Key_A)
        compare(auth.loginEmail, "a")
        verify(findChild(field, "auth.placeholder").opacity === 0)
        mouseClick(find("auth.tab.code"))  // a change of mode removes the focus
        verify(!field.isFocused)
    }

    function test_password_eye_and_code_button_states() {
        makeSheet({ "step": "forgotPassword", "forgotNewPassword": "hunter22", "codeCountdown": 42 })
        const newPassword = find("auth.newPassword")
        mouseClick(findChild(newPassword, "auth.passwordVisibility"))
        verify(auth.isNewPasswordVisible)
        verify(!auth.isConfirmPasswordVisible)
        const send = findChild(find("auth.forgotCode"), "auth.sendCode")
        verify(!send.enabledState)
        compare(send.text, qsTrId("auth.codeResend").arg(42))
        mouseClick(send)
        compare(auth.callsNamed("forgotPassword").length, 0)
        auth.codeCountdown = 0
        auth.isCodeSending = true
        verify(!send.enabledState)
        compare(send.text, qsTrId("auth.codeSending"))
        compare(String(send.color), String(Qt.color("#F2A63B")))
        auth.isCodeSending = false
        mouseClick(send)
        compare(auth.callsNamed("forgotPassword").length, 1)
        mouseClick(find("auth.resetButton"))
        compare(auth.callsNamed("confirmResetPassword").length, 1)
        mouseClick(find("auth.back"))
        compare(auth.step, "emailLogin")
    }

    function test_register_prefills_only_an_empty_invitation() {
        makeSheet({ "step": "emailRegister", "savedCode": "SAVED1" })
        compare(auth.registerInvitationCode, "SAVED1")
        auth.registerInvitationCode = ""
        compare(find("auth.registerInvitation").text, "")  // cleared stays cleared on this visit
        auth.goTo("entry")
        auth.registerInvitationCode = "TYPED"
        auth.goTo("emailRegister")
        tryVerify(() => auth.callsNamed("prefillInvitationCode").length === 2, 5000, "the page is shown again")
        compare(auth.registerInvitationCode, "TYPED")
        compare(auth.callsNamed("prefillInvitationCode").length, 2)
    }

    function test_terms_row_toggles_and_links_open_in_the_browser() {
        makeSheet({ "step": "emailRegister" })
        mouseClick(find("auth.termsCheckbox"))
        compare(auth.agreedToTerms, false)
        const text = find("auth.termsText")
        verify(text.text.indexOf("https://www.tivolan.com/terms?lang=en") >= 0)
        text.linkActivated("https://www.tivolan.com/terms?lang=en")
        compare(sheet.links, ["https://www.tivolan.com/terms?lang=en"])
        compare(auth.agreedToTerms, false)
    }

    function test_panel_height_follows_the_page_and_the_window() {
        makeSheet({ "step": "forgotPassword" })
        const compact = panel().height
        verify(compact > 300 && compact < 850, compact)
        makeSheet({ "step": "emailRegister" }, 500)  // too small: the fields scroll, the block stays
        compare(panel().height, 476)
        const block = find("auth.registerBottomBlock")
        verify(block.y + block.height <= panel().height + 1)
        makeSheet({}, 20)
        compare(sheet.maxSheetHeight, 0)
        compare(panel().height, 0)
    }

    // Desktop keys in every form: Tab and Shift+Tab go through the fields in reading order, Return
    // submits as the page's button would.
    function test_keyboard_moves_through_the_form_and_return_submits_data() {
        return [
            { tag: "login with password", state: { "step": "emailLogin" },
              fields: ["auth.loginEmail", "auth.loginPassword"], call: "loginWithEmail" },
            { tag: "login with code", state: { "step": "emailLogin", "loginMode": "code" },
              fields: ["auth.loginEmailCode", "auth.loginCode"], call: "loginWithEmail" },
            { tag: "registration", state: { "step": "emailRegister" },
              fields: ["auth.registerEmail", "auth.registerCode", "auth.registerInvitation"], call: "registerAccount" },
            { tag: "password reset", state: { "step": "forgotPassword" },
              fields: ["auth.forgotEmail", "auth.forgotCode", "auth.newPassword", "auth.confirmPassword"],
              call: "confirmResetPassword" },
        ]
    }
    function test_keyboard_moves_through_the_form_and_return_submits(data) {
        makeSheet(data.state)
        const fields = data.fields.map(name => visibleNamed(sheet, name)[0])
        fields.forEach((field, i) => verify(field, data.fields[i]))
        fields[0].focusEntry()
        verify(fields[0].isFocused)
        for (let i = 1; i < fields.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(fields[i].isFocused, data.fields[i] + " after Tab")
        }
        for (let i = fields.length - 2; i >= 0; --i) {
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(fields[i].isFocused, data.fields[i] + " after Shift+Tab")
        }
        keyClick(Qt.Key_Return)
        compare(auth.callsNamed(data.call).length, 1)
        // Busy, the button takes no click and Return does nothing either.
        auth.isLoading = true
        fields[fields.length - 1].focusEntry()
        keyClick(Qt.Key_Enter)
        compare(auth.callsNamed(data.call).length, 1)
    }

    function test_render_data() {
        return [
            { tag: "entry", state: {} },
            { tag: "entry-google-waiting", state: { "isGoogleLoading": true } },
            { tag: "login-password", state: { "step": "emailLogin", "loginEmail": "person@example.com",
                                              "loginPassword": "secret1" } },
            { tag: "login-password-visible-focus", focus: "auth.loginEmail",
              state: { "step": "emailLogin", "loginEmail": "person@example.com", "loginPassword": "secret1",
                       "isPasswordVisible": true } },
            { tag: "login-code-countdown", state: { "step": "emailLogin", "loginMode": "code",
                                                    "loginEmail": "person@example.com", "codeCountdown": 59 } },
            { tag: "login-busy", state: { "step": "emailLogin", "loginEmail": "person@example.com",
                                          "loginPassword": "secret1", "isLoading": true } },
            { tag: "login-error-fill", toast: qsTrId("authVM.fillBoth").arg(qsTrId("authVM.password")),
              state: { "step": "emailLogin" } },
            { tag: "login-error-terms", toast: qsTrId("authVM.agreeFirst"),
              state: { "step": "emailLogin", "agreedToTerms": false, "loginEmail": "person@example.com",
                       "loginPassword": "secret1" } },
            { tag: "login-error-email", toast: qsTrId("authVM.invalidEmailFormat"),
              state: { "step": "emailLogin", "loginEmail": "person@example", "loginPassword": "secret1" } },
            { tag: "register", state: { "step": "emailRegister", "savedCode": "TV8K2Q" } },
            { tag: "register-sending-small-window", window: 560,
              state: { "step": "emailRegister", "registerEmail": "new@example.com", "isCodeSending": true } },
            { tag: "register-error-check", toast: qsTrId("authVM.checkInfo"),
              state: { "step": "emailRegister", "registerEmail": "new@example.com" } },
            { tag: "forgot", state: { "step": "forgotPassword" } },
            { tag: "forgot-filled", state: { "step": "forgotPassword", "forgotEmail": "person@example.com",
                                             "forgotCode": "123456", "forgotNewPassword": "newpass1",
                                             "forgotConfirmPassword": "newpass1", "isNewPasswordVisible": true,
                                             "codeCountdown": 12 } },
            { tag: "forgot-error-network", toast: qsTrId("authVM.networkError"), state: { "step": "forgotPassword" } },
            { tag: "third-party-error", toast: qsTrId("thirdParty.tokenExchangeFailed").arg(400), state: {} }
        ]
    }
    function test_render(data) {
        makeSheet(data.state, data.window)
        if (data.window)
            sheet.height = data.window
        if (data.focus)
            mouseClick(find(data.focus))
        if (data.toast)
            createTemporaryObject(toastComponent, sheet, { "text": data.toast })
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        wait(0)
        const image = grabImage(sheet)
        compare(image.width, testCase.width)
        image.save(pngDirectory + "/signin-" + data.tag + ".png")
    }
}
