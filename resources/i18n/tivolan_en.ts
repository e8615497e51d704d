<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="app.placeholder.title">
        <source>Fast access to services back home, in one tap</source>
        <translation>Fast access to services back home, in one tap</translation>
    </message>
    <message id="app.placeholder.subtitle">
        <source>More features are on the way</source>
        <translation>More features are on the way</translation>
    </message>
    <message id="settings.language.title">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="about.version">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="apiError.bad_credentials">
        <source>Incorrect email or password.</source>
        <translation>Incorrect email or password.</translation>
    </message>
    <message id="apiError.oauth_token_invalid">
        <source>Third-party sign-in couldn't be verified. Please try again.</source>
        <translation>Third-party sign-in couldn't be verified. Please try again.</translation>
    </message>
    <message id="apiError.token_invalid">
        <source>Your session has expired. Please sign in again.</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
    <message id="apiError.unauthorized">
        <source>You're not signed in. Please sign in again.</source>
        <translation>You're not signed in. Please sign in again.</translation>
    </message>
    <message id="apiError.forbidden">
        <source>You don't have permission to do this.</source>
        <translation>You don't have permission to do this.</translation>
    </message>
    <message id="apiError.bad_code">
        <source>Incorrect verification code. Please try again.</source>
        <translation>Incorrect verification code. Please try again.</translation>
    </message>
    <message id="apiError.bad_nonce">
        <source>Sign-in verification failed. Please try again.</source>
        <translation>Sign-in verification failed. Please try again.</translation>
    </message>
    <message id="apiError.duplicate">
        <source>This account already exists.</source>
        <translation>This account already exists.</translation>
    </message>
    <message id="apiError.last_login">
        <source>This is your only sign-in method and can't be removed.</source>
        <translation>This is your only sign-in method and can't be removed.</translation>
    </message>
    <message id="apiError.reset_token_invalid">
        <source>This password reset link is no longer valid. Please request a new one.</source>
        <translation>This password reset link is no longer valid. Please request a new one.</translation>
    </message>
    <message id="apiError.bad_type">
        <source>This request type isn't supported.</source>
        <translation>This request type isn't supported.</translation>
    </message>
    <message id="apiError.account_disabled">
        <source>This account has been disabled. Please contact support.</source>
        <translation>This account has been disabled. Please contact support.</translation>
    </message>
    <message id="apiError.not_found">
        <source>Account not found.</source>
        <translation>Account not found.</translation>
    </message>
    <message id="apiError.bad_action">
        <source>This action isn't supported.</source>
        <translation>This action isn't supported.</translation>
    </message>
    <message id="apiError.decrypt_failed">
        <source>The request couldn't be processed. Please try again.</source>
        <translation>The request couldn't be processed. Please try again.</translation>
    </message>
    <message id="apiError.missing_signature">
        <source>The request couldn't be verified. Please update to the latest version and try again.</source>
        <translation>The request couldn't be verified. Please update to the latest version and try again.</translation>
    </message>
    <message id="apiError.bad_signature">
        <source>The request couldn't be verified. Please try again.</source>
        <translation>The request couldn't be verified. Please try again.</translation>
    </message>
    <message id="apiError.expired_timestamp">
        <source>The request has expired. Please make sure your computer's date and time are correct.</source>
        <translation>The request has expired. Please make sure your computer's date and time are correct.</translation>
    </message>
    <message id="apiError.validation_error">
        <source>Some of the details you entered aren't valid. Please check and try again.</source>
        <translation>Some of the details you entered aren't valid. Please check and try again.</translation>
    </message>
    <message id="apiError.internal_error">
        <source>Something went wrong on our side. Please try again later.</source>
        <translation>Something went wrong on our side. Please try again later.</translation>
    </message>
    <message id="apiError.too_many_requests">
        <source>Too many attempts. Please try again later.</source>
        <translation>Too many attempts. Please try again later.</translation>
    </message>
    <message id="socks5.veskStartFailed">
        <source>Couldn't start the acceleration core (%1): %2</source>
        <translation>Couldn't start the acceleration core (%1): %2</translation>
    </message>
    <message id="socks5.connectLocalFailed">
        <source>Couldn't connect (error %1).</source>
        <translation>Couldn't connect (error %1).</translation>
    </message>
    <message id="socks5.handshakeFailed">
        <source>SOCKS5 handshake failed: %1</source>
        <translation>SOCKS5 handshake failed: %1</translation>
    </message>
    <message id="socks5.connectRejected">
        <source>The SOCKS5 proxy refused the connection (code %1).</source>
        <translation>The SOCKS5 proxy refused the connection (code %1).</translation>
    </message>
    <message id="socks5.unknownAddressType">
        <source>The SOCKS5 reply has an unknown address type (%1).</source>
        <translation>The SOCKS5 reply has an unknown address type (%1).</translation>
    </message>
    <message id="socks5.readFailed">
        <source>Couldn't read data (error %1).</source>
        <translation>Couldn't read data (error %1).</translation>
    </message>
    <message id="socks5.writeFailed">
        <source>Couldn't send data (error %1).</source>
        <translation>Couldn't send data (error %1).</translation>
    </message>
    <message id="socks5.noExitIP">
        <source>Couldn't find the exit IP address: %1</source>
        <translation>Couldn't find the exit IP address: %1</translation>
    </message>
    <message id="socks5.notHTTPResponse">
        <source>The reply isn't an HTTP response: %1</source>
        <translation>The reply isn't an HTTP response: %1</translation>
    </message>
    <message id="socks5.socketCreateFailed">
        <source>Couldn't open a network connection.</source>
        <translation>Couldn't open a network connection.</translation>
    </message>
    <message id="socks5.badResponse">
        <source>The SOCKS5 proxy sent an invalid reply.</source>
        <translation>The SOCKS5 proxy sent an invalid reply.</translation>
    </message>
    <message id="socks5.readTimeout">
        <source>Timed out waiting for data.</source>
        <translation>Timed out waiting for data.</translation>
    </message>
    <message id="socks5.writeTimeout">
        <source>Timed out sending data.</source>
        <translation>Timed out sending data.</translation>
    </message>
    <message id="socks5.connectionClosed">
        <source>The connection was closed by the other side.</source>
        <translation>The connection was closed by the other side.</translation>
    </message>
    <message id="socks5.emptyHTTPResponse">
        <source>The HTTP response was empty.</source>
        <translation>The HTTP response was empty.</translation>
    </message>
    <message id="route.autoRegion">
        <source>Auto (%1)</source>
        <translation>Auto (%1)</translation>
    </message>
    <message id="network.noNetworkTitle">
        <source>You're offline. Check your network connection.</source>
        <translation>You're offline. Check your network connection.</translation>
    </message>
    <message id="network.retry">
        <source>Try Again</source>
        <translation>Try Again</translation>
    </message>
    <message id="node.pingPending">
        <source>Not tested</source>
        <translation>Not tested</translation>
    </message>
    <message id="node.pingUnavailable">
        <source>Unavailable</source>
        <translation>Unavailable</translation>
    </message>
    <message id="node.latencyFormat">
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message id="node.latencyStaleFormat">
        <source>Last %1 ms</source>
        <translation>Last %1 ms</translation>
    </message>
    <message id="%lld ms">
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message id="nodes.title">
        <source>Choose a Server</source>
        <translation>Choose a Server</translation>
    </message>
    <message id="nodes.smart">
        <source>Smart Select</source>
        <translation>Smart Select</translation>
    </message>
    <message id="nodes.smartDesc">
        <source>Picks the fastest server for you</source>
        <translation>Picks the fastest server for you</translation>
    </message>
    <message id="node.loadFailed">
        <source>Couldn't load servers</source>
        <translation>Couldn't load servers</translation>
    </message>
    <message id="node.retryHint">
        <source>Check your network connection and try again.</source>
        <translation>Check your network connection and try again.</translation>
    </message>
    <message id="node.refreshList">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="nodes.switched">
        <source>Server switched</source>
        <translation>Server switched</translation>
    </message>
    <message id="route.me">
        <source>You</source>
        <translation>You</translation>
    </message>
    <message id="route.mainland">
        <source>China</source>
        <translation>China</translation>
    </message>
    <message id="nodes.none">
        <source>Down</source>
        <translation>Down</translation>
    </message>
    <message id="nodes.recommend">
        <source>Best</source>
        <translation>Best</translation>
    </message>
    <message id="nodes.more">
        <source>More</source>
        <translation>More</translation>
    </message>
    <message id="nodes.collapse">
        <source>Less</source>
        <translation>Less</translation>
    </message>
    <message id="on">
        <source>On</source>
        <translation>On</translation>
    </message>
    <message id="off">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="tray.connected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="tray.connecting">
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message id="tray.disconnecting">
        <source>Disconnecting…</source>
        <translation>Disconnecting…</translation>
    </message>
    <message id="tray.notConnected">
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message id="tray.open">
        <source>Open Tivolan</source>
        <translation>Open Tivolan</translation>
    </message>
    <message id="tray.quit">
        <source>Quit Tivolan</source>
        <translation>Quit Tivolan</translation>
    </message>
    <message id="tray.stillConnectedTitle">
        <source>Tivolan is still connected</source>
        <translation>Tivolan is still connected</translation>
    </message>
    <message id="tray.stillConnectedBody">
        <source>The connection and the system proxy stay on. Open Tivolan again to disconnect or quit.</source>
        <translation>The connection and the system proxy stay on. Open Tivolan again to disconnect or quit.</translation>
    </message>
    <message id="connection.proxyLeftAlone.diskFull">
        <source>Disk full, so the proxy was left as it is. Free some space and retry.</source>
        <translation>Disk full, so the proxy was left as it is. Free some space and retry.</translation>
    </message>
    <message id="connection.proxyLeftAlone.notSaved">
        <source>Could not back up your proxy settings, so they were left as they are.</source>
        <translation>Could not back up your proxy settings, so they were left as they are.</translation>
    </message>
    <message id="connection.proxyLeftAlone.otherInstance">
        <source>Another Tivolan is using the system proxy. Quit it and retry.</source>
        <translation>Another Tivolan is using the system proxy. Quit it and retry.</translation>
    </message>
    <message id="connection.proxyNotRestored">
        <source>Could not restore your proxy. Tivolan will retry.</source>
        <translation>Could not restore your proxy. Tivolan will retry.</translation>
    </message>
</context>
</TS>
