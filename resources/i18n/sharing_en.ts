<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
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
