<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="member.activePrefix">
        <source>Member until</source>
        <translation>会员有效期至</translation>
    </message>
    <message id="member.expired">
        <source>Membership expired</source>
        <translation>会员已到期</translation>
    </message>
    <message id="member.daysHours">
        <source>%1 d %2 h</source>
        <translation>%1天%2小时</translation>
    </message>
    <message id="member.planNameFallback">
        <source>Member</source>
        <translation>会员</translation>
    </message>
    <message id="member.regular">
        <source>Member</source>
        <translation>会员</translation>
    </message>
    <message id="member.myMembership">
        <source>My membership</source>
        <translation>我的会员</translation>
    </message>
    <message id="member.expireToPrefix">
        <source>Valid until</source>
        <translation>有效期至</translation>
    </message>
    <message id="member.activateBenefits">
        <source>Activate membership benefits</source>
        <translation>开通会员，畅享加速权益</translation>
    </message>
    <message id="profile.toastCopyID">
        <source>Account ID copied</source>
        <translation>账号ID已复制</translation>
    </message>
    <message id="profile.toastPasswordSet">
        <source>Password set</source>
        <translation>密码设置成功</translation>
    </message>
    <message id="profile.toastPasswordChanged">
        <source>Password changed</source>
        <translation>密码修改成功</translation>
    </message>
    <message id="profile.toastInviteLinkUnavailable">
        <source>Invite link is not available right now. Please try again later.</source>
        <translation>暂时无法获取邀请链接，请稍后再试</translation>
    </message>
    <message id="profile.marlowIDPrefix">
        <source>Account ID</source>
        <translation>账号ID</translation>
    </message>
    <message id="profile.logout">
        <source>Log out</source>
        <translation>退出登录</translation>
    </message>
    <message id="profile.deleteAccount">
        <source>Delete account</source>
        <translation>注销账号</translation>
    </message>
    <message id="profile.notLoggedIn">
        <source>Not signed in</source>
        <translation>未登录</translation>
    </message>
    <message id="profile.edit">
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message id="profile.loginPromptTitle">
        <source>Sign in to start accelerating</source>
        <translation>登录后即可开始加速</translation>
    </message>
    <message id="profile.loginRegister">
        <source>Sign in / Register</source>
        <translation>登录 / 注册</translation>
    </message>
    <message id="profile.appVersion">
        <source>Version</source>
        <translation>当前版本</translation>
    </message>
    <message id="profile.phoneBind">
        <source>Bind phone number</source>
        <translation>绑定手机号</translation>
    </message>
    <message id="profile.changePassword">
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message id="profile.setPassword">
        <source>Set password</source>
        <translation>设置密码</translation>
    </message>
    <message id="profile.language">
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message id="profile.faq">
        <source>Help center</source>
        <translation>帮助中心</translation>
    </message>
    <message id="profile.feedback">
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message id="profile.share">
        <source>Share with friends</source>
        <translation>分享给好友</translation>
    </message>
    <message id="profile.website">
        <source>Official website</source>
        <translation>官方网站</translation>
    </message>
    <message id="profile.about">
        <source>About</source>
        <translation>关于我们</translation>
    </message>
    <message id="profile.feedbackSubject">
        <source>Tivolan feedback</source>
        <translation>Tivolan 意见反馈</translation>
    </message>
    <message id="profile.feedbackBody">
        <source>


App version: %1
Account ID: %2</source>
        <translation>


