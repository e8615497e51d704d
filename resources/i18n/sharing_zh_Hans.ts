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
</context>
</TS>
