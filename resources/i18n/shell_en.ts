<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="privacy.title">
        <source>Privacy Policy and Terms</source>
        <translation>Privacy Policy and Terms</translation>
    </message>
    <message id="privacy.body">
        <source>Welcome to Tivolan!

Your personal information and privacy matter to us. Before you use Tivolan, please read the [Privacy Policy](%privacy) and the [Terms of Service](%terms).

To provide the acceleration service we process your account details, a device identifier and the connection state; we never record what you visit.

By tapping "Agree" you confirm that you have read and accept these terms.</source>
        <translation>Welcome to Tivolan!

Your personal information and privacy matter to us. Before you use Tivolan, please read the [Privacy Policy](%privacy) and the [Terms of Service](%terms).

To provide the acceleration service we process your account details, a device identifier and the connection state; we never record what you visit.

By tapping "Agree" you confirm that you have read and accept these terms.</translation>
    </message>
    <message id="privacy.agree">
        <source>Agree</source>
        <translation>Agree</translation>
    </message>
    <message id="privacy.decline">
        <source>Decline and quit</source>
        <translation>Decline and quit</translation>
    </message>
    <message id="common.loading">
        <source>Loading…</source>
        <translation>Loading…</translation>
    </message>
    <message id="tab.connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="tab.profile">
        <source>Me</source>
        <translation>Me</translation>
    </message>
    <message id="about.privacyPolicy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="about.terms">
        <source>Terms of Service</source>
        <translation>Terms of Service</translation>
    </message>
    <message id="about.inviteCode">
        <source>My invite code</source>
        <translation>My invite code</translation>
    </message>
    <message id="about.getInviteCode">
        <source>Get code</source>
        <translation>Get code</translation>
    </message>
    <message id="about.inviteCodeCopied">
        <source>Invite code copied</source>
        <translation>Invite code copied</translation>
    </message>
    <message id="about.copyright">
        <source>Copyright © 2026 Tivolan. All rights reserved.</source>
        <translation>Copyright © 2026 Tivolan. All rights reserved.</translation>
    </message>
    <message id="payReturn.success">
        <source>Payment successful, your membership is being updated</source>
        <translation>Payment successful, your membership is being updated</translation>
    </message>
    <message id="payReturn.failed">
        <source>Payment was not completed</source>
        <translation>Payment was not completed</translation>
    </message>
    <message id="authVM.sessionExpired">
        <source>Your session has expired, please sign in again</source>
        <translation>Your session has expired, please sign in again</translation>
    </message>
    <message id="shell.keychainWriteFailed">
        <source>Could not save your sign-in to the system keyring</source>
        <translation>Could not save your sign-in to the system keyring</translation>
    </message>
    <message id="settings.notSaved">
        <source>Settings could not be saved and may be lost on quit.</source>
        <translation>Settings could not be saved and may be lost on quit.</translation>
    </message>
    <message id="web.loadFailed">
        <source>This page could not be loaded</source>
        <translation>This page could not be loaded</translation>
    </message>
    <message id="web.loadFailedHint">
        <source>Check your network connection and try again.</source>
        <translation>Check your network connection and try again.</translation>
    </message>
    <message id="web.retry">
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message id="link.cannotOpen">
        <source>No app on this computer can open this link</source>
        <translation>No app on this computer can open this link</translation>
    </message>
</context>
</TS>
