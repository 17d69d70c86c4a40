<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::AcquisitionController</name>
    <message>
        <location filename="../../src/acquisition/acquisitioncontroller.cpp" line="86"/>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitioncontroller.cpp" line="87"/>
        <source>功 能 码</source>
        <translation>Function</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitioncontroller.cpp" line="88"/>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitioncontroller.cpp" line="89"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitioncontroller.cpp" line="91"/>
        <source>数据长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitioncontroller.cpp" line="239"/>
        <location filename="../../src/acquisition/acquisitioncontroller.cpp" line="255"/>
        <source>定时时长(ms)</source>
        <translation>Interval(ms)</translation>
    </message>
</context>
<context>
    <name>kx::AcquisitionPage</name>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="45"/>
        <source>尚未读数</source>
        <translation>Not read yet</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="116"/>
        <source>MODBUS设置</source>
        <translation>MODBUS settings</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="125"/>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="126"/>
        <source>功 能 码</source>
        <translation>Function</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="127"/>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="128"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="129"/>
        <source>数据长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="139"/>
        <source>定时时长(ms)</source>
        <translation>Interval(ms)</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="140"/>
        <source>单次</source>
        <translation>Single read</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="141"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="142"/>
        <source>单通道操作</source>
        <translation>Single channel</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="148"/>
        <source>循环</source>
        <translation>Poll</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="152"/>
        <source>多通道操作</source>
        <translation>All channels</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="160"/>
        <source>循 坏</source>
        <translation>Poll</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/acquisitionpage.cpp" line="189"/>
        <source>温度组%1</source>
        <translation>Group %1</translation>
    </message>
</context>
<context>
    <name>kx::BoxNumber</name>
    <message>
        <location filename="../../src/protocol/boxnumber.cpp" line="91"/>
        <source>请在“%1”中输入%2到%3之间的数字</source>
        <translation>Enter a number from %2 to %3 in &quot;%1&quot;</translation>
    </message>
    <message>
        <location filename="../../src/protocol/boxnumber.cpp" line="99"/>
        <source>请在“%1”中输入00到FF之间的十六进制数</source>
        <translation>Enter a hex number from 00 to FF in &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>kx::CommandName</name>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="125"/>
        <source>未知命令</source>
        <translation>Unknown command</translation>
    </message>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="131"/>
        <source>读取地址</source>
        <translation>Read address</translation>
    </message>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="134"/>
        <source>修改地址 %1→%2</source>
        <translation>Change address %1→%2</translation>
    </message>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="138"/>
        <source>自动搜索 通道%1起%2个</source>
        <translation>Sensor search, %2 channels from channel %1</translation>
    </message>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="144"/>
        <source>手动读入 %1通道 %2#位置</source>
        <translation>Read in channel %1 position %2</translation>
    </message>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="147"/>
        <source>读序列号 %1通道 %2个</source>
        <translation>Read serials channel %1, %2 sensors</translation>
    </message>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="151"/>
        <source>写序列号 %1通道 %2#位置</source>
        <translation>Write serial channel %1 position %2</translation>
    </message>
    <message>
        <location filename="../../src/protocol/replyframing.cpp" line="158"/>
        <source>读温度 通道%1</source>
        <translation>Read temperatures channel %1</translation>
    </message>
</context>
<context>
    <name>kx::ConfigController</name>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="39"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="43"/>
        <source>请指定正确的模块及通道编号</source>
        <translation>Please give a valid module and channel number</translation>
    </message>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="89"/>
        <source>将地址</source>
        <translation>Old address</translation>
    </message>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="92"/>
        <source>改为</source>
        <translation>New address</translation>
    </message>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="128"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="135"/>
        <location filename="../../src/config/configcontroller.cpp" line="141"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="135"/>
        <source>设备初始设置保存失败：%1</source>
        <translation>Saving the module settings failed: %1</translation>
    </message>
    <message>
        <location filename="../../src/config/configcontroller.cpp" line="141"/>
        <source>设备初始设置保存成功</source>
        <translation>Module settings saved</translation>
    </message>
