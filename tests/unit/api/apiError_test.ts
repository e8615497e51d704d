<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="apiError.bad_credentials">
        <source>Incorrect e-mail or password.</source>
        <translation>Wrong e-mail or password (test text).</translation>
    </message>
    <message id="apiError.too_many_requests">
        <source>Too many attempts.</source>
        <translation>Slow down (test text).</translation>
    </message>
    <message id="apiError.not_found">
        <source>Not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="apiError.forbidden">
        <source>Forbidden.</source>
        <translation>apiError.forbidden</translation>
    </message>
    <message id="http_500">
        <source>A local code never has a message.</source>
        <translation>Should never be shown (test text).</translation>
    </message>
</context>
</TS>
