<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="invite.invalid">
        <source>This invite code is not valid.</source>
        <translation>邀請碼無效</translation>
    </message>
    <message id="invite.networkError">
        <source>Network error. Please try again later.</source>
        <translation>網路異常，請稍後再試</translation>
    </message>
    <message id="invite.purchaseExists">
        <source>Invite codes can only be used before your first purchase.</source>
        <translation>已有購買紀錄，無法使用邀請碼</translation>
    </message>
    <message id="share.copied">
        <source>Copied</source>
        <translation>已複製</translation>
    </message>
    <message id="share.copyLink">
        <source>Copy link</source>
        <translation>複製連結</translation>
    </message>
    <message id="share.drawerTitle">
        <source>Share to</source>
        <translation>分享到</translation>
    </message>
    <message id="share.inviteText">
        <source>Speed up your way home with me: %1</source>
        <translation>和我一起回國加速：%1</translation>
    </message>
    <message id="share.more">
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message id="share.nickname.1">
        <source>Speed Explorer</source>
        <translation>極速探索家</translation>
    </message>
    <message id="share.nickname.2">
        <source>Night Owl Surfer</source>
        <translation>夜貓衝浪手</translation>
    </message>
    <message id="share.nickname.3">
        <source>Homesick Streamer</source>
        <translation>思鄉追劇人</translation>
    </message>
    <message id="share.nickname.4">
        <source>Globe Trotter</source>
        <translation>環球旅行家</translation>
    </message>
    <message id="share.nickname.5">
        <source>Fast Lane Rider</source>
        <translation>快車道騎士</translation>
    </message>
    <message id="share.posterLoadFailed">
        <source>Poster failed to load</source>
        <translation>海報載入失敗</translation>
    </message>
    <message id="share.posterRetry">
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message id="share.saveFailed">
        <source>Could not save the image</source>
        <translation>圖片儲存失敗</translation>
    </message>
    <message id="share.saveImagePanelPrompt">
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message id="share.saveImagePanelTitle">
        <source>Save image</source>
        <translation>儲存圖片</translation>
    </message>
    <message id="share.saveToAlbum">
        <source>Save image</source>
        <translation>儲存圖片</translation>
    </message>
    <message id="share.savedToAlbum">
        <source>Saved</source>
        <translation>已儲存</translation>
    </message>
    <message id="share.shareFailed">
        <source>Sharing failed. Please try again.</source>
        <translation>分享失敗，請重試</translation>
    </message>
</context>
</TS>