</context>
<context>
    <name>kx::ConfigPage</name>
    <message>
        <location filename="../../src/config/configpage.cpp" line="62"/>
        <source>模块设置</source>
        <translation>Module settings</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="71"/>
        <source>默认操作设备地址</source>
        <translation>Default device address</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="72"/>
        <source>模块总数</source>
        <translation>Module count</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="73"/>
        <source>检测系统中存储的模块总数，本设置表示检测循环中，被检测到的模块总数</source>
        <translation>Number of modules the system holds: how many modules one polling round reads</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="75"/>
        <source>通道数</source>
        <translation>Channels</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="76"/>
        <source>每个模块包含通道数，KX80B共10通道，使用几通道，此处可输入几</source>
        <translation>Channels per module: a KX80B has 10; enter how many are in use</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="77"/>
        <source>每个通道支持传感器数</source>
        <translation>Sensors per channel</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="91"/>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="95"/>
        <source>设备ID修改操作(子功能号0x0B )</source>
        <translation>Change device ID (sub-function 0x0B)</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="97"/>
        <source>当前地址：</source>
        <translation>Current addr.:</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="102"/>
        <source>读取地址</source>
        <translation>Read address</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="105"/>
        <source>设备地址的值范围为1-249,250为通配地址</source>
        <translation>Device addresses are 1-249; 250 is the wildcard address</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="110"/>
        <source>将地址      改为</source>
        <translation>Change address      to</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="119"/>
        <source>将地址</source>
        <translation>Old address</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="122"/>
        <source>改为</source>
        <translation>New address</translation>
    </message>
    <message>
        <location filename="../../src/config/configpage.cpp" line="124"/>
        <source>修改</source>
        <translation>Change</translation>
    </message>
</context>
<context>
    <name>kx::FailureText</name>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="20"/>
        <source>没有写入权限</source>
        <translation>No write permission</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="21"/>
        <source>没有操作权限</source>
        <translation>Not permitted</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="22"/>
        <source>磁盘空间不足</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="23"/>
        <source>超出磁盘配额</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="24"/>
        <source>文件系统为只读</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="25"/>
        <source>文件或目录不存在</source>
        <translation>File or folder not found</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="26"/>
        <source>路径中有一部分不是目录</source>
        <translation>Part of the path is not a folder</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="27"/>
        <source>该名称是一个目录</source>
        <translation>The name is a folder</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="28"/>
        <source>文件名太长</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="29"/>
        <source>读写设备出错</source>
        <translation>Read/write error on the device</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="30"/>
        <source>打开的文件过多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="31"/>
        <source>符号链接层次过多</source>
        <translation>Too many levels of links</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="32"/>
        <source>文件超过允许的大小</source>
        <translation>File larger than allowed</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="38"/>
        <source>操作失败</source>
        <translation>Operation failed</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="39"/>
        <source>文件是符号链接，不读取也不写入</source>
        <translation>The file is a symbolic link: not read or written</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="40"/>
        <source>文件既不是UTF-8也不是GB18030编码的文本，不予改写</source>
        <translation>The file is neither UTF-8 nor GB18030 text: not rewritten</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="41"/>
        <source>这是一个目录</source>
        <translation>This is a folder</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="42"/>
        <source>这不是普通文件</source>
        <translation>This is not a regular file</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="43"/>
        <source>文件超过%1，未读取</source>
        <translation>File larger than %1: not read</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="98"/>
        <source>%1（%2）</source>
        <comment>cause (system text)</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../../src/protocol/errortext.cpp" line="103"/>
        <source>操作失败（%1）</source>
        <translation>Operation failed (%1)</translation>
    </message>
