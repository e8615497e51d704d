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
    <message id="share.copied">
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message id="share.copyLink">
        <source>Copy link</source>
        <translation>Copy link</translation>
    </message>
    <message id="share.drawerTitle">
        <source>Share to</source>
        <translation>Share to</translation>
    </message>
    <message id="share.inviteText">
        <source>Speed up your way home with me: %1</source>
        <translation>Speed up your way home with me: %1</translation>
    </message>
    <message id="share.more">
        <source>More</source>
        <translation>More</translation>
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
    <message id="share.posterLoadFailed">
        <source>Poster failed to load</source>
        <translation>Poster failed to load</translation>
    </message>
    <message id="share.posterRetry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="share.saveFailed">
        <source>Could not save the image</source>
        <translation>Could not save the image</translation>
    </message>
    <message id="share.saveImagePanelPrompt">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="share.saveImagePanelTitle">
        <source>Save image</source>
        <translation>Save image</translation>
    </message>
    <message id="share.saveToAlbum">
        <source>Save image</source>
        <translation>Save image</translation>
    </message>
    <message id="share.savedToAlbum">
        <source>Saved</source>
        <translation>Saved</translation>
    </message>
    <message id="share.shareFailed">
        <source>Sharing failed. Please try again.</source>
        <translation>Sharing failed. Please try again.</translation>
    </message>
</context>
</TS>
