<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="vpn.connectNow">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="vpn.connectingEllipsis">
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message id="vpn.disconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="vpn.disconnectingEllipsis">
        <source>Disconnecting...</source>
        <translation>Disconnecting...</translation>
    </message>
    <message id="vpn.autoRoute">
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message id="vpn.nodeUnavailable">
        <source>No node is reachable right now. Please try again later.</source>
        <translation>No node is reachable right now. Please try again later.</translation>
    </message>
    <message id="vpn.selectNodeFirst">
        <source>Please choose a node first.</source>
        <translation>Please choose a node first.</translation>
    </message>
    <message id="vpn.nodeLoadError">
        <source>Couldn't load the node list.</source>
        <translation>Couldn't load the node list.</translation>
    </message>
    <message id="network.lost">
        <source>Network connection lost</source>
        <translation>Network connection lost</translation>
    </message>
    <message id="network.usingCellular">
        <source>Switched to cellular data</source>
        <translation>Switched to cellular data</translation>
    </message>
    <message id="network.usingWifi">
        <source>Switched to Wi-Fi</source>
        <translation>Switched to Wi-Fi</translation>
    </message>
    <message id="network.restored">
        <source>Network restored</source>
        <translation>Network restored</translation>
    </message>
    <message id="home.networkUnavailable">
        <source>No network</source>
        <translation>No network</translation>
    </message>
    <message id="home.connectionDuration">
        <source>Connected for</source>
        <translation>Connected for</translation>
    </message>
    <message id="home.connecting">
        <source>Connecting</source>
        <translation>Connecting</translation>
    </message>
    <message id="home.disconnecting">
        <source>Disconnecting</source>
        <translation>Disconnecting</translation>
    </message>
    <message id="home.currentRoute">
        <source>Current route</source>
        <translation>Current route</translation>
    </message>
    <message id="home.membershipPending">
        <source>Membership</source>
        <translation>Membership</translation>
    </message>
    <message id="connectionError.failed">
        <source>Connection failed</source>
        <translation>Connection failed</translation>
    </message>
    <message id="connectionError.timeout">
        <source>Connection timed out</source>
        <translation>Connection timed out</translation>
    </message>
    <message id="connectionError.timeoutBody">
        <source>The network is slow to respond. Check your connection and try again.</source>
        <translation>The network is slow to respond. Check your connection and try again.</translation>
    </message>
    <message id="connectionError.dismiss">
        <source>Not now</source>
        <translation>Not now</translation>
    </message>
    <message id="connectionError.retry">
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message id="banner.noMembership">
        <source>Become a member for fast, steady access</source>
        <translation>Become a member for fast, steady access</translation>
    </message>
</context>
</TS>
