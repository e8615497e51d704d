<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="privacy.title">
        <source>Privacy Policy and Terms</source>
        <translation>隐私政策与用户协议</translation>
    </message>
    <message id="privacy.body">
        <source>Welcome to Tivolan!

Your personal information and privacy matter to us. Before you use Tivolan, please read the [Privacy Policy](%privacy) and the [Terms of Service](%terms).

To provide the acceleration service we process your account details, a device identifier and the connection state; we never record what you visit.

By tapping "Agree" you confirm that you have read and accept these terms.</source>
        <translation>欢迎使用 Tivolan！

我们非常重视你的个人信息和隐私保护。在你使用 Tivolan 之前，请仔细阅读并理解[《隐私政策》](%privacy)和[《用户协议》](%terms)。

为了提供加速服务，我们会处理你的账号信息、设备标识和连接状态；我们不会记录你访问的内容。

点击「同意」即表示你已阅读并同意上述条款。</translation>
    </message>
    <message id="privacy.agree">
        <source>Agree</source>
        <translation>同意</translation>
    </message>
    <message id="privacy.decline">
        <source>Decline and quit</source>
        <translation>不同意并退出</translation>
    </message>
    <message id="common.loading">
        <source>Loading…</source>
        <translation>加载中…</translation>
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
        <translation>隐私政策</translation>
    </message>
    <message id="about.terms">
        <source>Terms of Service</source>
        <translation>用户协议</translation>
    </message>
    <message id="about.inviteCode">
        <source>My invite code</source>
        <translation>我的邀请码</translation>
    </message>
    <message id="about.getInviteCode">
        <source>Get code</source>
        <translation>获取</translation>
    </message>
    <message id="about.inviteCodeCopied">
        <source>Invite code copied</source>
        <translation>邀请码已复制</translation>
    </message>
    <message id="about.copyright">
        <source>Copyright © 2026 Tivolan. All rights reserved.</source>
        <translation>Copyright © 2026 Tivolan. 保留所有权利。</translation>
    </message>
    <message id="payReturn.success">
        <source>Payment successful, your membership is being updated</source>
        <translation>支付成功，会员状态正在更新</translation>
    </message>
    <message id="payReturn.failed">
        <source>Payment was not completed</source>
        <translation>支付未完成</translation>
    </message>
    <message id="authVM.sessionExpired">
        <source>Your session has expired, please sign in again</source>
        <translation>登录已过期，请重新登录</translation>
    </message>
    <message id="shell.keychainWriteFailed">
        <source>Could not save your sign-in to the system keyring</source>
        <translation>无法将登录信息保存到系统钥匙串</translation>
    </message>
    <message id="settings.notSaved">
        <source>Settings could not be saved and may be lost on quit.</source>
        <translation>无法保存设置，退出 Tivolan 后更改可能会丢失。</translation>
    </message>
    <message id="web.loadFailed">
        <source>This page could not be loaded</source>
        <translation>页面无法加载</translation>
    </message>
    <message id="web.loadFailedHint">
        <source>Check your network connection and try again.</source>
        <translation>请检查网络连接后重试。</translation>
    </message>
    <message id="web.retry">
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message id="link.cannotOpen">
        <source>No app on this computer can open this link</source>
        <translation>这台电脑上没有能打开此链接的应用</translation>
    </message>
</context>
</TS>
