<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::AlarmEngine</name>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="51"/>
        <source>已结束</source>
        <translation>Ended</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="53"/>
        <source>未确认</source>
        <translation>Unacknowledged</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="55"/>
        <source>已确认</source>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="57"/>
        <source>已恢复未确认</source>
        <translation>Cleared, unacknowledged</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="59"/>
        <source>已搁置</source>
        <translation>Shelved</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="68"/>
        <source>报警</source>
        <comment>event: an alarm was raised</comment>
        <translation>Raised</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="70"/>
        <source>恢复</source>
        <translation>Cleared</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="72"/>
        <source>确认</source>
        <comment>event: an alarm was acknowledged</comment>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="74"/>
        <source>搁置</source>
        <comment>event: an alarm was shelved</comment>
        <translation>Shelved</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="76"/>
        <source>取消搁置</source>
        <translation>Unshelved</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="88"/>
        <source>报警：%1</source>
        <translation>Alarm: %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmengine.cpp" line="88"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>kx::AlarmRules</name>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="64"/>
        <source>高温</source>
        <translation>High</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="66"/>
        <source>超高温</source>
        <translation>High-high</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="68"/>
        <source>温升过快</source>
        <translation>Fast rise</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="70"/>
        <source>传感器丢失</source>
        <translation>Sensor lost</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="72"/>
        <source>未识别</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="74"/>
        <source>通信中断</source>
        <translation>Comm loss</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="140"/>
        <source>在任何节之前（应在[default]、[module 名称]或[module 名称 channel N]之下）</source>
        <translation>before any section (belongs under [default], [module name] or [module name channel N])</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="154"/>
        <source>通道号须为1到255的整数：[%1]，本节未读</source>
        <translation>the channel must be a whole number from 1 to 255: [%1], section not read</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="161"/>
        <source>未知的节“[%1]”（可用：[default]、[module 名称]、[module 名称 channel N]），本节未读</source>
        <translation>unknown section &quot;[%1]&quot; (valid: [default], [module name], [module name channel N]), section not read</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="179"/>
        <source>%1须为温度（°C）或off：%2</source>
        <translation>%1 must be a temperature (°C) or off: %2</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="194"/>
        <source>rise24h须为大于0的温升（°C）或off：%1</source>
        <translation>rise24h must be a rise above 0 (°C) or off: %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="201"/>
        <source>deadband须为0到100的温度差（°C）：%1</source>
        <translation>deadband must be a difference from 0 to 100 (°C): %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="208"/>
        <source>delayReadings须为1到1000的整数：%1</source>
        <translation>delayReadings must be a whole number from 1 to 1000: %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="216"/>
        <source>%1须为on或off：%2</source>
        <translation>%1 must be on or off: %2</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="220"/>
        <source>commLossMinutes对整个模块有效，应写在[default]或[module 名称]节中</source>
        <translation>commLossMinutes applies to the whole module: put it in [default] or [module name]</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="228"/>
        <source>commLossMinutes须为正整数（分钟）或off：%1</source>
        <translation>commLossMinutes must be a whole number of minutes above 0 or off: %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="236"/>
        <source>未知的键“%1”（可用：%2）</source>
        <translation>unknown key &quot;%1&quot; (valid: %2)</translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="236"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location filename="../../src/rules/alarmrules.cpp" line="241"/>
        <source>“%1”在第%2行已给出，取本行</source>
        <translation>&quot;%1&quot; already given in line %2, this line is taken</translation>
    </message>
