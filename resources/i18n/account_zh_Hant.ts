<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="member.activePrefix">
        <source>Member until</source>
        <translation>會員有效期至</translation>
    </message>
    <message id="member.expired">
        <source>Membership expired</source>
        <translation>會員已到期</translation>
    </message>
    <message id="member.daysHours">
        <source>%1 d %2 h</source>
        <translation>%1天%2小時</translation>
    </message>
    <message id="member.planNameFallback">
        <source>Member</source>
        <translation>會員</translation>
    </message>
    <message id="member.regular">
        <source>Member</source>
        <translation>會員</translation>
    </message>
    <message id="member.myMembership">
        <source>My membership</source>
        <translation>我的會員</translation>
    </message>
    <message id="member.expireToPrefix">
        <source>Valid until</source>
        <translation>有效期至</translation>
    </message>
    <message id="member.activateBenefits">
        <source>Activate membership benefits</source>
        <translation>開通會員，暢享加速權益</translation>
    </message>
    <message id="profile.toastCopyID">
        <source>Account ID copied</source>
        <translation>帳號ID已複製</translation>
    </message>
    <message id="profile.toastPasswordSet">
        <source>Password set</source>
        <translation>密碼設定成功</translation>
    </message>
    <message id="profile.toastPasswordChanged">
        <source>Password changed</source>
        <translation>密碼修改成功</translation>
    </message>
    <message id="profile.toastInviteLinkUnavailable">
        <source>Invite link is not available right now. Please try again later.</source>
        <translation>暫時無法取得邀請連結，請稍後再試</translation>
    </message>
    <message id="profile.marlowIDPrefix">
        <source>Account ID</source>
        <translation>帳號ID</translation>
    </message>
    <message id="profile.logout">
        <source>Log out</source>
        <translation>登出</translation>
    </message>
    <message id="profile.deleteAccount">
        <source>Delete account</source>
        <translation>註銷帳號</translation>
    </message>
    <message id="profile.notLoggedIn">
        <source>Not signed in</source>
        <translation>未登入</translation>
    </message>
    <message id="profile.edit">
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message id="profile.loginPromptTitle">
        <source>Sign in to start accelerating</source>
        <translation>登入後即可開始加速</translation>
    </message>
    <message id="profile.loginRegister">
        <source>Sign in / Register</source>
        <translation>登入 / 註冊</translation>
    </message>
    <message id="profile.appVersion">
        <source>Version</source>
        <translation>目前版本</translation>
    </message>
    <message id="profile.phoneBind">
        <source>Bind phone number</source>
        <translation>綁定手機號碼</translation>
    </message>
    <message id="profile.changePassword">
        <source>Change password</source>
        <translation>修改密碼</translation>
    </message>
    <message id="profile.setPassword">
        <source>Set password</source>
        <translation>設定密碼</translation>
    </message>
    <message id="profile.language">
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message id="profile.faq">
        <source>Help center</source>
        <translation>幫助中心</translation>
    </message>
    <message id="profile.feedback">
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message id="profile.share">
        <source>Share with friends</source>
        <translation>分享給好友</translation>
    </message>
    <message id="profile.website">
        <source>Official website</source>
        <translation>官方網站</translation>
    </message>
    <message id="profile.about">
        <source>About</source>
        <translation>關於我們</translation>
    </message>
    <message id="profile.feedbackSubject">
        <source>Tivolan feedback</source>
        <translation>Tivolan 意見回饋</translation>
    </message>
    <message id="profile.feedbackBody">
        <source>


App version: %1
Account ID: %2</source>
        <translation>


