<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="member.activePrefix">
        <source>Member until</source>
        <translation>Member until</translation>
    </message>
    <message id="member.expired">
        <source>Membership expired</source>
        <translation>Membership expired</translation>
    </message>
    <message id="member.daysHours">
        <source>%1 d %2 h</source>
        <translation>%1 d %2 h</translation>
    </message>
    <message id="member.planNameFallback">
        <source>Member</source>
        <translation>Member</translation>
    </message>
</context>
</TS>
