<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::HaDiscovery</name>
    <message>
        <location filename="../bridge/hadiscovery.cpp" line="+47"/>
        <source>连接</source>
        <translation>Connection</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>通道%1 最高温度</source>
        <translation>Channel %1 highest temperature</translation>
    </message>
</context>
<context>
    <name>kx::main</name>
    <message>
        <location filename="../src/app/main.cpp" line="+104"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设置目录“%1”无法创建：%2</source>
        <translation>The settings directory &quot;%1&quot; can not be created: %2</translation>
    </message>
</context>
</TS>
