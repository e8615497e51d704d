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
</context>
</TS>
