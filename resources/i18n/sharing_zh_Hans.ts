<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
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
