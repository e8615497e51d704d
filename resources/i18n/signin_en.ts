<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="authVM.invalidEmail">
        <source>Please enter a valid email address</source>
        <translation>Please enter a valid email address</translation>
    </message>
    <message id="authVM.codeSentToast">
        <source>Verification code sent, please check your inbox</source>
        <translation>Verification code sent, please check your inbox</translation>
    </message>
    <message id="authVM.fillBoth">
        <source>Please enter your email and %1</source>
        <translation>Please enter your email and %1</translation>
    </message>
    <message id="authVM.password">
        <source>password</source>
        <translation>password</translation>
    </message>
    <message id="authVM.code">
        <source>verification code</source>
        <translation>verification code</translation>
    </message>
    <message id="authVM.agreeFirst">
        <source>Please agree to the Terms and Privacy Policy before signing in</source>
        <translation>Please agree to the Terms and Privacy Policy before signing in</translation>
    </message>
    <message id="authVM.invalidEmailFormat">
        <source>The email address is not valid</source>
        <translation>The email address is not valid</translation>
    </message>
    <message id="authVM.loginSuccess">
        <source>Signed in</source>
        <translation>Signed in</translation>
    </message>
    <message id="authVM.loginFailed">
        <source>Sign-in failed, please try again</source>
        <translation>Sign-in failed, please try again</translation>
    </message>
    <message id="authVM.checkInfo">
        <source>Please check what you entered</source>
        <translation>Please check what you entered</translation>
    </message>
    <message id="authVM.agreeTermsFirst">
        <source>Please agree to the Terms and Privacy Policy before registering</source>
        <translation>Please agree to the Terms and Privacy Policy before registering</translation>
    </message>
    <message id="authVM.registerSuccess">
        <source>Registered and signed in</source>
        <translation>Registered and signed in</translation>
    </message>
    <message id="authVM.registerFailed">
        <source>Registration failed, please try again</source>
        <translation>Registration failed, please try again</translation>
    </message>
    <message id="authVM.enterEmail">
        <source>Please enter your email</source>
        <translation>Please enter your email</translation>
    </message>
    <message id="authVM.resetSent">
        <source>Reset code sent, please check your inbox</source>
        <translation>Reset code sent, please check your inbox</translation>
    </message>
    <message id="authVM.sendFailed">
        <source>Could not send the code, please try again</source>
        <translation>Could not send the code, please try again</translation>
    </message>
    <message id="authVM.resetSuccess">
        <source>Password reset, please sign in</source>
        <translation>Password reset, please sign in</translation>
    </message>
    <message id="authVM.resetFailed">
        <source>Password reset failed, please try again</source>
        <translation>Password reset failed, please try again</translation>
    </message>
    <message id="authVM.networkError">
        <source>Network error, please try again later</source>
        <translation>Network error, please try again later</translation>
    </message>
    <message id="thirdParty.configMissing">
        <source>This sign-in option is not available in this version</source>
        <translation>This sign-in option is not available in this version</translation>
    </message>
    <message id="thirdParty.callbackMalformed">
        <source>The sign-in answer could not be read, please try again</source>
        <translation>The sign-in answer could not be read, please try again</translation>
    </message>
    <message id="thirdParty.authorizationDenied">
        <source>Authorization was refused</source>
        <translation>Authorization was refused</translation>
    </message>
    <message id="thirdParty.tokenExchangeFailed">
        <source>Sign-in could not be completed (HTTP %1)</source>
        <translation>Sign-in could not be completed (HTTP %1)</translation>
    </message>
    <message id="thirdParty.unexpected">
        <source>Something went wrong, please try again</source>
        <translation>Something went wrong, please try again</translation>
    </message>
    <message id="thirdParty.idTokenInvalid">
        <source>The sign-in could not be verified, please try again</source>
        <translation>The sign-in could not be verified, please try again</translation>
    </message>
    <message id="thirdParty.stateMismatch">
        <source>The sign-in did not match this request, please try again</source>
        <translation>The sign-in did not match this request, please try again</translation>
    </message>
    <message id="auth.loginTitle">
        <source>Sign in with email</source>
        <translation>Sign in with email</translation>
    </message>
    <message id="auth.loginButton">
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message id="auth.otherLogin">
        <source>Or continue with</source>
        <translation>Or continue with</translation>
    </message>
    <message id="auth.google">
        <source>Continue with Google</source>
        <translation>Continue with Google</translation>
    </message>
    <message id="auth.apple">
        <source>Continue with Apple</source>
        <translation>Continue with Apple</translation>
    </message>
    <message id="auth.emailLogin">
        <source>Continue with email</source>
        <translation>Continue with email</translation>
    </message>
    <message id="auth.noAccount">
        <source>No account yet? </source>
        <translation>No account yet? </translation>
    </message>
    <message id="auth.registerNow">
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message id="auth.haveAccount">
        <source>Already have an account? </source>
        <translation>Already have an account? </translation>
    </message>
    <message id="auth.loginNow">
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message id="auth.emailPlaceholder">
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message id="auth.passwordPlaceholder">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="auth.codePlaceholder">
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message id="auth.inviteCodePlaceholder">
        <source>Invitation code (optional)</source>
        <translation>Invitation code (optional)</translation>
    </message>
    <message id="auth.newPasswordPlaceholder">
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message id="auth.confirmPasswordPlaceholder">
        <source>Repeat the new password</source>
        <translation>Repeat the new password</translation>
    </message>
    <message id="auth.forgotPassword">
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message id="auth.registerTitle">
        <source>Create an account</source>
        <translation>Create an account</translation>
    </message>
    <message id="auth.registerButton">
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message id="auth.forgotTitle">
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message id="auth.resetButton">
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message id="auth.tabPassword">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="auth.tabCode">
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message id="auth.getCode">
        <source>Get code</source>
        <translation>Get code</translation>
    </message>
    <message id="auth.codeSending">
        <source>Sending…</source>
        <translation>Sending…</translation>
    </message>
    <message id="auth.codeResend">
        <source>Resend in %1 s</source>
        <translation>Resend in %1 s</translation>
    </message>
    <message id="auth.agreePrefix">
        <source>I have read and agree to the</source>
        <translation>I have read and agree to the</translation>
    </message>
    <message id="auth.terms">
        <source>Terms of Service</source>
        <translation>Terms of Service</translation>
    </message>
    <message id="auth.agreeAnd">
        <source>and</source>
        <translation>and</translation>
    </message>
    <message id="auth.privacy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="auth.waitingBrowser">
        <source>Finish signing in in your browser</source>
        <translation>Finish signing in in your browser</translation>
    </message>
    <message id="auth.cancelWaiting">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
