import QtQuick

// Stands in for AuthViewModel: the published state as plain properties, every operation recorded.
QtObject {
    id: fake

    property string step: "entry"
    property string loginMode: "password"
    property string loginEmail: ""
    property string loginPassword: ""
    property string loginCode: ""
    property string registerEmail: ""
    property string registerCode: ""
    property string registerInvitationCode: ""
    property string forgotEmail: ""
    property string forgotCode: ""
    property string forgotNewPassword: ""
    property string forgotConfirmPassword: ""
    property bool agreedToTerms: true
    property bool isPasswordVisible: false
    property bool isConfirmPasswordVisible: false
    property bool isNewPasswordVisible: false
    property bool isCodeSending: false
    property int codeCountdown: 0
    property bool isLoading: false
    property bool isGoogleLoading: false
    property bool isAppleLoading: false
    property string savedCode: ""
    property var calls: []

    signal dismissRequested()
    signal stepAnimated()

    function record(name, argument) { calls = calls.concat([{ "name": name, "argument": argument }]) }
    function callsNamed(name) { return calls.filter(c => c.name === name) }

    function goTo(target) {
        record("goTo", target)
        stepAnimated()
        step = target
    }
    function dismiss(clearToast) {
        record("dismiss", clearToast)
        step = "entry"
        dismissRequested()
    }
    function loginWithEmail() { record("loginWithEmail") }
    function registerAccount() { record("registerAccount") }
    function forgotPassword() { record("forgotPassword") }
    function confirmResetPassword() { record("confirmResetPassword") }
    function sendLoginCode(email) { record("sendLoginCode", email) }
    function sendVerificationCode(email) { record("sendVerificationCode", email) }
    function startThirdPartySignIn(provider) { record("startThirdPartySignIn", provider) }
    function cancelThirdPartyWaiting() { record("cancelThirdPartyWaiting") }
    function prefillInvitationCode() {
        record("prefillInvitationCode")
        if (registerInvitationCode === "" && savedCode !== "")
            registerInvitationCode = savedCode
    }
    function termsPageURL() { return "https://www.tivolan.com/terms?lang=en" }
    function privacyPageURL() { return "https://www.tivolan.com/privacy?lang=en" }
}