</context>
<context>
    <name>kx::IniFile</name>
    <message>
        <location filename="../../src/rules/inifile.cpp" line="14"/>
        <source>%1 第%2行：%3</source>
        <translation>%1 line %2: %3</translation>
    </message>
    <message>
        <location filename="../../src/rules/inifile.cpp" line="51"/>
        <source>节名缺少“]”，本节未读：%1</source>
        <translation>section name lacks &quot;]&quot;, section not read: %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/inifile.cpp" line="69"/>
        <source>“=”前缺少键名：%1</source>
        <translation>no key before &quot;=&quot;: %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/inifile.cpp" line="70"/>
        <source>不是“键=值”的形式：%1</source>
        <translation>not of the form &quot;key=value&quot;: %1</translation>
    </message>
    <message>
        <location filename="../../src/rules/inifile.cpp" line="86"/>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>kx::SerialsController</name>
    <message>
        <location filename="../../src/serials/importlist.cpp" line="20"/>
        <source>输入的文件数据格式有误！请检查</source>
        <translation>The data in the file are not in the right format! Please check the file</translation>
    </message>
    <message>
        <location filename="../../src/serials/importlist.cpp" line="29"/>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <location filename="../../src/serials/importlist.cpp" line="31"/>
        <source>序列号文件 (*.txt)</source>
        <translation>Serial files (*.txt)</translation>
    </message>
    <message>
        <location filename="../../src/serials/importlist.cpp" line="31"/>
        <source>所有文件（*）</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location filename="../../src/serials/importlist.cpp" line="53"/>
        <source>本次共导入%1个序列号</source>
        <translation>%1 serials imported</translation>
    </message>
    <message>
        <location filename="../../src/serials/importlist.cpp" line="67"/>
        <source> [无效]</source>
        <translation> [invalid]</translation>
    </message>
    <message>
        <location filename="../../src/serials/readback.cpp" line="25"/>
        <source>读取总数</source>
        <translation>Count</translation>
    </message>
    <message>
        <location filename="../../src/serials/readback.cpp" line="29"/>
        <source>%1#设备,通道%2下：</source>
        <translation>Module %1, channel %2:</translation>
    </message>
    <message>
        <location filename="../../src/serials/readback.cpp" line="50"/>
        <location filename="../../src/serials/searchreadin.cpp" line="58"/>
        <location filename="../../src/serials/searchreadin.cpp" line="117"/>
        <location filename="../../src/serials/writeout.cpp" line="49"/>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../../src/serials/readback.cpp" line="53"/>
        <location filename="../../src/serials/searchreadin.cpp" line="61"/>
        <location filename="../../src/serials/searchreadin.cpp" line="120"/>
        <location filename="../../src/serials/writeout.cpp" line="52"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/serials/readback.cpp" line="124"/>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <location filename="../../src/serials/readback.cpp" line="131"/>
        <location filename="../../src/serials/readback.cpp" line="136"/>
        <location filename="../../src/serials/writeout.cpp" line="63"/>
        <location filename="../../src/serials/writeout.cpp" line="144"/>
        <location filename="../../src/serials/writeout.cpp" line="263"/>
        <location filename="../../src/serials/writeout.cpp" line="279"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location filename="../../src/serials/readback.cpp" line="136"/>
        <source>保存序列号失败：%1</source>
        <translation>Saving the serials failed: %1</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="21"/>
        <source>%1#设备下：</source>
        <translation>Module %1:</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="55"/>
        <location filename="../../src/serials/searchreadin.cpp" line="114"/>
        <source>请指定正确的模块及通道编号</source>
        <translation>Please give a valid module and channel number</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="64"/>
        <source>通道数</source>
        <translation>Channel count</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="88"/>
        <source>通道%1 发现传感器个数为：%2</source>
        <translation>Channel %1: %2 sensors found</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="123"/>
        <source>位置编号</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="156"/>
        <source>通道 %1 编号%2 -&gt;序列号：%3</source>
        <translation>Channel %1 position %2 -&gt; serial: %3</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="158"/>
        <source>识别  [成功]</source>
        <translation>identified  [OK]</translation>
    </message>
    <message>
        <location filename="../../src/serials/searchreadin.cpp" line="158"/>
        <source>识别  [失败]</source>
        <translation>identified  [failed]</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="20"/>
        <source>传感器序号</source>
        <translation>Sensor no.</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="21"/>
        <source>64位一线传感器序列号</source>
        <translation>64-bit one-wire sensor serial</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="124"/>
        <location filename="../../src/serials/writeout.cpp" line="154"/>
        <location filename="../../src/serials/writeout.cpp" line="162"/>
        <location filename="../../src/serials/writeout.cpp" line="181"/>
        <source>请按正确的格式，先导入正确的传感器序列号</source>
        <translation>Please import valid sensor serials in the right format first</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="140"/>
        <source>已是最后一个了</source>
        <translation>This is the last one already</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="184"/>
        <source>定时时长</source>
        <translation>Interval</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="214"/>
        <source>设备中位置%1已存有与列表不同的序列号，自动导入将覆盖它们。是否继续？</source>
        <translation>At positions %1 the module holds serials other than those in the list. Writing all will overwrite them. Go on?</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="215"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="228"/>
        <source>操作结束</source>
        <translation>Finished</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="263"/>
        <location filename="../../src/serials/writeout.cpp" line="279"/>
        <source>设备已断开，请检查!</source>
        <translation>The module is disconnected, please check!</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="294"/>
        <source>导入到 %1通道 %2#位置 %3</source>
        <translation>Written to channel %1 position %2 %3</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="296"/>
        <source>[成功]</source>
        <translation>[OK]</translation>
    </message>
    <message>
        <location filename="../../src/serials/writeout.cpp" line="296"/>
        <source>[失败]</source>
        <translation>[failed]</translation>
    </message>
