<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="app.placeholder.title">
        <source>Fast access to services back home, in one tap</source>
        <translation>一鍵加速，暢連國內服務</translation>
    </message>
    <message id="app.placeholder.subtitle">
        <source>More features are on the way</source>
        <translation>更多功能即將推出，敬請期待</translation>
    </message>
    <message id="settings.language.title">
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message id="about.version">
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message id="apiError.bad_credentials">
        <source>Incorrect email or password.</source>
        <translation>電子郵件或密碼錯誤</translation>
    </message>
    <message id="apiError.oauth_token_invalid">
        <source>Third-party sign-in couldn't be verified. Please try again.</source>
        <translation>第三方登入驗證失敗，請重新登入</translation>
    </message>
    <message id="apiError.token_invalid">
        <source>Your session has expired. Please sign in again.</source>
        <translation>登入已過期，請重新登入</translation>
    </message>
    <message id="apiError.unauthorized">
        <source>You're not signed in. Please sign in again.</source>
        <translation>登入狀態已失效，請重新登入</translation>
    </message>
    <message id="apiError.forbidden">
        <source>You don't have permission to do this.</source>
        <translation>你沒有執行此操作的權限</translation>
    </message>
    <message id="apiError.bad_code">
        <source>Incorrect verification code. Please try again.</source>
        <translation>驗證碼錯誤，請重新輸入</translation>
    </message>
    <message id="apiError.bad_nonce">
        <source>Sign-in verification failed. Please try again.</source>
        <translation>登入驗證失敗，請重新登入</translation>
    </message>
    <message id="apiError.duplicate">
        <source>This account already exists.</source>
        <translation>此帳號已存在</translation>
    </message>
    <message id="apiError.last_login">
        <source>This is your only sign-in method and can't be removed.</source>
        <translation>這是你唯一的登入方式，無法解除</translation>
    </message>
    <message id="apiError.reset_token_invalid">
        <source>This password reset link is no longer valid. Please request a new one.</source>
        <translation>重設密碼連結已失效，請重新取得</translation>
    </message>
    <message id="apiError.bad_type">
        <source>This request type isn't supported.</source>
        <translation>不支援的請求類型</translation>
    </message>
    <message id="apiError.account_disabled">
        <source>This account has been disabled. Please contact support.</source>
        <translation>此帳號已被停用，請聯絡客服</translation>
    </message>
    <message id="apiError.not_found">
        <source>Account not found.</source>
        <translation>帳號不存在</translation>
    </message>
    <message id="apiError.bad_action">
        <source>This action isn't supported.</source>
        <translation>不支援此操作</translation>
    </message>
    <message id="apiError.decrypt_failed">
        <source>The request couldn't be processed. Please try again.</source>
        <translation>請求資料解析失敗，請再試一次</translation>
    </message>
    <message id="apiError.missing_signature">
        <source>The request couldn't be verified. Please update to the latest version and try again.</source>
        <translation>請求缺少驗證資訊，請更新至最新版本後再試</translation>
    </message>
    <message id="apiError.bad_signature">
        <source>The request couldn't be verified. Please try again.</source>
        <translation>請求驗證失敗，請再試一次</translation>
    </message>
    <message id="apiError.expired_timestamp">
        <source>The request has expired. Please make sure your computer's date and time are correct.</source>
        <translation>請求已逾時，請確認電腦的日期與時間是否正確</translation>
    </message>
    <message id="apiError.validation_error">
        <source>Some of the details you entered aren't valid. Please check and try again.</source>
        <translation>輸入的資料有誤，請檢查後再試</translation>
    </message>
    <message id="apiError.internal_error">
        <source>Something went wrong on our side. Please try again later.</source>
        <translation>伺服器發生錯誤，請稍後再試</translation>
    </message>
    <message id="apiError.too_many_requests">
        <source>Too many attempts. Please try again later.</source>
        <translation>操作過於頻繁，請稍後再試</translation>
    </message>
    <message id="socks5.veskStartFailed">
        <source>Couldn't start the acceleration core (%1): %2</source>
        <translation>加速核心啟動失敗（%1）：%2</translation>
    </message>
    <message id="socks5.connectLocalFailed">
        <source>Couldn't connect (error %1).</source>
        <translation>連線失敗（錯誤碼 %1）</translation>
    </message>
    <message id="socks5.handshakeFailed">
        <source>SOCKS5 handshake failed: %1</source>
        <translation>SOCKS5 交握失敗：%1</translation>
    </message>
    <message id="socks5.connectRejected">
        <source>The SOCKS5 proxy refused the connection (code %1).</source>
        <translation>SOCKS5 代理拒絕了連線（代碼 %1）</translation>
    </message>
    <message id="socks5.unknownAddressType">
        <source>The SOCKS5 reply has an unknown address type (%1).</source>
        <translation>SOCKS5 回應的位址類型不明（%1）</translation>
    </message>
    <message id="socks5.readFailed">
        <source>Couldn't read data (error %1).</source>
        <translation>讀取資料失敗（錯誤碼 %1）</translation>
    </message>
    <message id="socks5.writeFailed">
        <source>Couldn't send data (error %1).</source>
        <translation>傳送資料失敗（錯誤碼 %1）</translation>
    </message>
    <message id="socks5.noExitIP">
        <source>Couldn't find the exit IP address: %1</source>
        <translation>無法取得出口 IP：%1</translation>
    </message>
    <message id="socks5.notHTTPResponse">
        <source>The reply isn't an HTTP response: %1</source>
        <translation>收到的不是 HTTP 回應：%1</translation>
    </message>
    <message id="socks5.socketCreateFailed">
        <source>Couldn't open a network connection.</source>
        <translation>無法建立網路連線</translation>
    </message>
    <message id="socks5.badResponse">
        <source>The SOCKS5 proxy sent an invalid reply.</source>
        <translation>SOCKS5 代理傳回了無效的回應</translation>
    </message>
    <message id="socks5.readTimeout">
        <source>Timed out waiting for data.</source>
        <translation>讀取資料逾時</translation>
    </message>
    <message id="socks5.writeTimeout">
        <source>Timed out sending data.</source>
        <translation>傳送資料逾時</translation>
    </message>
    <message id="socks5.connectionClosed">
        <source>The connection was closed by the other side.</source>
        <translation>連線已被對方關閉</translation>
    </message>
    <message id="socks5.emptyHTTPResponse">
        <source>The HTTP response was empty.</source>
        <translation>HTTP 回應為空</translation>
    </message>
    <message id="route.autoRegion">
        <source>Auto (%1)</source>
        <translation>自動（%1）</translation>
    </message>
    <message id="network.noNetworkTitle">
        <source>You're offline. Check your network connection.</source>
        <translation>網路已中斷，請檢查網路連線</translation>
    </message>
    <message id="network.retry">
        <source>Try Again</source>
        <translation>重試</translation>
    </message>
    <message id="node.pingPending">
        <source>Not tested</source>
        <translation>未測速</translation>
    </message>
    <message id="node.pingUnavailable">
        <source>Unavailable</source>
        <translation>無法使用</translation>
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
        <translation>選擇線路</translation>
    </message>
    <message id="nodes.smart">
        <source>Smart Select</source>
        <translation>智慧推薦</translation>
    </message>
    <message id="nodes.smartDesc">
        <source>Picks the fastest server for you</source>
        <translation>自動為你選擇最快的線路</translation>
    </message>
    <message id="node.loadFailed">
        <source>Couldn't load servers</source>
        <translation>線路載入失敗</translation>
    </message>
    <message id="node.retryHint">
        <source>Check your network connection and try again.</source>
        <translation>請檢查網路連線後再試一次</translation>
    </message>
    <message id="node.refreshList">
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message id="nodes.switched">
        <source>Server switched</source>
        <translation>已切換線路</translation>
    </message>
    <message id="route.me">
        <source>You</source>
        <translation>我</translation>
    </message>
    <message id="route.mainland">
        <source>China</source>
        <translation>大陸</translation>
    </message>
    <message id="nodes.none">
        <source>Down</source>
        <translation>無法使用</translation>
    </message>
    <message id="nodes.recommend">
        <source>Best</source>
        <translation>推薦</translation>
    </message>
    <message id="nodes.more">
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message id="nodes.collapse">
        <source>Less</source>
        <translation>收合</translation>
    </message>
    <message id="on">
        <source>On</source>
        <translation>開啟</translation>
    </message>
    <message id="off">
        <source>Off</source>
        <translation>關閉</translation>
    </message>
    <message id="tray.connected">
        <source>Connected</source>
        <translation>已連線</translation>
    </message>
    <message id="tray.connecting">
        <source>Connecting…</source>
        <translation>連線中…</translation>
    </message>
    <message id="tray.disconnecting">
        <source>Disconnecting…</source>
        <translation>中斷中…</translation>
    </message>
    <message id="tray.notConnected">
        <source>Not connected</source>
        <translation>未連線</translation>
    </message>
    <message id="tray.open">
        <source>Open Tivolan</source>
        <translation>打開 Tivolan</translation>
    </message>
    <message id="tray.quit">
        <source>Quit Tivolan</source>
        <translation>結束 Tivolan</translation>
    </message>
    <message id="tray.stillConnectedTitle">
        <source>Tivolan is still connected</source>
        <translation>Tivolan 仍保持連線</translation>
    </message>
    <message id="tray.stillConnectedBody">
        <source>The connection and the system proxy stay on. Open Tivolan again to disconnect or quit.</source>
        <translation>連線和系統代理仍然開啟。再次打開 Tivolan 即可中斷連線或結束。</translation>
    </message>
    <message id="connection.proxyLeftAlone.diskFull">
        <source>Disk full, so the proxy was left as it is. Free some space and retry.</source>
        <translation>磁碟已滿，系統代理未作變更。請釋放空間後重試。</translation>
    </message>
    <message id="connection.proxyLeftAlone.notSaved">
        <source>Could not back up your proxy settings, so they were left as they are.</source>
        <translation>無法備份系統代理設定，因此未作變更。</translation>
    </message>
    <message id="connection.proxyLeftAlone.otherInstance">
        <source>Another Tivolan is using the system proxy. Quit it and retry.</source>
        <translation>另一個 Tivolan 正在使用系統代理，請先結束它再重試。</translation>
    </message>
    <message id="connection.proxyNotRestored">
        <source>Could not restore your proxy. Tivolan will retry.</source>
        <translation>系統代理未能恢復，Tivolan 會再試。</translation>
    </message>
</context>
</TS>
