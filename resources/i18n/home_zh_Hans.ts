<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="vpn.connectNow">
        <source>Connect</source>
        <translation>立即连接</translation>
    </message>
    <message id="vpn.connectingEllipsis">
        <source>Connecting...</source>
        <translation>连接中...</translation>
    </message>
    <message id="vpn.disconnect">
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message id="vpn.disconnectingEllipsis">
        <source>Disconnecting...</source>
        <translation>断开中...</translation>
    </message>
    <message id="vpn.autoRoute">
        <source>Auto</source>
        <translation>自动选择</translation>
    </message>
    <message id="vpn.nodeUnavailable">
        <source>No node is reachable right now. Please try again later.</source>
        <translation>暂无可用节点，请稍后重试</translation>
    </message>
    <message id="vpn.selectNodeFirst">
        <source>Please choose a node first.</source>
        <translation>请先选择节点</translation>
    </message>
    <message id="vpn.nodeLoadError">
        <source>Couldn't load the node list.</source>
        <translation>节点列表加载失败</translation>
    </message>
    <message id="network.lost">
        <source>Network connection lost</source>
        <translation>网络连接已断开</translation>
    </message>
    <message id="network.usingCellular">
        <source>Switched to cellular data</source>
        <translation>已切换到蜂窝网络</translation>
    </message>
    <message id="network.usingWifi">
        <source>Switched to Wi-Fi</source>
        <translation>已切换到 Wi-Fi</translation>
    </message>
    <message id="network.restored">
        <source>Network restored</source>
        <translation>网络已恢复</translation>
    </message>
    <message id="home.networkUnavailable">
        <source>No network</source>
        <translation>网络不可用</translation>
    </message>
    <message id="home.connectionDuration">
        <source>Connected for</source>
        <translation>连接时长</translation>
    </message>
    <message id="home.connecting">
        <source>Connecting</source>
        <translation>连接中</translation>
    </message>
    <message id="home.disconnecting">
        <source>Disconnecting</source>
        <translation>断开中</translation>
    </message>
    <message id="home.currentRoute">
        <source>Current route</source>
        <translation>当前线路</translation>
    </message>
    <message id="home.membershipPending">
        <source>Membership</source>
        <translation>会员</translation>
    </message>
    <message id="connectionError.failed">
        <source>Connection failed</source>
        <translation>连接失败</translation>
    </message>
    <message id="connectionError.timeout">
        <source>Connection timed out</source>
        <translation>连接超时</translation>
    </message>
    <message id="connectionError.timeoutBody">
        <source>The network is slow to respond. Check your connection and try again.</source>
        <translation>网络响应较慢，请检查网络后重试</translation>
    </message>
    <message id="connectionError.dismiss">
        <source>Not now</source>
        <translation>稍后再说</translation>
    </message>
    <message id="connectionError.retry">
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message id="banner.noMembership">
        <source>Become a member for fast, steady access</source>
        <translation>开通会员，畅享极速稳定网络</translation>
    </message>
</context>
</TS>
