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
</context>
</TS>
