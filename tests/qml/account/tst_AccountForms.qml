import QtQuick
import QtTest
import Tivolan.Account

// The password and phone-binding forms typed into with the keyboard, on their real models: Tab and
// Shift+Tab go from field to field, never to a button inside a field, so nothing typed is lost.
TestCase {
    id: testCase
    name: "AccountForms"
    width: 402
    height: 780
    when: windowShown
    visible: true

    Component {
        id: passwordComponent
        PasswordSettingView {
            width: testCase.width
            height: testCase.height
        }
    }
    Component {
        id: phoneComponent
        PhoneBindView {
            width: testCase.width
            height: testCase.height
        }
    }

    function find(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }
    // Each character typed; "\t" is Tab, "\b" Shift+Tab.
    function type(keys) {
        for (const key of keys) {
            if (key === "\t")
                keyClick(Qt.Key_Tab)
            else if (key === "\b")
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            else
                keyClick(key)
        }
    }
    function makePassword(changeMode) {
        const screen = createTemporaryObject(passwordComponent, testCase, { "model": rig.passwordModel(changeMode) })
        verify(screen)
        verify(waitForRendering(screen))
        return screen
    }

    function test_password_fields_in_tab_order_data() {
        return [
            { tag: "change", changeMode: true, keys: "a\tb\tc\td\te",
              expected: { "password_old": "ad", "password_new": "be", "password_confirm": "c" } },
            { tag: "change-backwards", changeMode: true, keys: "a\bb\bc\bd",
              expected: { "password_old": "ad", "password_new": "c", "password_confirm": "b" } },
            { tag: "set", changeMode: false, keys: "a\tb\tc",
              expected: { "password_new": "ac", "password_confirm": "b" } },
        ]
    }
    function test_password_fields_in_tab_order(data) {
        const screen = makePassword(data.changeMode)
        // Typing goes to the first field at once, as in the sign-in form.
        type(data.keys)
        compare(screen.model.oldPassword, data.expected["password_old"] ?? "")
        compare(screen.model.newPassword, data.expected["password_new"])
        compare(screen.model.confirmPassword, data.expected["password_confirm"])
        for (const name in data.expected)
            compare(find(screen, name).text, data.expected[name], name)
    }

    // The eye button shows the text and leaves the typing where it was.
    function test_the_eye_button_keeps_the_focus_in_the_field() {
        const screen = makePassword(true)
        type("a\tb")
        const confirm = find(screen, "password_confirm")
        const eye = find(confirm, "password_visibility")
        mouseClick(eye)
        verify(confirm.revealed)
        type("c")
        compare(screen.model.newPassword, "bc")
        compare(screen.model.confirmPassword, "")
    }

    function test_phone_fields_in_tab_order_data() {
        // With digits in the phone field its clear button shows; with a whole number the send-code
        // button is enabled: neither is a stop.
        return [
            { tag: "forwards", keys: "138\t12\t12345678\t34", phone: "13812345678", code: "1234" },
            { tag: "backwards", keys: "138\b12\b9", phone: "1389", code: "12" },
        ]
    }
    function test_phone_fields_in_tab_order(data) {
        const page = createTemporaryObject(phoneComponent, testCase, { "viewModel": rig.phoneBindModel() })
        verify(page)
        verify(waitForRendering(page))
        mouseClick(find(page, "phoneBind.phoneField"))
        type(data.keys)
        compare(page.viewModel.phoneDigits, data.phone)
        compare(page.viewModel.code, data.code)
        verify(find(page, "phoneBind.clearButton").visible)
    }
}