應用版本：%1
帳號ID：%2</translation>
    </message>
    <message id="pwd.changeTitle">
        <source>Change password</source>
        <translation>修改密碼</translation>
    </message>
    <message id="pwd.setTitle">
        <source>Set password</source>
        <translation>設定密碼</translation>
    </message>
    <message id="pwd.oldPlaceholder">
        <source>Current password</source>
        <translation>請輸入目前密碼</translation>
    </message>
    <message id="pwd.newPlaceholder">
        <source>New password</source>
        <translation>請輸入新密碼</translation>
    </message>
    <message id="pwd.confirmPlaceholder">
        <source>Confirm new password</source>
        <translation>請再次輸入新密碼</translation>
    </message>
    <message id="pwd.hint">
        <source>6–20 characters: letters, digits or symbols</source>
        <translation>6–20位字母、數字或符號</translation>
    </message>
    <message id="pwd.save">
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message id="pwd.oldEmpty">
        <source>Please enter your current password</source>
        <translation>請輸入目前密碼</translation>
    </message>
    <message id="pwd.formatError">
        <source>Password must be 6–20 letters, digits or symbols</source>
        <translation>密碼需為6–20位字母、數字或符號</translation>
    </message>
    <message id="pwd.mismatch">
        <source>The two passwords do not match</source>
        <translation>兩次輸入的密碼不一致</translation>
    </message>
    <message id="pwd.saveFailed">
        <source>Could not save the password. Please try again.</source>
        <translation>密碼儲存失敗，請重試</translation>
    </message>
    <message id="pwd.networkError">
        <source>Network error. Please check your connection and try again.</source>
        <translation>網路異常，請檢查網路後重試</translation>
    </message>
    <message id="phoneBind.title">
        <source>Bind phone number</source>
        <translation>綁定手機號碼</translation>
    </message>
    <message id="phoneBind.areaCodeTitle">
        <source>Select country or region</source>
        <translation>選擇國家或地區</translation>
    </message>
    <message id="phoneBind.areaCodeLabel">
        <source>Region</source>
        <translation>地區</translation>
    </message>
    <message id="phoneBind.phoneLabel">
        <source>Phone</source>
        <translation>手機號碼</translation>
    </message>
    <message id="phoneBind.phonePlaceholder">
        <source>Enter phone number</source>
        <translation>請輸入手機號碼</translation>
    </message>
    <message id="phoneBind.codeLabel">
        <source>Code</source>
        <translation>驗證碼</translation>
    </message>
    <message id="phoneBind.codePlaceholder">
        <source>Enter code</source>
        <translation>請輸入驗證碼</translation>
    </message>
    <message id="phoneBind.sendCode">
        <source>Get code</source>
        <translation>取得驗證碼</translation>
    </message>
    <message id="phoneBind.sending">
        <source>Sending…</source>
        <translation>傳送中…</translation>
    </message>
    <message id="phoneBind.resendCountdown">
        <source>Resend in %1s</source>
        <translation>%1秒後重發</translation>
    </message>
    <message id="phoneBind.submit">
        <source>Bind</source>
        <translation>立即綁定</translation>
    </message>
    <message id="phoneBind.change">
        <source>Change</source>
        <translation>更換</translation>
    </message>
    <message id="phoneBind.success">
        <source>Phone number bound</source>
        <translation>手機號碼綁定成功</translation>
    </message>
    <message id="phoneBind.loginRequired">
        <source>Please sign in first</source>
        <translation>請先登入</translation>
    </message>
    <message id="phoneBind.sendCodeFailed">
        <source>Could not send the code. Please try again.</source>
        <translation>驗證碼傳送失敗，請重試</translation>
    </message>
    <message id="phoneBind.bindFailed">
        <source>Binding failed. Please try again.</source>
        <translation>綁定失敗，請重試</translation>
    </message>
    <message id="phoneBind.invalidPhone">
        <source>Please enter a valid phone number</source>
        <translation>請輸入正確的手機號碼</translation>
    </message>
    <message id="phoneBind.badCode">
        <source>Incorrect code</source>
        <translation>驗證碼錯誤</translation>
    </message>
    <message id="phoneBind.codeExpired">
        <source>The code has expired. Please request a new one.</source>
        <translation>驗證碼已過期，請重新取得</translation>
    </message>
    <message id="phoneBind.phoneBound">
        <source>This phone number is already bound to another account</source>
        <translation>該手機號碼已綁定其他帳號</translation>
    </message>
    <message id="phoneBind.retryAfter">
        <source>Too many attempts. Try again in %1 s.</source>
        <translation>操作過於頻繁，請%1秒後再試</translation>
    </message>
    <message id="phoneBind.tooManyRequests">
        <source>Too many attempts. Please try again later.</source>
        <translation>操作過於頻繁，請稍後再試</translation>
    </message>
    <message id="phoneBind.smsSendFailed">
        <source>The SMS could not be sent. Please try again later.</source>
        <translation>簡訊傳送失敗，請稍後再試</translation>
    </message>
    <message id="area.CN">
        <source>Mainland China</source>
        <translation>中國大陸</translation>
    </message>
    <message id="area.TW">
        <source>Taiwan</source>
        <translation>台灣</translation>
    </message>
    <message id="area.HK">
        <source>Hong Kong</source>
        <translation>中國香港</translation>
    </message>
    <message id="area.MO">
        <source>Macao</source>
        <translation>中國澳門</translation>
    </message>
    <message id="area.JP">
        <source>Japan</source>
        <translation>日本</translation>
    </message>
    <message id="area.KR">
        <source>South Korea</source>
        <translation>韓國</translation>
    </message>
    <message id="area.SG">
        <source>Singapore</source>
        <translation>新加坡</translation>
    </message>
    <message id="area.MY">
        <source>Malaysia</source>
        <translation>馬來西亞</translation>
    </message>
    <message id="area.US">
        <source>United States / Canada</source>
        <translation>美國 / 加拿大</translation>
    </message>
    <message id="area.GB">
        <source>United Kingdom</source>
        <translation>英國</translation>
    </message>
    <message id="area.AU">
        <source>Australia</source>
        <translation>澳洲</translation>
    </message>
</context>
</TS>
