<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="authVM.invalidEmail">
        <source>Please enter a valid email address</source>
        <translation>请输入有效的邮箱地址</translation>
    </message>
    <message id="authVM.codeSentToast">
        <source>Verification code sent, please check your inbox</source>
        <translation>验证码已发送，请查收邮件</translation>
    </message>
    <message id="authVM.fillBoth">
        <source>Please enter your email and %1</source>
        <translation>请输入邮箱和%1</translation>
    </message>
    <message id="authVM.password">
        <source>password</source>
        <translation>密码</translation>
    </message>
    <message id="authVM.code">
        <source>verification code</source>
        <translation>验证码</translation>
    </message>
    <message id="authVM.agreeFirst">
        <source>Please agree to the Terms and Privacy Policy before signing in</source>
        <translation>请先阅读并同意用户协议和隐私政策</translation>
    </message>
    <message id="authVM.invalidEmailFormat">
        <source>The email address is not valid</source>
        <translation>邮箱格式不正确</translation>
    </message>
    <message id="authVM.loginSuccess">
        <source>Signed in</source>
        <translation>登录成功</translation>
    </message>
    <message id="authVM.loginFailed">
        <source>Sign-in failed, please try again</source>
        <translation>登录失败，请重试</translation>
    </message>
    <message id="authVM.checkInfo">
        <source>Please check what you entered</source>
        <translation>请检查填写的信息</translation>
    </message>
    <message id="authVM.agreeTermsFirst">
        <source>Please agree to the Terms and Privacy Policy before registering</source>
        <translation>请先同意用户协议和隐私政策再注册</translation>
    </message>
    <message id="authVM.registerSuccess">
        <source>Registered and signed in</source>
        <translation>注册成功</translation>
    </message>
    <message id="authVM.registerFailed">
        <source>Registration failed, please try again</source>
        <translation>注册失败，请重试</translation>
    </message>
    <message id="authVM.enterEmail">
        <source>Please enter your email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message id="authVM.resetSent">
        <source>Reset code sent, please check your inbox</source>
        <translation>重置验证码已发送，请查收邮件</translation>
    </message>
    <message id="authVM.sendFailed">
        <source>Could not send the code, please try again</source>
        <translation>发送失败，请重试</translation>
    </message>
    <message id="authVM.resetSuccess">
        <source>Password reset, please sign in</source>
        <translation>密码已重置，请登录</translation>
    </message>
    <message id="authVM.resetFailed">
        <source>Password reset failed, please try again</source>
        <translation>重置密码失败，请重试</translation>
    </message>
    <message id="authVM.networkError">
        <source>Network error, please try again later</source>
        <translation>网络异常，请稍后重试</translation>
    </message>
    <message id="thirdParty.configMissing">
        <source>This sign-in option is not available in this version</source>
        <translation>当前版本暂不支持该登录方式</translation>
    </message>
    <message id="thirdParty.callbackMalformed">
        <source>The sign-in answer could not be read, please try again</source>
        <translation>授权回调异常，请重试</translation>
    </message>
    <message id="thirdParty.authorizationDenied">
        <source>Authorization was refused</source>
        <translation>授权未通过</translation>
    </message>
    <message id="thirdParty.tokenExchangeFailed">
        <source>Sign-in could not be completed (HTTP %1)</source>
        <translation>登录凭证获取失败 (HTTP %1)</translation>
    </message>
    <message id="thirdParty.unexpected">
        <source>Something went wrong, please try again</source>
        <translation>出现异常，请重试</translation>
    </message>
    <message id="thirdParty.idTokenInvalid">
        <source>The sign-in could not be verified, please try again</source>
        <translation>登录凭证校验失败，请重试</translation>
    </message>
    <message id="thirdParty.stateMismatch">
        <source>The sign-in did not match this request, please try again</source>
        <translation>登录请求校验失败，请重试</translation>
    </message>
    <message id="auth.loginTitle">
        <source>Sign in with email</source>
        <translation>邮箱登录</translation>
    </message>
    <message id="auth.loginButton">
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message id="auth.otherLogin">
        <source>Or continue with</source>
        <translation>其他登录方式</translation>
    </message>
    <message id="auth.google">
        <source>Continue with Google</source>
        <translation>通过 Google 登录</translation>
    </message>
    <message id="auth.apple">
        <source>Continue with Apple</source>
        <translation>通过 Apple 登录</translation>
    </message>
    <message id="auth.emailLogin">
        <source>Continue with email</source>
        <translation>通过邮箱登录</translation>
    </message>
    <message id="auth.noAccount">
        <source>No account yet? </source>
        <translation>还没有账号？</translation>
    </message>
    <message id="auth.registerNow">
        <source>Register</source>
        <translation>立即注册</translation>
    </message>
    <message id="auth.haveAccount">
        <source>Already have an account? </source>
        <translation>已有账号？</translation>
    </message>
    <message id="auth.loginNow">
        <source>Sign in</source>
        <translation>立即登录</translation>
    </message>
    <message id="auth.emailPlaceholder">
        <source>Email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message id="auth.passwordPlaceholder">
        <source>Password</source>
        <translation>请输入密码</translation>
    </message>
    <message id="auth.codePlaceholder">
        <source>Verification code</source>
        <translation>请输入验证码</translation>
    </message>
    <message id="auth.inviteCodePlaceholder">
        <source>Invitation code (optional)</source>
        <translation>邀请码（选填）</translation>
    </message>
    <message id="auth.newPasswordPlaceholder">
        <source>New password</source>
        <translation>请输入新密码</translation>
    </message>
    <message id="auth.confirmPasswordPlaceholder">
        <source>Repeat the new password</source>
        <translation>请再次输入新密码</translation>
    </message>
    <message id="auth.forgotPassword">
        <source>Forgot password?</source>
        <translation>忘记密码？</translation>
    </message>
    <message id="auth.registerTitle">
        <source>Create an account</source>
        <translation>注册账号</translation>
    </message>
    <message id="auth.registerButton">
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message id="auth.forgotTitle">
        <source>Reset password</source>
        <translation>重置密码</translation>
    </message>
    <message id="auth.resetButton">
        <source>Reset password</source>
        <translation>重置密码</translation>
    </message>
    <message id="auth.tabPassword">
        <source>Password</source>
        <translation>密码登录</translation>
    </message>
    <message id="auth.tabCode">
        <source>Verification code</source>
        <translation>验证码登录</translation>
    </message>
    <message id="auth.getCode">
        <source>Get code</source>
        <translation>获取验证码</translation>
    </message>
    <message id="auth.codeSending">
        <source>Sending…</source>
        <translation>发送中…</translation>
    </message>
    <message id="auth.codeResend">
        <source>Resend in %1 s</source>
        <translation>%1 秒后重发</translation>
    </message>
    <message id="auth.agreePrefix">
        <source>I have read and agree to the</source>
        <translation>我已阅读并同意</translation>
    </message>
    <message id="auth.terms">
        <source>Terms of Service</source>
        <translation>《用户协议》</translation>
    </message>
    <message id="auth.agreeAnd">
        <source>and</source>
        <translation>和</translation>
    </message>
    <message id="auth.privacy">
        <source>Privacy Policy</source>
        <translation>《隐私政策》</translation>
    </message>
    <message id="auth.waitingBrowser">
        <source>Finish signing in in your browser</source>
        <translation>请在浏览器中完成登录</translation>
    </message>
    <message id="auth.cancelWaiting">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
