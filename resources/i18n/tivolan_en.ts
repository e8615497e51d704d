<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="app.placeholder.title">
        <source>Fast access to services back home, in one tap</source>
        <translation>Fast access to services back home, in one tap</translation>
    </message>
    <message id="app.placeholder.subtitle">
        <source>More features are on the way</source>
        <translation>More features are on the way</translation>
    </message>
    <message id="settings.language.title">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="about.version">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
</TS>
