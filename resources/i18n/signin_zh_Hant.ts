<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="authVM.invalidEmail">
        <source>Please enter a valid email address</source>
        <translation>請輸入有效的電子郵件地址</translation>
    </message>
    <message id="authVM.codeSentToast">
        <source>Verification code sent, please check your inbox</source>
        <translation>驗證碼已發送，請查收郵件</translation>
    </message>
    <message id="authVM.fillBoth">
        <source>Please enter your email and %1</source>
        <translation>請輸入電子郵件和%1</translation>
    </message>
    <message id="authVM.password">
        <source>password</source>
        <translation>密碼</translation>
    </message>
    <message id="authVM.code">
        <source>verification code</source>
        <translation>驗證碼</translation>
    </message>
    <message id="authVM.agreeFirst">
        <source>Please agree to the Terms and Privacy Policy before signing in</source>
        <translation>請先閱讀並同意使用者協議和隱私權政策</translation>
    </message>
    <message id="authVM.invalidEmailFormat">
        <source>The email address is not valid</source>
        <translation>電子郵件格式不正確</translation>
    </message>
    <message id="authVM.loginSuccess">
        <source>Signed in</source>
        <translation>登入成功</translation>
    </message>
    <message id="authVM.loginFailed">
        <source>Sign-in failed, please try again</source>
        <translation>登入失敗，請重試</translation>
    </message>
    <message id="authVM.checkInfo">
        <source>Please check what you entered</source>
        <translation>請檢查填寫的資訊</translation>
    </message>
    <message id="authVM.agreeTermsFirst">
        <source>Please agree to the Terms and Privacy Policy before registering</source>
        <translation>請先同意使用者協議和隱私權政策再註冊</translation>
    </message>
    <message id="authVM.registerSuccess">
        <source>Registered and signed in</source>
        <translation>註冊成功</translation>
    </message>
    <message id="authVM.registerFailed">
        <source>Registration failed, please try again</source>
        <translation>註冊失敗，請重試</translation>
    </message>
    <message id="authVM.enterEmail">
        <source>Please enter your email</source>
        <translation>請輸入電子郵件</translation>
    </message>
    <message id="authVM.resetSent">
        <source>Reset code sent, please check your inbox</source>
        <translation>重設驗證碼已發送，請查收郵件</translation>
    </message>
    <message id="authVM.sendFailed">
        <source>Could not send the code, please try again</source>
        <translation>發送失敗，請重試</translation>
    </message>
    <message id="authVM.resetSuccess">
        <source>Password reset, please sign in</source>
        <translation>密碼已重設，請登入</translation>
    </message>
    <message id="authVM.resetFailed">
        <source>Password reset failed, please try again</source>
        <translation>重設密碼失敗，請重試</translation>
    </message>
    <message id="authVM.networkError">
        <source>Network error, please try again later</source>
        <translation>網路異常，請稍後重試</translation>
    </message>
    <message id="thirdParty.configMissing">
        <source>This sign-in option is not available in this version</source>
        <translation>目前版本暫不支援此登入方式</translation>
    </message>
    <message id="thirdParty.callbackMalformed">
        <source>The sign-in answer could not be read, please try again</source>
        <translation>授權回呼異常，請重試</translation>
    </message>
    <message id="thirdParty.authorizationDenied">
        <source>Authorization was refused</source>
        <translation>授權未通過</translation>
    </message>
    <message id="thirdParty.tokenExchangeFailed">
        <source>Sign-in could not be completed (HTTP %1)</source>
        <translation>登入憑證取得失敗 (HTTP %1)</translation>
    </message>
    <message id="thirdParty.unexpected">
        <source>Something went wrong, please try again</source>
        <translation>發生異常，請重試</translation>
    </message>
    <message id="thirdParty.idTokenInvalid">
        <source>The sign-in could not be verified, please try again</source>
        <translation>登入憑證驗證失敗，請重試</translation>
    </message>
    <message id="thirdParty.stateMismatch">
        <source>The sign-in did not match this request, please try again</source>
        <translation>登入請求驗證失敗，請重試</translation>
    </message>
    <message id="auth.loginTitle">
        <source>Sign in with email</source>
        <translation>電子郵件登入</translation>
    </message>
    <message id="auth.loginButton">
        <source>Sign in</source>
        <translation>登入</translation>
    </message>
    <message id="auth.otherLogin">
        <source>Or continue with</source>
        <translation>其他登入方式</translation>
    </message>
    <message id="auth.google">
        <source>Continue with Google</source>
        <translation>透過 Google 登入</translation>
    </message>
    <message id="auth.apple">
        <source>Continue with Apple</source>
        <translation>透過 Apple 登入</translation>
    </message>
    <message id="auth.emailLogin">
        <source>Continue with email</source>
        <translation>透過電子郵件登入</translation>
    </message>
    <message id="auth.noAccount">
        <source>No account yet? </source>
        <translation>還沒有帳號？</translation>
    </message>
    <message id="auth.registerNow">
        <source>Register</source>
        <translation>立即註冊</translation>
    </message>
    <message id="auth.haveAccount">
        <source>Already have an account? </source>
        <translation>已有帳號？</translation>
    </message>
    <message id="auth.loginNow">
        <source>Sign in</source>
        <translation>立即登入</translation>
    </message>
    <message id="auth.emailPlaceholder">
        <source>Email</source>
        <translation>請輸入電子郵件</translation>
    </message>
    <message id="auth.passwordPlaceholder">
        <source>Password</source>
        <translation>請輸入密碼</translation>
    </message>
    <message id="auth.codePlaceholder">
        <source>Verification code</source>
        <translation>請輸入驗證碼</translation>
    </message>
    <message id="auth.inviteCodePlaceholder">
        <source>Invitation code (optional)</source>
        <translation>邀請碼（選填）</translation>
    </message>
    <message id="auth.newPasswordPlaceholder">
        <source>New password</source>
        <translation>請輸入新密碼</translation>
    </message>
    <message id="auth.confirmPasswordPlaceholder">
        <source>Repeat the new password</source>
        <translation>請再次輸入新密碼</translation>
    </message>
    <message id="auth.forgotPassword">
        <source>Forgot password?</source>
        <translation>忘記密碼？</translation>
    </message>
    <message id="auth.registerTitle">
        <source>Create an account</source>
        <translation>註冊帳號</translation>
    </message>
    <message id="auth.registerButton">
        <source>Register</source>
        <translation>註冊</translation>
    </message>
    <message id="auth.forgotTitle">
        <source>Reset password</source>
        <translation>重設密碼</translation>
    </message>
    <message id="auth.resetButton">
        <source>Reset password</source>
        <translation>重設密碼</translation>
    </message>
    <message id="auth.tabPassword">
        <source>Password</source>
        <translation>密碼登入</translation>
    </message>
    <message id="auth.tabCode">
        <source>Verification code</source>
        <translation>驗證碼登入</translation>
    </message>
    <message id="auth.getCode">
        <source>Get code</source>
        <translation>取得驗證碼</translation>
    </message>
    <message id="auth.codeSending">
        <source>Sending…</source>
        <translation>發送中…</translation>
    </message>
    <message id="auth.codeResend">
        <source>Resend in %1 s</source>
        <translation>%1 秒後重發</translation>
    </message>
    <message id="auth.agreePrefix">
        <source>I have read and agree to the</source>
        <translation>我已閱讀並同意</translation>
    </message>
    <message id="auth.terms">
        <source>Terms of Service</source>
        <translation>《使用者協議》</translation>
    </message>
    <message id="auth.agreeAnd">
        <source>and</source>
        <translation>和</translation>
    </message>
    <message id="auth.privacy">
        <source>Privacy Policy</source>
        <translation>《隱私權政策》</translation>
    </message>
    <message id="auth.waitingBrowser">
        <source>Finish signing in in your browser</source>
        <translation>請在瀏覽器中完成登入</translation>
    </message>
    <message id="auth.cancelWaiting">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
