<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="member.activePrefix">
        <source>Member until</source>
        <translation>Member until</translation>
    </message>
    <message id="member.expired">
        <source>Membership expired</source>
        <translation>Membership expired</translation>
    </message>
    <message id="member.daysHours">
        <source>%1 d %2 h</source>
        <translation>%1 d %2 h</translation>
    </message>
    <message id="member.planNameFallback">
        <source>Member</source>
        <translation>Member</translation>
    </message>
    <message id="member.regular">
        <source>Member</source>
        <translation>Member</translation>
    </message>
    <message id="member.myMembership">
        <source>My membership</source>
        <translation>My membership</translation>
    </message>
    <message id="member.expireToPrefix">
        <source>Valid until</source>
        <translation>Valid until</translation>
    </message>
    <message id="member.activateBenefits">
        <source>Activate membership benefits</source>
        <translation>Activate membership benefits</translation>
    </message>
    <message id="profile.toastCopyID">
        <source>Account ID copied</source>
        <translation>Account ID copied</translation>
    </message>
    <message id="profile.toastPasswordSet">
        <source>Password set</source>
        <translation>Password set</translation>
    </message>
    <message id="profile.toastPasswordChanged">
        <source>Password changed</source>
        <translation>Password changed</translation>
    </message>
    <message id="profile.toastInviteLinkUnavailable">
        <source>Invite link is not available right now. Please try again later.</source>
        <translation>Invite link is not available right now. Please try again later.</translation>
    </message>
    <message id="profile.marlowIDPrefix">
        <source>Account ID</source>
        <translation>Account ID</translation>
    </message>
    <message id="profile.logout">
        <source>Log out</source>
        <translation>Log out</translation>
    </message>
    <message id="profile.deleteAccount">
        <source>Delete account</source>
        <translation>Delete account</translation>
    </message>
    <message id="profile.notLoggedIn">
        <source>Not signed in</source>
        <translation>Not signed in</translation>
    </message>
    <message id="profile.edit">
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message id="profile.loginPromptTitle">
        <source>Sign in to start accelerating</source>
        <translation>Sign in to start accelerating</translation>
    </message>
    <message id="profile.loginRegister">
        <source>Sign in / Register</source>
        <translation>Sign in / Register</translation>
    </message>
    <message id="profile.appVersion">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="profile.phoneBind">
        <source>Bind phone number</source>
        <translation>Bind phone number</translation>
    </message>
    <message id="profile.changePassword">
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message id="profile.setPassword">
        <source>Set password</source>
        <translation>Set password</translation>
    </message>
    <message id="profile.language">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="profile.faq">
        <source>Help center</source>
        <translation>Help center</translation>
    </message>
    <message id="profile.feedback">
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message id="profile.share">
        <source>Share with friends</source>
        <translation>Share with friends</translation>
    </message>
    <message id="profile.website">
        <source>Official website</source>
        <translation>Official website</translation>
    </message>
    <message id="profile.about">
        <source>About</source>
        <translation>About</translation>
    </message>
    <message id="profile.feedbackSubject">
        <source>Tivolan feedback</source>
        <translation>Tivolan feedback</translation>
    </message>
    <message id="profile.feedbackBody">
        <source>


App version: %1
Account ID: %2</source>
        <translation>


