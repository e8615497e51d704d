<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="invite.invalid">
        <source>This invite code is not valid.</source>
        <translation>This invite code is not valid.</translation>
    </message>
    <message id="invite.networkError">
        <source>Network error. Please try again later.</source>
        <translation>Network error. Please try again later.</translation>
    </message>
    <message id="invite.purchaseExists">
        <source>Invite codes can only be used before your first purchase.</source>
        <translation>Invite codes can only be used before your first purchase.</translation>
    </message>
    <message id="share.nickname.1">
        <source>Speed Explorer</source>
        <translation>Speed Explorer</translation>
    </message>
    <message id="share.nickname.2">
        <source>Night Owl Surfer</source>
        <translation>Night Owl Surfer</translation>
    </message>
    <message id="share.nickname.3">
        <source>Homesick Streamer</source>
        <translation>Homesick Streamer</translation>
    </message>
    <message id="share.nickname.4">
        <source>Globe Trotter</source>
        <translation>Globe Trotter</translation>
    </message>
    <message id="share.nickname.5">
        <source>Fast Lane Rider</source>
        <translation>Fast Lane Rider</translation>
    </message>
</context>
</TS>
