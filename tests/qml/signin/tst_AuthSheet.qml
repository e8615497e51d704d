import QtQuick
import QtTest
import Tivolan.SignIn
import Tivolan.Controls

// The sign-in sheet on the real sign-in view model (`rig`, over fake services).
TestCase {
    id: testCase
    name: "AuthSheet"
    width: 402
    height: 874
    when: windowShown
    visible: true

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
        rig.reset(state ?? {})
        auth = rig.auth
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

    function test_entry_controls_call_the_view_model_data() {
        return [{ tag: "google", button: "auth.googleButton", flag: "isGoogleLoading" },
                { tag: "apple", button: "auth.appleButton", flag: "isAppleLoading" }]
    }
    function test_entry_controls_call_the_view_model(data) {
        makeSheet()
        mouseClick(find(data.button))
        verify(auth[data.flag])
        compare(rig.browserStarts(), 1)
        mouseClick(find("auth.registerLink"))
        compare(auth.step, AuthViewModel.EmailRegister)
    }

    // The floating mascot stops while the window is minimised and floats again when it is back.
    function test_the_entry_mascot_rests_in_a_minimised_window() {
        rig.reset({})
        auth = rig.auth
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
        rig.showToast("shown")
        mouseClick(find("auth.close"))  // never disabled, not even while a sign-in runs
        verify(!rig.toasts.current, "closing clears the toast")
        rig.showToast("shown")
        mouseClick(sheet, 10, 10)        // the backdrop
        verify(!rig.toasts.current)
        compare(sheet.dismissed, 2)
        mouseClick(panel(), panel().width / 2, panel().height - 5)  // the panel itself
        compare(sheet.dismissed, 2)
    }

    function test_a_busy_provider_spins_alone_and_offers_cancel() {
        makeSheet({ "isGoogleLoading": true })
        const google = find("auth.googleButton")
        verify(google.isLoading)
        mouseClick(google)
        compare(rig.browserStarts(), 1)
        mouseClick(find("auth.appleButton"))  // the other stays usable; the view model refuses
        compare(rig.browserStarts(), 1)
        verify(!auth.isAppleLoading)
        verify(find("auth.browserWaiting").visible)
        mouseClick(find("auth.cancelWaiting"))
        tryVerify(() => !auth.isGoogleLoading)
        verify(!find("auth.browserWaiting").visible)
    }

    function test_login_page_switches_modes_and_keeps_the_email() {
        makeSheet({ "step": AuthViewModel.EmailLogin, "loginMode": AuthViewModel.Password, "loginEmail": "a@b.cc",
                    "loginPassword": "secret" })
        const email = find("auth.loginEmail")
        compare(email.text, "a@b.cc")
        mouseClick(find("auth.tab.code"))
        compare(auth.loginMode, AuthViewModel.Code)
        tryCompare(find("auth.passwordForm"), "visible", false)
        compare(find("auth.loginEmailCode").text, "a@b.cc")
        mouseClick(find("auth.tab.password"))
        tryCompare(find("auth.passwordForm"), "opacity", 1)
        compare(find("auth.loginPassword").text, "secret")
    }

    function test_login_buttons_follow_the_busy_flags() {
        makeSheet({ "step": AuthViewModel.EmailLogin, "loginMode": AuthViewModel.Password,
                    "loginEmail": "person@example.com", "loginPassword": "secret1", "isLoading": true })
        verify(find("auth.loginButton").isLoading)
        verify(!find("auth.googleButton").enabled)
        verify(!find("auth.appleButton").enabled)
        compare(rig.calls("login"), 1)
        rig.failNextReply()
        rig.release()
        tryVerify(() => !auth.isLoading)
        auth.startThirdPartySignIn("apple")
        verify(auth.isAppleLoading)
        verify(!find("auth.loginButton").enabled)
        verify(find("auth.googleButton").enabled)
        mouseClick(find("auth.loginButton"))
        compare(rig.calls("login"), 1)
        auth.cancelThirdPartyWaiting()
        tryVerify(() => !auth.isAppleLoading)
        mouseClick(find("auth.loginButton"))
        compare(rig.calls("login"), 2)
    }

    function test_focus_border_and_placeholder() {
        makeSheet({ "step": AuthViewModel.EmailLogin, "loginMode": AuthViewModel.Password })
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
        makeSheet({ "step": AuthViewModel.ForgotPassword, "forgotEmail": "person@example.com",
                    "forgotCode": "123456", "forgotNewPassword": "hunter22", "forgotConfirmPassword": "hunter22",
                    "codeCountdown": 42 })
        const newPassword = find("auth.newPassword")
        mouseClick(findChild(newPassword, "auth.passwordVisibility"))
        verify(auth.isNewPasswordVisible)
        verify(!auth.isConfirmPasswordVisible)
        const send = findChild(find("auth.forgotCode"), "auth.sendCode")
        verify(!send.enabledState)
        compare(send.text, qsTrId("auth.codeResend").arg(42))
        mouseClick(send)
        compare(rig.calls("resetPassword"), 0)
        rig.advanceSeconds(42)
        compare(auth.codeCountdown, 0)
        verify(send.enabledState)
        compare(String(send.color), String(Qt.color("#F2A63B")))
        mouseClick(send)
        compare(rig.calls("resetPassword"), 1)
        tryVerify(() => !auth.isLoading)
        verify(!send.enabledState, "the code was sent: a new countdown runs")
        compare(send.text, qsTrId("auth.codeResend").arg(60))
        rig.failNextReply()
        mouseClick(find("auth.resetButton"))
        compare(rig.calls("confirmResetPassword"), 1)
        tryVerify(() => !auth.isLoading)
        mouseClick(find("auth.back"))
        compare(auth.step, AuthViewModel.EmailLogin)
    }

    function test_register_prefills_only_an_empty_invitation() {
        makeSheet({ "step": AuthViewModel.EmailRegister, "savedCode": "SAVED1" })
        tryCompare(auth, "registerInvitationCode", "SAVED1")
        auth.registerInvitationCode = ""
        compare(find("auth.registerInvitation").text, "")  // cleared stays cleared on this visit
        auth.goTo(AuthViewModel.Entry)
        auth.registerInvitationCode = "TYPED"
        auth.goTo(AuthViewModel.EmailRegister)
        tryVerify(() => visibleNamed(sheet, "auth.registerInvitation").length === 1, 5000, "the page is shown again")
        compare(auth.registerInvitationCode, "TYPED")
        auth.goTo(AuthViewModel.Entry)
        auth.registerInvitationCode = ""
        auth.goTo(AuthViewModel.EmailRegister)
        tryCompare(auth, "registerInvitationCode", "SAVED1", 5000, "an empty field is filled again")
    }

    function test_terms_row_toggles_and_links_open_in_the_browser() {
        makeSheet({ "step": AuthViewModel.EmailRegister })
        mouseClick(find("auth.termsCheckbox"))
        compare(auth.agreedToTerms, false)
        const text = find("auth.termsText")
        const terms = auth.termsPageURL()
        verify(terms.startsWith("https://"), terms)
        verify(text.text.indexOf(terms) >= 0)
        text.linkActivated(terms)
        compare(sheet.links, [terms])
        compare(auth.agreedToTerms, false)
    }

    function test_panel_height_follows_the_page_and_the_window() {
        makeSheet({ "step": AuthViewModel.ForgotPassword })
        const compact = panel().height
        verify(compact > 300 && compact < 850, compact)
        makeSheet({ "step": AuthViewModel.EmailRegister }, 500)  // too small: the fields scroll, the block stays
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
            { tag: "login with password",
              state: { "step": AuthViewModel.EmailLogin, "loginMode": AuthViewModel.Password,
                       "loginEmail": "person@example.com", "loginPassword": "secret1" },
              fields: ["auth.loginEmail", "auth.loginPassword"], call: "login" },
            { tag: "login with code",
              state: { "step": AuthViewModel.EmailLogin, "loginMode": AuthViewModel.Code,
                       "loginEmail": "person@example.com", "loginCode": "123456" },
              fields: ["auth.loginEmailCode", "auth.loginCode"], call: "loginWithCode" },
            { tag: "registration",
              state: { "step": AuthViewModel.EmailRegister, "registerEmail": "new@example.com",
                       "registerCode": "123456" },
              fields: ["auth.registerEmail", "auth.registerCode", "auth.registerInvitation"], call: "loginWithCode" },
            { tag: "password reset",
              state: { "step": AuthViewModel.ForgotPassword, "forgotEmail": "person@example.com",
                       "forgotCode": "123456", "forgotNewPassword": "newpass1", "forgotConfirmPassword": "newpass1" },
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
        rig.holdReplies()
        keyClick(Qt.Key_Return)
        compare(rig.calls(data.call), 1)
        verify(auth.isLoading)
        // Busy, the button takes no click and Return does nothing either.
        fields[fields.length - 1].focusEntry()
        keyClick(Qt.Key_Enter)
        compare(rig.calls(data.call), 1)
    }

    function test_render_data() {
        const login = AuthViewModel.EmailLogin
        const password = AuthViewModel.Password
        return [
            { tag: "entry", state: {} },
            { tag: "entry-google-waiting", state: { "isGoogleLoading": true } },
            { tag: "login-password", state: { "step": login, "loginMode": password, "loginEmail": "person@example.com",
                                              "loginPassword": "secret1" } },
            { tag: "login-password-visible-focus", focus: "auth.loginEmail",
              state: { "step": login, "loginMode": password, "loginEmail": "person@example.com",
                       "loginPassword": "secret1", "isPasswordVisible": true } },
            { tag: "login-code-countdown", state: { "step": login, "loginMode": AuthViewModel.Code,
                                                    "loginEmail": "person@example.com", "codeCountdown": 59 } },
            { tag: "login-busy", state: { "step": login, "loginMode": password, "loginEmail": "person@example.com",
                                          "loginPassword": "secret1", "isLoading": true } },
            { tag: "login-error-fill", toast: qsTrId("authVM.fillBoth").arg(qsTrId("authVM.password")),
              state: { "step": login, "loginMode": password } },
            { tag: "login-error-terms", toast: qsTrId("authVM.agreeFirst"),
              state: { "step": login, "loginMode": password, "agreedToTerms": false,
                       "loginEmail": "person@example.com", "loginPassword": "secret1" } },
            { tag: "login-error-email", toast: qsTrId("authVM.invalidEmailFormat"),
              state: { "step": login, "loginMode": password, "loginEmail": "person@example",
                       "loginPassword": "secret1" } },
            { tag: "register", state: { "step": AuthViewModel.EmailRegister, "savedCode": "TV8K2Q" } },
            { tag: "register-sending-small-window", window: 560,
              state: { "step": AuthViewModel.EmailRegister, "registerEmail": "new@example.com", "isCodeSending": true } },
            { tag: "register-error-check", toast: qsTrId("authVM.checkInfo"),
              state: { "step": AuthViewModel.EmailRegister, "registerEmail": "new@example.com" } },
            { tag: "forgot", state: { "step": AuthViewModel.ForgotPassword } },
            { tag: "forgot-filled", state: { "step": AuthViewModel.ForgotPassword, "forgotEmail": "person@example.com",
                                             "forgotCode": "123456", "forgotNewPassword": "newpass1",
                                             "forgotConfirmPassword": "newpass1", "isNewPasswordVisible": true,
                                             "codeCountdown": 12 } },
            { tag: "forgot-error-network", toast: qsTrId("authVM.networkError"),
              state: { "step": AuthViewModel.ForgotPassword } },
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
