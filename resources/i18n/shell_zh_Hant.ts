<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="privacy.title">
        <source>Privacy Policy and Terms</source>
        <translation>隱私政策與用戶協議</translation>
    </message>
    <message id="privacy.body">
        <source>Welcome to Tivolan!

Your personal information and privacy matter to us. Before you use Tivolan, please read the [Privacy Policy](%privacy) and the [Terms of Service](%terms).

To provide the acceleration service we process your account details, a device identifier and the connection state; we never record what you visit.

By tapping "Agree" you confirm that you have read and accept these terms.</source>
        <translation>歡迎使用 Tivolan！

我們非常重視你的個人資訊和隱私保護。在你使用 Tivolan 之前，請仔細閱讀並理解[《隱私政策》](%privacy)和[《用戶協議》](%terms)。

為了提供加速服務，我們會處理你的帳號資訊、裝置識別碼和連線狀態；我們不會記錄你造訪的內容。

點擊「同意」即表示你已閱讀並同意上述條款。</translation>
    </message>
    <message id="privacy.agree">
        <source>Agree</source>
        <translation>同意</translation>
    </message>
    <message id="privacy.decline">
        <source>Decline and quit</source>
        <translation>不同意並退出</translation>
    </message>
    <message id="common.loading">
        <source>Loading…</source>
        <translation>載入中…</translation>
    </message>
    <message id="tab.connect">
        <source>Connect</source>
        <translation>加速</translation>
    </message>
    <message id="tab.profile">
        <source>Me</source>
        <translation>我的</translation>
    </message>
    <message id="about.privacyPolicy">
        <source>Privacy Policy</source>
        <translation>隱私政策</translation>
    </message>
    <message id="about.terms">
        <source>Terms of Service</source>
        <translation>用戶協議</translation>
    </message>
    <message id="about.inviteCode">
        <source>My invite code</source>
        <translation>我的邀請碼</translation>
    </message>
    <message id="about.getInviteCode">
        <source>Get code</source>
        <translation>獲取</translation>
    </message>
    <message id="about.inviteCodeCopied">
        <source>Invite code copied</source>
        <translation>邀請碼已複製</translation>
    </message>
    <message id="about.copyright">
        <source>Copyright © 2026 Tivolan. All rights reserved.</source>
        <translation>Copyright © 2026 Tivolan. 保留所有權利。</translation>
    </message>
    <message id="payReturn.success">
        <source>Payment successful, your membership is being updated</source>
        <translation>付款成功，會員狀態正在更新</translation>
    </message>
    <message id="payReturn.failed">
        <source>Payment was not completed</source>
        <translation>付款未完成</translation>
    </message>
    <message id="authVM.sessionExpired">
        <source>Your session has expired, please sign in again</source>
        <translation>登入已過期，請重新登入</translation>
    </message>
    <message id="shell.keychainWriteFailed">
        <source>Could not save your sign-in to the system keyring</source>
        <translation>無法將登入資訊儲存到系統鑰匙圈</translation>
    </message>
    <message id="settings.notSaved">
        <source>Settings could not be saved and may be lost on quit.</source>
        <translation>無法儲存設定，結束 Tivolan 後變更可能會遺失。</translation>
    </message>
    <message id="web.loadFailed">
        <source>This page could not be loaded</source>
        <translation>頁面無法載入</translation>
    </message>
    <message id="web.loadFailedHint">
        <source>Check your network connection and try again.</source>
        <translation>請檢查網路連線後重試。</translation>
    </message>
    <message id="web.retry">
        <source>Try again</source>
        <translation>重試</translation>
    </message>
    <message id="link.cannotOpen">
        <source>No app on this computer can open this link</source>
        <translation>這台電腦上沒有能開啟此連結的應用程式</translation>
    </message>
</context>
</TS>
