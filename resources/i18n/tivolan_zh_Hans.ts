<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="app.placeholder.title">
        <source>Fast access to services back home, in one tap</source>
        <translation>一键加速，畅连国内服务</translation>
    </message>
    <message id="app.placeholder.subtitle">
        <source>More features are on the way</source>
        <translation>更多功能即将上线，敬请期待</translation>
    </message>
    <message id="settings.language.title">
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message id="about.version">
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message id="apiError.bad_credentials">
        <source>Incorrect email or password.</source>
        <translation>邮箱或密码错误</translation>
    </message>
    <message id="apiError.oauth_token_invalid">
        <source>Third-party sign-in couldn't be verified. Please try again.</source>
        <translation>第三方登录验证失败，请重新登录</translation>
    </message>
    <message id="apiError.token_invalid">
        <source>Your session has expired. Please sign in again.</source>
        <translation>登录已过期，请重新登录</translation>
    </message>
    <message id="apiError.unauthorized">
        <source>You're not signed in. Please sign in again.</source>
        <translation>登录状态已失效，请重新登录</translation>
    </message>
    <message id="apiError.forbidden">
        <source>You don't have permission to do this.</source>
        <translation>暂无权限进行此操作</translation>
    </message>
    <message id="apiError.bad_code">
        <source>Incorrect verification code. Please try again.</source>
        <translation>验证码错误，请重新输入</translation>
    </message>
    <message id="apiError.bad_nonce">
        <source>Sign-in verification failed. Please try again.</source>
        <translation>登录校验失败，请重新登录</translation>
    </message>
    <message id="apiError.duplicate">
        <source>This account already exists.</source>
        <translation>该账号已存在</translation>
    </message>
    <message id="apiError.last_login">
        <source>This is your only sign-in method and can't be removed.</source>
        <translation>这是你唯一的登录方式，无法解除</translation>
    </message>
    <message id="apiError.reset_token_invalid">
        <source>This password reset link is no longer valid. Please request a new one.</source>
        <translation>重置密码链接已失效，请重新获取</translation>
    </message>
    <message id="apiError.bad_type">
        <source>This request type isn't supported.</source>
        <translation>不支持的请求类型</translation>
    </message>
    <message id="apiError.account_disabled">
        <source>This account has been disabled. Please contact support.</source>
        <translation>该账号已被停用，请联系客服</translation>
    </message>
    <message id="apiError.not_found">
        <source>Account not found.</source>
        <translation>账号不存在</translation>
    </message>
    <message id="apiError.bad_action">
        <source>This action isn't supported.</source>
        <translation>不支持此操作</translation>
    </message>
    <message id="apiError.decrypt_failed">
        <source>The request couldn't be processed. Please try again.</source>
        <translation>请求数据解析失败，请重试</translation>
    </message>
    <message id="apiError.missing_signature">
        <source>The request couldn't be verified. Please update to the latest version and try again.</source>
        <translation>请求缺少校验信息，请更新到最新版本后重试</translation>
    </message>
    <message id="apiError.bad_signature">
        <source>The request couldn't be verified. Please try again.</source>
        <translation>请求校验失败，请重试</translation>
    </message>
    <message id="apiError.expired_timestamp">
        <source>The request has expired. Please make sure your computer's date and time are correct.</source>
        <translation>请求已过期，请检查电脑的日期和时间是否正确</translation>
    </message>
    <message id="apiError.validation_error">
        <source>Some of the details you entered aren't valid. Please check and try again.</source>
        <translation>填写的信息有误，请检查后重试</translation>
    </message>
    <message id="apiError.internal_error">
        <source>Something went wrong on our side. Please try again later.</source>
        <translation>服务器开小差了，请稍后再试</translation>
    </message>
    <message id="apiError.too_many_requests">
        <source>Too many attempts. Please try again later.</source>
        <translation>操作过于频繁，请稍后再试</translation>
    </message>
    <message id="socks5.veskStartFailed">
        <source>Couldn't start the acceleration core (%1): %2</source>
        <translation>加速核心启动失败（%1）：%2</translation>
    </message>
    <message id="socks5.connectLocalFailed">
        <source>Couldn't connect (error %1).</source>
        <translation>连接失败（错误码 %1）</translation>
    </message>
    <message id="socks5.handshakeFailed">
        <source>SOCKS5 handshake failed: %1</source>
        <translation>SOCKS5 握手失败：%1</translation>
    </message>
    <message id="socks5.connectRejected">
        <source>The SOCKS5 proxy refused the connection (code %1).</source>
        <translation>SOCKS5 代理拒绝了连接（代码 %1）</translation>
    </message>
    <message id="socks5.unknownAddressType">
        <source>The SOCKS5 reply has an unknown address type (%1).</source>
        <translation>SOCKS5 响应的地址类型未知（%1）</translation>
    </message>
    <message id="socks5.readFailed">
        <source>Couldn't read data (error %1).</source>
        <translation>读取数据失败（错误码 %1）</translation>
    </message>
    <message id="socks5.writeFailed">
        <source>Couldn't send data (error %1).</source>
        <translation>发送数据失败（错误码 %1）</translation>
    </message>
    <message id="socks5.noExitIP">
        <source>Couldn't find the exit IP address: %1</source>
        <translation>无法获取出口 IP：%1</translation>
    </message>
    <message id="socks5.notHTTPResponse">
        <source>The reply isn't an HTTP response: %1</source>
        <translation>收到的不是 HTTP 响应：%1</translation>
    </message>
    <message id="socks5.socketCreateFailed">
        <source>Couldn't open a network connection.</source>
        <translation>无法创建网络连接</translation>
    </message>
    <message id="socks5.badResponse">
        <source>The SOCKS5 proxy sent an invalid reply.</source>
        <translation>SOCKS5 代理返回了无效响应</translation>
    </message>
    <message id="socks5.readTimeout">
        <source>Timed out waiting for data.</source>
        <translation>读取数据超时</translation>
    </message>
    <message id="socks5.writeTimeout">
        <source>Timed out sending data.</source>
        <translation>发送数据超时</translation>
    </message>
    <message id="socks5.connectionClosed">
        <source>The connection was closed by the other side.</source>
        <translation>连接已被对方关闭</translation>
    </message>
    <message id="socks5.emptyHTTPResponse">
        <source>The HTTP response was empty.</source>
        <translation>HTTP 响应为空</translation>
    </message>
    <message id="route.autoRegion">
        <source>Auto (%1)</source>
        <translation>自动（%1）</translation>
    </message>
    <message id="network.noNetworkTitle">
        <source>You're offline. Check your network connection.</source>
        <translation>网络已断开，请检查网络连接</translation>
    </message>
    <message id="network.retry">
        <source>Try Again</source>
        <translation>重试</translation>
    </message>
    <message id="node.pingPending">
        <source>Not tested</source>
        <translation>未测速</translation>
    </message>
    <message id="node.pingUnavailable">
        <source>Unavailable</source>
        <translation>不可用</translation>
    </message>
    <message id="node.latencyFormat">
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message id="node.latencyStaleFormat">
        <source>Last %1 ms</source>
        <translation>上次 %1 ms</translation>
    </message>
    <message id="%lld ms">
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message id="nodes.title">
        <source>Choose a Server</source>
        <translation>选择线路</translation>
    </message>
    <message id="nodes.smart">
        <source>Smart Select</source>
        <translation>智能推荐</translation>
    </message>
    <message id="nodes.smartDesc">
        <source>Picks the fastest server for you</source>
        <translation>自动为你选择最快的线路</translation>
    </message>
    <message id="node.loadFailed">
        <source>Couldn't load servers</source>
        <translation>线路加载失败</translation>
    </message>
    <message id="node.retryHint">
        <source>Check your network connection and try again.</source>
        <translation>请检查网络连接后重试</translation>
    </message>
    <message id="node.refreshList">
        <source>Refresh</source>
        <translation>刷新列表</translation>
    </message>
    <message id="nodes.switched">
        <source>Server switched</source>
        <translation>已切换线路</translation>
    </message>
    <message id="route.me">
        <source>You</source>
        <translation>我</translation>
    </message>
    <message id="route.mainland">
        <source>China</source>
        <translation>国内</translation>
    </message>
    <message id="nodes.none">
        <source>Down</source>
        <translation>不可用</translation>
    </message>
    <message id="nodes.recommend">
        <source>Best</source>
        <translation>推荐</translation>
    </message>
    <message id="nodes.more">
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message id="nodes.collapse">
        <source>Less</source>
        <translation>收起</translation>
    </message>
    <message id="on">
        <source>On</source>
        <translation>开启</translation>
    </message>
    <message id="off">
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message id="tray.connected">
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message id="tray.connecting">
        <source>Connecting…</source>
        <translation>连接中…</translation>
    </message>
    <message id="tray.disconnecting">
        <source>Disconnecting…</source>
        <translation>断开中…</translation>
    </message>
    <message id="tray.notConnected">
        <source>Not connected</source>
        <translation>未连接</translation>
    </message>
    <message id="tray.open">
        <source>Open Tivolan</source>
        <translation>打开 Tivolan</translation>
    </message>
    <message id="tray.quit">
        <source>Quit Tivolan</source>
        <translation>退出 Tivolan</translation>
    </message>
    <message id="tray.stillConnectedTitle">
        <source>Tivolan is still connected</source>
        <translation>Tivolan 仍保持连接</translation>
    </message>
    <message id="tray.stillConnectedBody">
        <source>The connection and the system proxy stay on. Open Tivolan again to disconnect or quit.</source>
        <translation>连接和系统代理仍然开启。再次打开 Tivolan 即可断开连接或退出。</translation>
    </message>
    <message id="connection.proxyLeftAlone.diskFull">
        <source>Disk full, so the proxy was left as it is. Free some space and retry.</source>
        <translation>磁盘已满，系统代理未作更改。请释放空间后重试。</translation>
    </message>
    <message id="connection.proxyLeftAlone.notSaved">
        <source>Could not back up your proxy settings, so they were left as they are.</source>
        <translation>无法备份系统代理设置，因此未作更改。</translation>
    </message>
    <message id="connection.proxyLeftAlone.otherInstance">
        <source>Another Tivolan is using the system proxy. Quit it and retry.</source>
        <translation>另一个 Tivolan 正在使用系统代理，请先退出它再重试。</translation>
    </message>
    <message id="connection.proxyNotRestored">
        <source>Could not restore your proxy. Tivolan will retry.</source>
        <translation>系统代理未能恢复，Tivolan 会再试。</translation>
    </message>
</context>
</TS>
