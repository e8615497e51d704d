<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="invite.invalid">
        <source>This invite code is not valid.</source>
        <translation>邀请码无效</translation>
    </message>
    <message id="invite.networkError">
        <source>Network error. Please try again later.</source>
        <translation>网络异常，请稍后再试</translation>
    </message>
    <message id="invite.purchaseExists">
        <source>Invite codes can only be used before your first purchase.</source>
        <translation>已有购买记录，无法使用邀请码</translation>
    </message>
    <message id="share.copied">
        <source>Copied</source>
        <translation>已复制</translation>
    </message>
    <message id="share.copyLink">
        <source>Copy link</source>
        <translation>复制链接</translation>
    </message>
    <message id="share.drawerTitle">
        <source>Share to</source>
        <translation>分享到</translation>
    </message>
    <message id="share.inviteText">
        <source>Speed up your way home with me: %1</source>
        <translation>和我一起回国加速：%1</translation>
    </message>
    <message id="share.more">
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message id="share.nickname.1">
        <source>Speed Explorer</source>
        <translation>极速探索家</translation>
    </message>
    <message id="share.nickname.2">
        <source>Night Owl Surfer</source>
        <translation>夜猫冲浪手</translation>
    </message>
    <message id="share.nickname.3">
        <source>Homesick Streamer</source>
        <translation>思乡追剧人</translation>
    </message>
    <message id="share.nickname.4">
        <source>Globe Trotter</source>
        <translation>环球旅行家</translation>
    </message>
    <message id="share.nickname.5">
        <source>Fast Lane Rider</source>
        <translation>快车道骑士</translation>
    </message>
    <message id="share.posterLoadFailed">
        <source>Poster failed to load</source>
        <translation>海报加载失败</translation>
    </message>
    <message id="share.posterRetry">
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message id="share.saveFailed">
        <source>Could not save the image</source>
        <translation>图片保存失败</translation>
    </message>
    <message id="share.saveImagePanelPrompt">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="share.saveImagePanelTitle">
        <source>Save image</source>
        <translation>保存图片</translation>
    </message>
    <message id="share.saveToAlbum">
        <source>Save image</source>
        <translation>保存图片</translation>
    </message>
    <message id="share.savedToAlbum">
        <source>Saved</source>
        <translation>已保存</translation>
    </message>
    <message id="share.shareFailed">
        <source>Sharing failed. Please try again.</source>
        <translation>分享失败，请重试</translation>
    </message>
</context>
</TS>