App version: %1
Account ID: %2</translation>
    </message>
    <message id="pwd.changeTitle">
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message id="pwd.setTitle">
        <source>Set password</source>
        <translation>Set password</translation>
    </message>
    <message id="pwd.oldPlaceholder">
        <source>Current password</source>
        <translation>Current password</translation>
    </message>
    <message id="pwd.newPlaceholder">
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message id="pwd.confirmPlaceholder">
        <source>Confirm new password</source>
        <translation>Confirm new password</translation>
    </message>
    <message id="pwd.hint">
        <source>6–20 characters: letters, digits or symbols</source>
        <translation>6–20 characters: letters, digits or symbols</translation>
    </message>
    <message id="pwd.save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="pwd.oldEmpty">
        <source>Please enter your current password</source>
        <translation>Please enter your current password</translation>
    </message>
    <message id="pwd.formatError">
        <source>Password must be 6–20 letters, digits or symbols</source>
        <translation>Password must be 6–20 letters, digits or symbols</translation>
    </message>
    <message id="pwd.mismatch">
        <source>The two passwords do not match</source>
        <translation>The two passwords do not match</translation>
    </message>
    <message id="pwd.saveFailed">
        <source>Could not save the password. Please try again.</source>
        <translation>Could not save the password. Please try again.</translation>
    </message>
    <message id="pwd.networkError">
        <source>Network error. Please check your connection and try again.</source>
        <translation>Network error. Please check your connection and try again.</translation>
    </message>
    <message id="phoneBind.title">
        <source>Bind phone number</source>
        <translation>Bind phone number</translation>
    </message>
    <message id="phoneBind.areaCodeTitle">
        <source>Select country or region</source>
        <translation>Select country or region</translation>
    </message>
    <message id="phoneBind.areaCodeLabel">
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message id="phoneBind.phoneLabel">
        <source>Phone</source>
        <translation>Phone</translation>
    </message>
    <message id="phoneBind.phonePlaceholder">
        <source>Enter phone number</source>
        <translation>Enter phone number</translation>
    </message>
    <message id="phoneBind.codeLabel">
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message id="phoneBind.codePlaceholder">
        <source>Enter code</source>
        <translation>Enter code</translation>
    </message>
    <message id="phoneBind.sendCode">
        <source>Get code</source>
        <translation>Get code</translation>
    </message>
    <message id="phoneBind.sending">
        <source>Sending…</source>
        <translation>Sending…</translation>
    </message>
    <message id="phoneBind.resendCountdown">
        <source>Resend in %1s</source>
        <translation>Resend in %1s</translation>
    </message>
    <message id="phoneBind.submit">
        <source>Bind</source>
        <translation>Bind</translation>
    </message>
    <message id="phoneBind.change">
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message id="phoneBind.success">
        <source>Phone number bound</source>
        <translation>Phone number bound</translation>
    </message>
    <message id="phoneBind.loginRequired">
        <source>Please sign in first</source>
        <translation>Please sign in first</translation>
    </message>
    <message id="phoneBind.sendCodeFailed">
        <source>Could not send the code. Please try again.</source>
        <translation>Could not send the code. Please try again.</translation>
    </message>
    <message id="phoneBind.bindFailed">
        <source>Binding failed. Please try again.</source>
        <translation>Binding failed. Please try again.</translation>
    </message>
    <message id="phoneBind.invalidPhone">
        <source>Please enter a valid phone number</source>
        <translation>Please enter a valid phone number</translation>
    </message>
    <message id="phoneBind.badCode">
        <source>Incorrect code</source>
        <translation>Incorrect code</translation>
    </message>
    <message id="phoneBind.codeExpired">
        <source>The code has expired. Please request a new one.</source>
        <translation>The code has expired. Please request a new one.</translation>
    </message>
    <message id="phoneBind.phoneBound">
        <source>This phone number is already bound to another account</source>
        <translation>This phone number is already bound to another account</translation>
    </message>
    <message id="phoneBind.retryAfter">
        <source>Too many attempts. Try again in %1 s.</source>
        <translation>Too many attempts. Try again in %1 s.</translation>
    </message>
    <message id="phoneBind.tooManyRequests">
        <source>Too many attempts. Please try again later.</source>
        <translation>Too many attempts. Please try again later.</translation>
    </message>
    <message id="phoneBind.smsSendFailed">
        <source>The SMS could not be sent. Please try again later.</source>
        <translation>The SMS could not be sent. Please try again later.</translation>
    </message>
    <message id="area.CN">
        <source>Mainland China</source>
        <translation>Mainland China</translation>
    </message>
    <message id="area.TW">
        <source>Taiwan</source>
        <translation>Taiwan</translation>
    </message>
    <message id="area.HK">
        <source>Hong Kong</source>
        <translation>Hong Kong</translation>
    </message>
    <message id="area.MO">
        <source>Macao</source>
        <translation>Macao</translation>
    </message>
    <message id="area.JP">
        <source>Japan</source>
        <translation>Japan</translation>
    </message>
    <message id="area.KR">
        <source>South Korea</source>
        <translation>South Korea</translation>
    </message>
    <message id="area.SG">
        <source>Singapore</source>
        <translation>Singapore</translation>
    </message>
    <message id="area.MY">
        <source>Malaysia</source>
        <translation>Malaysia</translation>
    </message>
    <message id="area.US">
        <source>United States / Canada</source>
        <translation>United States / Canada</translation>
    </message>
    <message id="area.GB">
        <source>United Kingdom</source>
        <translation>United Kingdom</translation>
    </message>
    <message id="area.AU">
        <source>Australia</source>
        <translation>Australia</translation>
    </message>
</context>
</TS>
