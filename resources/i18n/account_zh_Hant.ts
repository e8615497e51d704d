<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="member.activePrefix">
        <source>Member until</source>
        <translation>會員有效期至</translation>
    </message>
    <message id="member.expired">
        <source>Membership expired</source>
        <translation>會員已到期</translation>
    </message>
    <message id="member.daysHours">
        <source>%1 d %2 h</source>
        <translation>%1天%2小時</translation>
    </message>
    <message id="member.planNameFallback">
        <source>Member</source>
        <translation>會員</translation>
    </message>
</context>
</TS>