应用版本：%1
账号ID：%2</translation>
    </message>
    <message id="pwd.changeTitle">
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message id="pwd.setTitle">
        <source>Set password</source>
        <translation>设置密码</translation>
    </message>
    <message id="pwd.oldPlaceholder">
        <source>Current password</source>
        <translation>请输入当前密码</translation>
    </message>
    <message id="pwd.newPlaceholder">
        <source>New password</source>
        <translation>请输入新密码</translation>
    </message>
    <message id="pwd.confirmPlaceholder">
        <source>Confirm new password</source>
        <translation>请再次输入新密码</translation>
    </message>
    <message id="pwd.hint">
        <source>6–20 characters: letters, digits or symbols</source>
        <translation>6–20位字母、数字或符号</translation>
    </message>
    <message id="pwd.save">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="pwd.oldEmpty">
        <source>Please enter your current password</source>
        <translation>请输入当前密码</translation>
    </message>
    <message id="pwd.formatError">
        <source>Password must be 6–20 letters, digits or symbols</source>
        <translation>密码需为6–20位字母、数字或符号</translation>
    </message>
    <message id="pwd.mismatch">
        <source>The two passwords do not match</source>
        <translation>两次输入的密码不一致</translation>
    </message>
    <message id="pwd.saveFailed">
        <source>Could not save the password. Please try again.</source>
        <translation>密码保存失败，请重试</translation>
    </message>
    <message id="pwd.networkError">
        <source>Network error. Please check your connection and try again.</source>
        <translation>网络异常，请检查网络后重试</translation>
    </message>
    <message id="phoneBind.title">
        <source>Bind phone number</source>
        <translation>绑定手机号</translation>
    </message>
    <message id="phoneBind.areaCodeTitle">
        <source>Select country or region</source>
        <translation>选择国家或地区</translation>
    </message>
    <message id="phoneBind.areaCodeLabel">
        <source>Region</source>
        <translation>地区</translation>
    </message>
    <message id="phoneBind.phoneLabel">
        <source>Phone</source>
        <translation>手机号</translation>
    </message>
    <message id="phoneBind.phonePlaceholder">
        <source>Enter phone number</source>
        <translation>请输入手机号</translation>
    </message>
    <message id="phoneBind.codeLabel">
        <source>Code</source>
        <translation>验证码</translation>
    </message>
    <message id="phoneBind.codePlaceholder">
        <source>Enter code</source>
        <translation>请输入验证码</translation>
    </message>
    <message id="phoneBind.sendCode">
        <source>Get code</source>
        <translation>获取验证码</translation>
    </message>
    <message id="phoneBind.sending">
        <source>Sending…</source>
        <translation>发送中…</translation>
    </message>
    <message id="phoneBind.resendCountdown">
        <source>Resend in %1s</source>
        <translation>%1秒后重发</translation>
    </message>
    <message id="phoneBind.submit">
        <source>Bind</source>
        <translation>立即绑定</translation>
    </message>
    <message id="phoneBind.change">
        <source>Change</source>
        <translation>更换</translation>
    </message>
    <message id="phoneBind.success">
        <source>Phone number bound</source>
        <translation>手机号绑定成功</translation>
    </message>
    <message id="phoneBind.loginRequired">
        <source>Please sign in first</source>
        <translation>请先登录</translation>
    </message>
    <message id="phoneBind.sendCodeFailed">
        <source>Could not send the code. Please try again.</source>
        <translation>验证码发送失败，请重试</translation>
    </message>
    <message id="phoneBind.bindFailed">
        <source>Binding failed. Please try again.</source>
        <translation>绑定失败，请重试</translation>
    </message>
    <message id="phoneBind.invalidPhone">
        <source>Please enter a valid phone number</source>
        <translation>请输入正确的手机号</translation>
    </message>
    <message id="phoneBind.badCode">
        <source>Incorrect code</source>
        <translation>验证码错误</translation>
    </message>
    <message id="phoneBind.codeExpired">
        <source>The code has expired. Please request a new one.</source>
        <translation>验证码已过期，请重新获取</translation>
    </message>
    <message id="phoneBind.phoneBound">
        <source>This phone number is already bound to another account</source>
        <translation>该手机号已绑定其他账号</translation>
    </message>
    <message id="phoneBind.retryAfter">
        <source>Too many attempts. Try again in %1 s.</source>
        <translation>操作过于频繁，请%1秒后再试</translation>
    </message>
    <message id="phoneBind.tooManyRequests">
        <source>Too many attempts. Please try again later.</source>
        <translation>操作过于频繁，请稍后再试</translation>
    </message>
    <message id="phoneBind.smsSendFailed">
        <source>The SMS could not be sent. Please try again later.</source>
        <translation>短信发送失败，请稍后再试</translation>
    </message>
    <message id="area.CN">
        <source>Mainland China</source>
        <translation>中国大陆</translation>
    </message>
    <message id="area.TW">
        <source>Taiwan</source>
        <translation>台湾</translation>
    </message>
    <message id="area.HK">
        <source>Hong Kong</source>
        <translation>中国香港</translation>
    </message>
    <message id="area.MO">
        <source>Macao</source>
        <translation>中国澳门</translation>
    </message>
    <message id="area.JP">
        <source>Japan</source>
        <translation>日本</translation>
    </message>
    <message id="area.KR">
        <source>South Korea</source>
        <translation>韩国</translation>
    </message>
    <message id="area.SG">
        <source>Singapore</source>
        <translation>新加坡</translation>
    </message>
    <message id="area.MY">
        <source>Malaysia</source>
        <translation>马来西亚</translation>
    </message>
    <message id="area.US">
        <source>United States / Canada</source>
        <translation>美国 / 加拿大</translation>
    </message>
    <message id="area.GB">
        <source>United Kingdom</source>
        <translation>英国</translation>
    </message>
    <message id="area.AU">
        <source>Australia</source>
        <translation>澳大利亚</translation>
    </message>
</context>
</TS>
