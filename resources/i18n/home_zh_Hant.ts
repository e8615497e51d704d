<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="vpn.connectNow">
        <source>Connect</source>
        <translation>立即連接</translation>
    </message>
    <message id="vpn.connectingEllipsis">
        <source>Connecting...</source>
        <translation>連接中...</translation>
    </message>
    <message id="vpn.disconnect">
        <source>Disconnect</source>
        <translation>斷開連接</translation>
    </message>
    <message id="vpn.disconnectingEllipsis">
        <source>Disconnecting...</source>
        <translation>斷開中...</translation>
    </message>
    <message id="vpn.autoRoute">
        <source>Auto</source>
        <translation>自動選擇</translation>
    </message>
    <message id="vpn.nodeUnavailable">
        <source>No node is reachable right now. Please try again later.</source>
        <translation>暫無可用節點，請稍後重試</translation>
    </message>
    <message id="vpn.selectNodeFirst">
        <source>Please choose a node first.</source>
        <translation>請先選擇節點</translation>
    </message>
    <message id="vpn.nodeLoadError">
        <source>Couldn't load the node list.</source>
        <translation>節點列表載入失敗</translation>
    </message>
    <message id="network.lost">
        <source>Network connection lost</source>
        <translation>網路連線已中斷</translation>
    </message>
    <message id="network.usingCellular">
        <source>Switched to cellular data</source>
        <translation>已切換到行動網路</translation>
    </message>
    <message id="network.usingWifi">
        <source>Switched to Wi-Fi</source>
        <translation>已切換到 Wi-Fi</translation>
    </message>
    <message id="network.restored">
        <source>Network restored</source>
        <translation>網路已恢復</translation>
    </message>
    <message id="home.networkUnavailable">
        <source>No network</source>
        <translation>網路無法使用</translation>
    </message>
    <message id="home.connectionDuration">
        <source>Connected for</source>
        <translation>連線時長</translation>
    </message>
    <message id="home.connecting">
        <source>Connecting</source>
        <translation>連接中</translation>
    </message>
    <message id="home.disconnecting">
        <source>Disconnecting</source>
        <translation>斷開中</translation>
    </message>
    <message id="home.currentRoute">
        <source>Current route</source>
        <translation>目前線路</translation>
    </message>
    <message id="home.membershipPending">
        <source>Membership</source>
        <translation>會員</translation>
    </message>
    <message id="connectionError.failed">
        <source>Connection failed</source>
        <translation>連線失敗</translation>
    </message>
    <message id="connectionError.timeout">
        <source>Connection timed out</source>
        <translation>連線逾時</translation>
    </message>
    <message id="connectionError.timeoutBody">
        <source>The network is slow to respond. Check your connection and try again.</source>
        <translation>網路回應較慢，請檢查網路後重試</translation>
    </message>
    <message id="connectionError.dismiss">
        <source>Not now</source>
        <translation>稍後再說</translation>
    </message>
    <message id="connectionError.retry">
        <source>Try again</source>
        <translation>重試</translation>
    </message>
    <message id="banner.noMembership">
        <source>Become a member for fast, steady access</source>
        <translation>開通會員，暢享極速穩定網路</translation>
    </message>
</context>
</TS>