</context>
<context>
    <name>kx::SerialsPage</name>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="40"/>
        <location filename="../../src/serials/serialspage.cpp" line="45"/>
        <source>状态观察窗</source>
        <translation>Status window</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="41"/>
        <source>行号</source>
        <translation>Line numbers</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="47"/>
        <source>清空观察窗</source>
        <translation>Clear window</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="57"/>
        <source>传感器序列号自动搜索</source>
        <translation>Sensor serial search</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="59"/>
        <location filename="../../src/serials/serialspage.cpp" line="69"/>
        <location filename="../../src/serials/serialspage.cpp" line="80"/>
        <location filename="../../src/serials/serialspage.cpp" line="108"/>
        <source>地址</source>
        <translation>Addr.</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="60"/>
        <location filename="../../src/serials/serialspage.cpp" line="71"/>
        <location filename="../../src/serials/serialspage.cpp" line="82"/>
        <location filename="../../src/serials/serialspage.cpp" line="109"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="63"/>
        <source>通道数</source>
        <translation>Number</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="65"/>
        <source>自动搜索</source>
        <translation>Sensor search</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="67"/>
        <source>写传感器序列号</source>
        <translation>Write serials</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="72"/>
        <source>位置编号</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="75"/>
        <source>手动读入</source>
        <translation>Read in</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="76"/>
        <source>操作前请确保传感器已接入到需要操作的设备指定通道</source>
        <translation>Before you start, connect the sensor to the given channel of the module</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="79"/>
        <source>读传感器序列号</source>
        <translation>Read serials</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="83"/>
        <source>读取总数</source>
        <translation>Count</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="86"/>
        <source>读序列号</source>
        <translation>Read serials</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="88"/>
        <source>保存序列号</source>
        <translation>Save serials</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="91"/>
        <source>批量导入序列号到设备</source>
        <translation>Write a serial list to the module</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="93"/>
        <source>从文件导入</source>
        <translation>Import from file</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="95"/>
        <location filename="../../src/serials/serialspage.cpp" line="96"/>
        <source>序列号校对窗口</source>
        <translation>Serial check</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="97"/>
        <source>64位一线传感器序列号</source>
        <translation>64-bit one-wire sensor serial</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="98"/>
        <source>(十六进制)</source>
        <translation>(hex)</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="105"/>
        <source>64位一线传感器序列号 %1</source>
        <translation>64-bit one-wire sensor serial, byte %1</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="111"/>
        <source>传感器序号</source>
        <translation>Sensor no.</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="113"/>
        <source>定时时长</source>
        <translation>Interval</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="115"/>
        <source>第一个</source>
        <translation>First</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="117"/>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="119"/>
        <source>自动导入</source>
        <translation>Write all</translation>
    </message>
    <message>
        <location filename="../../src/serials/serialspage.cpp" line="121"/>
        <source>停止导入</source>
        <translation>Stop writing</translation>
    </message>
</context>
<context>
    <name>kx::SiteNames</name>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="96"/>
        <source>%1须为1到%2的整数：%3</source>
        <translation>%1 must be a whole number from 1 to %2: %3</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="102"/>
        <location filename="../../src/rules/sitenames.cpp" line="112"/>
        <source>通道号</source>
        <translation>channel</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="107"/>
        <location filename="../../src/rules/sitenames.cpp" line="114"/>
        <source>位置号</source>
        <translation>position</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="120"/>
        <source>未知的键“%1”（可用：name、channel N、position N、channel N position M）</source>
        <translation>unknown key &quot;%1&quot; (valid: name, channel N, position N, channel N position M)</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="178"/>
        <source>在任何节之前（应在[module …]或[default]之下）</source>
        <translation>before any section (belongs under [module ...] or [default])</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="185"/>
        <source>[module IP-地址]</source>
        <translation>[module IP-address]</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="187"/>
        <source>未知的节“[%1]”（可用：%2），本节未读</source>
        <translation>unknown section &quot;[%1]&quot; (valid: %2), section not read</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="189"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="200"/>
        <source>“%1”的名称为空</source>
        <translation>the name of &quot;%1&quot; is empty</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="204"/>
        <source>名称中有控制字符</source>
        <translation>the name holds control characters</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="208"/>
        <source>[default]不能有name：模块名称在[module …]节中给出</source>
        <translation>[default] cannot have a name: module names go in [module ...] sections</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="213"/>
        <source>“%1”在第%2行已给出，取本行</source>
        <translation>&quot;%1&quot; already given in line %2, this line is taken</translation>
    </message>
    <message>
        <location filename="../../src/rules/sitenames.cpp" line="218"/>
        <source>名称“%1”在第%2行已用于[%3]，两个模块同名无法区分</source>
        <translation>the name &quot;%1&quot; is given to [%3] in line %2 already: two modules of one name cannot be told apart</translation>
    </message>
</context>
</TS>