</context>
<context>
    <name>kx::ModuleSettings</name>
    <message>
        <location filename="../../src/protocol/addressframes.cpp" line="54"/>
        <source>通道数</source>
        <translation>Channels</translation>
    </message>
    <message>
        <location filename="../../src/protocol/addressframes.cpp" line="55"/>
        <source>模块通道数最大为1，最大为10，请检查后再保存</source>
        <translation>Channels per module must be 1 to 10. Please check and save again</translation>
    </message>
    <message>
        <location filename="../../src/protocol/addressframes.cpp" line="56"/>
        <source>默认操作设备地址</source>
        <translation>Default device address</translation>
    </message>
    <message>
        <location filename="../../src/protocol/addressframes.cpp" line="57"/>
        <source>设备地址最小值为1，最大为250，请检查后再保存</source>
        <translation>The device address must be 1 to 250. Please check and save again</translation>
    </message>
    <message>
        <location filename="../../src/protocol/addressframes.cpp" line="58"/>
        <source>每个通道支持传感器数</source>
        <translation>Sensors per channel</translation>
    </message>
    <message>
        <location filename="../../src/protocol/addressframes.cpp" line="59"/>
        <source>一个通道最多接传感器数为160，最少为1，请检查后再保存</source>
        <translation>A channel takes 1 to 160 sensors. Please check and save again</translation>
    </message>
    <message>
        <location filename="../../src/protocol/addressframes.cpp" line="82"/>
        <source>模块总数</source>
        <translation>Module count</translation>
    </message>
</context>
<context>
    <name>kx::Reading</name>
    <message>
        <location filename="../../src/protocol/readings.cpp" line="57"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location filename="../../src/protocol/readings.cpp" line="59"/>
        <source>未识</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location filename="../../src/protocol/readings.cpp" line="95"/>
        <source>可疑：85.00是传感器上电后尚未转换时的值</source>
        <translation>Suspect: 85.00 is what a sensor reports after power-on before its first conversion</translation>
    </message>
    <message>
        <location filename="../../src/protocol/readings.cpp" line="97"/>
        <source>可疑：10分钟内由%1跳变到%2</source>
        <translation>Suspect: jumped from %1 to %2 within 10 minutes</translation>
    </message>
</context>
<context>
    <name>kx::SerialCheck</name>
    <message>
        <location filename="../../src/protocol/onewire.cpp" line="20"/>
        <source>、</source>
        <comment>between the positions of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location filename="../../src/protocol/onewire.cpp" line="36"/>
        <source>（%1）</source>
        <comment>positions behind a count</comment>
        <translation> (%1)</translation>
    </message>
    <message>
        <location filename="../../src/protocol/onewire.cpp" line="125"/>
        <source>校验：%1个序列号，校验码错误%2个%3，族码错误%4个%5，重复%6组%7</source>
        <translation>Check: %1 serials, bad CRC %2%3, bad family code %4%5, duplicates %6%7</translation>
    </message>
    <message>
        <location filename="../../src/protocol/onewire.cpp" line="135"/>
        <source>，空白%1个%2</source>
        <translation>, blank %1%2</translation>
    </message>
    <message>
        <location filename="../../src/protocol/onewire.cpp" line="139"/>
        <source>，格式错误%1个%2</source>
        <translation>, unreadable %1%2</translation>
    </message>
    <message>
        <location filename="../../src/protocol/onewire.cpp" line="143"/>
        <source>，缺少%1个</source>
        <translation>, missing %1</translation>
    </message>
</context>
<context>
    <name>kx::SettingsFormat</name>
    <message>
        <location filename="../../src/protocol/settingsformat.cpp" line="89"/>
        <source>%1字节</source>
        <translation>%1 bytes</translation>
    </message>
</context>
<context>
    <name>kx::ValueGrid</name>
    <message>
        <location filename="../../src/acquisition/valuegrid.cpp" line="156"/>
        <source>读数超时 %1</source>
        <translation>Read timed out %1</translation>
    </message>
</context>
<context>
    <name>kx::ValueGroupView</name>
    <message>
        <location filename="../../src/acquisition/valuegroupview.cpp" line="26"/>
        <source>等待读数</source>
        <translation>Waiting for reading</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/valuegroupview.cpp" line="357"/>
        <source>温度组%1 %2</source>
        <comment>a value box: group, position</comment>
        <translation>Group %1 position %2</translation>
    </message>
    <message>
        <location filename="../../src/acquisition/valuegroupview.cpp" line="577"/>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
</context>
</TS>
