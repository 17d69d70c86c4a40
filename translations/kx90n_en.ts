<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::AcquisitionController</name>
    <message>
        <location filename="../src/acquisition/acquisitioncontroller.cpp" line="+86"/>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>功 能 码</source>
        <translation>Function</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>数据长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <location line="+148"/>
        <location line="+16"/>
        <source>定时时长(ms)</source>
        <translation>Interval(ms)</translation>
    </message>
</context>
<context>
    <name>kx::AcquisitionPage</name>
    <message>
        <location filename="../src/acquisition/acquisitionpage.cpp" line="+45"/>
        <source>尚未读数</source>
        <translation>Not read yet</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>MODBUS设置</source>
        <translation>MODBUS settings</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>功 能 码</source>
        <translation>Function</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>数据长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>定时时长(ms)</source>
        <translation>Interval(ms)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>单次</source>
        <translation>Single read</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>单通道操作</source>
        <translation>Single channel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>循环</source>
        <translation>Poll</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>多通道操作</source>
        <translation>All channels</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>循 坏</source>
        <translation>Poll</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>温度组%1</source>
        <translation>Group %1</translation>
    </message>
</context>
<context>
    <name>kx::AlarmController</name>
    <message>
        <location filename="../src/alarms/alarmcontroller.cpp" line="+112"/>
        <source>无法创建报警规则文件“%1”：%2</source>
        <translation>Cannot create the alarm rules file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>报警记录无法写入历史数据库：%1</source>
        <translation>The alarm log cannot be written to the history database: %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>没有历史数据库：报警不记录，不判断温升过快</source>
        <translation>No history database: alarms are not logged, fast rise is not checked</translation>
    </message>
    <message>
        <location line="+269"/>
        <source>报警记录写入失败：%1</source>
        <translation>Writing the alarm log failed: %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>没有报警记录</source>
        <translation>No alarm log</translation>
    </message>
</context>
<context>
    <name>kx::AlarmCounter</name>
    <message>
        <location filename="../src/alarms/alarmpage.cpp" line="+310"/>
        <source>显示报警页</source>
        <translation>Show the Alarms page</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>未确认报警 %1</source>
        <translation>Unacknowledged %1</translation>
    </message>
</context>
<context>
    <name>kx::AlarmEngine</name>
    <message>
        <location filename="../src/rules/alarmengine.cpp" line="+51"/>
        <source>已结束</source>
        <translation>Ended</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未确认</source>
        <translation>Unacknowledged</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>已确认</source>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>已恢复未确认</source>
        <translation>Cleared, unacknowledged</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>已搁置</source>
        <translation>Shelved</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>报警</source>
        <comment>event: an alarm was raised</comment>
        <translation>Raised</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>恢复</source>
        <translation>Cleared</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>确认</source>
        <comment>event: an alarm was acknowledged</comment>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>搁置</source>
        <comment>event: an alarm was shelved</comment>
        <translation>Shelved</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>取消搁置</source>
        <translation>Unshelved</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>报警：%1</source>
        <translation>Alarm: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>kx::AlarmJournal</name>
    <message>
        <location filename="../src/alarms/alarmjournal.cpp" line="+361"/>
        <source>时间(%1),事件,模块,模块地址,模块IP,通道,位置,报警类型,数值,限值,状态,操作员,搁置至</source>
        <translation>Time (%1),Event,Module,Module address,Module IP,Channel,Position,Alarm type,Value,Limit,State,Operator,Shelved until</translation>
    </message>
</context>
<context>
    <name>kx::AlarmModel</name>
    <message>
        <location filename="../src/alarms/alarmmodel.cpp" line="+135"/>
        <location line="+14"/>
        <source>%1分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未识</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>至%1</source>
        <translation> until %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>（通信中断）</source>
        <translation> (comm loss)</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>%1 确认于 %2</source>
        <translation>%1 acknowledged at %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 搁置至 %2</source>
        <translation>%1 shelved until %2</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>报警时间</source>
        <translation>Raised</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>限值</source>
        <translation>Limit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
</context>
<context>
    <name>kx::AlarmNotifier</name>
    <message>
        <location filename="../src/alarms/alarmnotifier.cpp" line="+25"/>
        <source>%1 通道%2 位置%3</source>
        <translation>%1 channel %2 position %3</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1分钟无应答</source>
        <translation>No answer for %1 min</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未识</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 °C（限值%2 °C）</source>
        <translation>%1 °C (limit %2 °C)</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>%1条新报警</source>
        <translation>%1 new alarms</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>报警：%1</source>
        <translation>Alarm: %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 等%2条</source>
        <translation>%1 (%2 in all)</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>没有桌面会话总线，不发桌面通知</source>
        <translation>No desktop session bus: no desktop notifications</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>桌面通知失败：%1</source>
        <translation>Desktop notification failed: %1</translation>
    </message>
</context>
<context>
    <name>kx::AlarmPage</name>
    <message>
        <location filename="../src/alarms/alarmpage.cpp" line="-292"/>
        <location line="+5"/>
        <location line="+4"/>
        <location line="+136"/>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="-140"/>
        <source>未确认</source>
        <translation>Unacknowledged</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>报警中</source>
        <translation>Active</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>已确认</source>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>已搁置</source>
        <translation>Shelved</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>模块、通道或位置的名称</source>
        <translation>Name of module, channel or position</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>报警列表</source>
        <translation>Alarm list</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>确认</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>确认选中的报警</source>
        <translation>Acknowledge the selected alarms</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>全部确认</source>
        <translation>Acknowledge all</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>确认列表中显示的全部报警</source>
        <translation>Acknowledge every alarm shown in the list</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1小时</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>搁置</source>
        <translation>Shelve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>选中的报警在所选时间内不再提示</source>
        <translation>The selected alarms stay silent for the time chosen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消搁置</source>
        <translation>Unshelve</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+183"/>
        <source>导出报警记录</source>
        <translation>Export alarm log</translation>
    </message>
    <message>
        <location line="-175"/>
        <source>搁置时长</source>
        <translation>Shelve for</translation>
    </message>
    <message>
        <location line="+123"/>
        <source>显示%1条，共%2条，未确认%3条</source>
        <translation>Showing %1 of %2, %3 unacknowledged</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>CSV文件（*.csv）</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>已导出%1条报警记录</source>
        <translation>Exported %1 alarm log entries</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>报警记录导出失败：%1</source>
        <translation>Export of the alarm log failed: %1</translation>
    </message>
    <message>
        <location filename="../src/alarms/alarmpage.h" line="+102"/>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
</context>
<context>
    <name>kx::AlarmRules</name>
    <message>
        <location filename="../src/rules/alarmrules.cpp" line="+64"/>
        <source>高温</source>
        <translation>High</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>超高温</source>
        <translation>High-high</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>温升过快</source>
        <translation>Fast rise</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>传感器丢失</source>
        <translation>Sensor lost</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未识别</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>通信中断</source>
        <translation>Comm loss</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>在任何节之前（应在[default]、[module 名称]或[module 名称 channel N]之下）</source>
        <translation>before any section (belongs under [default], [module name] or [module name channel N])</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>通道号须为1到255的整数：[%1]，本节未读</source>
        <translation>the channel must be a whole number from 1 to 255: [%1], section not read</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>未知的节“[%1]”（可用：[default]、[module 名称]、[module 名称 channel N]），本节未读</source>
        <translation>unknown section &quot;[%1]&quot; (valid: [default], [module name], [module name channel N]), section not read</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1须为温度（°C）或off：%2</source>
        <translation>%1 must be a temperature (°C) or off: %2</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>rise24h须为大于0的温升（°C）或off：%1</source>
        <translation>rise24h must be a rise above 0 (°C) or off: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>deadband须为0到100的温度差（°C）：%1</source>
        <translation>deadband must be a difference from 0 to 100 (°C): %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>delayReadings须为1到1000的整数：%1</source>
        <translation>delayReadings must be a whole number from 1 to 1000: %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1须为on或off：%2</source>
        <translation>%1 must be on or off: %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>commLossMinutes对整个模块有效，应写在[default]或[module 名称]节中</source>
        <translation>commLossMinutes applies to the whole module: put it in [default] or [module name]</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>commLossMinutes须为正整数（分钟）或off：%1</source>
        <translation>commLossMinutes must be a whole number of minutes above 0 or off: %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>未知的键“%1”（可用：%2）</source>
        <translation>unknown key &quot;%1&quot; (valid: %2)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1”在第%2行已给出，取本行</source>
        <translation>&quot;%1&quot; already given in line %2, this line is taken</translation>
    </message>
</context>
<context>
    <name>kx::BoxNumber</name>
    <message>
        <location filename="../src/protocol/boxnumber.cpp" line="+91"/>
        <source>请在“%1”中输入%2到%3之间的数字</source>
        <translation>Enter a number from %2 to %3 in &quot;%1&quot;</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>请在“%1”中输入00到FF之间的十六进制数</source>
        <translation>Enter a hex number from 00 to FF in &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>kx::CheckResult</name>
    <message>
        <location filename="../src/commissioning/checkresult.cpp" line="+27"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1%2个</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1%2个：%3</source>
        <translation>%1: %2 (%3)</translation>
    </message>
    <message>
        <location line="+98"/>
        <location line="+134"/>
        <location line="+77"/>
        <source>空白</source>
        <translation>Blank</translation>
    </message>
    <message>
        <location line="-209"/>
        <location line="+207"/>
        <source>有效</source>
        <translation>Valid</translation>
    </message>
    <message>
        <location line="-203"/>
        <location line="+126"/>
        <source>族码错误</source>
        <translation>Bad family code</translation>
    </message>
    <message>
        <location line="-124"/>
        <location line="+122"/>
        <source>校验码错误</source>
        <translation>Bad CRC</translation>
    </message>
    <message>
        <location line="-118"/>
        <source>，重复（%1）</source>
        <translation>, duplicate (%1)</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>通道%1 %2</source>
        <translation>channel %1 %2</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>未搜索传感器</source>
        <translation>Sensors not searched</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>搜索无应答</source>
        <translation>No answer to the search</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>搜索发现%1个传感器，应有%2个</source>
        <translation>Search found %1 sensors, %2 expected</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>未读序列号</source>
        <translation>Serials not read</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>读序列号无应答</source>
        <translation>No answer to Read serials</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>读回%1个序列号，应有%2个</source>
        <translation>%1 serials read back, %2 expected</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>重复%1组：%2</source>
        <translation>Duplicate groups: %1 (%2)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>未读温度</source>
        <translation>Temperatures not read</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>读温度无应答</source>
        <translation>No answer to the temperature read</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>读数%1个，应有%2个</source>
        <translation>%1 readings, %2 expected</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+62"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location line="-60"/>
        <source>未识</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>可疑读数</source>
        <translation>Suspect readings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>超出%1～%2 ℃的读数</source>
        <translation>Readings outside %1 to %2 °C</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>搜索有应答，发现的传感器数等于应有数</source>
        <translation>The search is answered and finds the expected number of sensors</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>读回的序列号数等于应有数，每个序列号有效（族码28、校验码正确）、不空白、在模块内不重复</source>
        <translation>The expected number of serials is read back, each of them valid (family code 28, correct CRC), not blank and not duplicated within the module</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>每个位置都有读数，没有“未接”“未识”</source>
        <translation>Every position has a reading, none of them &quot;No sensor&quot; or &quot;Unknown sensor&quot;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>没有可疑读数（上电值85.00、10分钟内跳变超过%1 ℃）</source>
        <translation>No suspect readings (power-on value 85.00, or a jump of more than %1 °C within 10 minutes)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>读数在%1 ℃至%2 ℃之间</source>
        <translation>Readings lie between %1 °C and %2 °C</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>检查%1</source>
        <translation>Check: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>没有配置通道</source>
        <translation>No channels configured</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>通道%1不合格</source>
        <translation>Failed channels: %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>通道</source>
        <translation>Ch.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>应有</source>
        <translation>Exp.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>搜索发现</source>
        <translation>Found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>读回序列号</source>
        <translation>Serials</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>无效</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>重复</source>
        <translation>Dup.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>读数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未识</source>
        <comment>column header</comment>
        <translation>Unknown</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>可疑</source>
        <translation>Susp.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>最低温度</source>
        <translation>Min. °C</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>最高温度</source>
        <translation>Max. °C</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>未检查</source>
        <translation>Not checked</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>无应答（%1次）</source>
        <translation>No answer (%1 tries)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>无应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1（第%2次）</source>
        <translation>%1 (try %2)</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>通道%1：无问题</source>
        <translation>Channel %1: no problems</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>通道%1：</source>
        <translation>Channel %1:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>位置%1 %2</source>
        <translation>Position %1: %2</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>完成</source>
        <translation>Completed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设备已断开</source>
        <translation>Module disconnected</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>读取地址无应答</source>
        <translation>No answer to the address read</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>命令未能发送</source>
        <translation>Command not sent</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>与文件比较：%1，通道%2</source>
        <translation>Compared with file: %1, channel %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>相同%1个</source>
        <translation>Same: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>不同</source>
        <translation>Different</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件中缺少</source>
        <translation>Missing in file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模块中缺少</source>
        <translation>Missing in module</translation>
    </message>
</context>
<context>
    <name>kx::CommandName</name>
    <message>
        <location filename="../src/protocol/replyframing.cpp" line="+125"/>
        <source>未知命令</source>
        <translation>Unknown command</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>读取地址</source>
        <translation>Read address</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>修改地址 %1→%2</source>
        <translation>Change address %1→%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>自动搜索 通道%1起%2个</source>
        <translation>Sensor search, %2 channels from channel %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>手动读入 %1通道 %2#位置</source>
        <translation>Read in channel %1 position %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>读序列号 %1通道 %2个</source>
        <translation>Read serials channel %1, %2 sensors</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>写序列号 %1通道 %2#位置</source>
        <translation>Write serial channel %1 position %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>读温度 通道%1</source>
        <translation>Read temperatures channel %1</translation>
    </message>
</context>
<context>
    <name>kx::CommissioningController</name>
    <message>
        <location filename="../src/commissioning/commissioningcontroller.cpp" line="+131"/>
        <source>%1：“plausibleLow”应小于“plausibleHigh”，使用%2至%3</source>
        <translation>%1: &quot;plausibleLow&quot; must be less than &quot;plausibleHigh&quot;, using %2 to %3</translation>
    </message>
    <message>
        <location line="+149"/>
        <source>模块 %1</source>
        <translation>Module %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>检查%1</source>
        <translation>Check: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+223"/>
        <location line="+16"/>
        <location line="+46"/>
        <location line="+2"/>
        <location line="+35"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location line="-310"/>
        <source>模块未报告它的地址，检查结束</source>
        <translation>The module did not report its address. Check ended.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>模块 %1，设备地址 %2</source>
        <translation>Module %1, device address %2</translation>
    </message>
    <message>
        <location line="+83"/>
        <location line="+24"/>
        <source>设备已断开，请检查!</source>
        <translation>Module disconnected, please check!</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>请勾选“十六进制”后再开始检查</source>
        <translation>Tick &quot;Hex&quot; before starting the check</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>验收结论：%1</source>
        <translation>Verdict: %1</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>通道%1没有读回的序列号</source>
        <translation>Channel %1 has no serials read back</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>序列号文件 (*.txt)</source>
        <translation>Serial list files (*.txt)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>所有文件（*）</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>无法读取文件“%1”：%2</source>
        <translation>Cannot read file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>输入的文件数据格式有误！请检查</source>
        <translation>The file&apos;s data format is wrong! Please check</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>导出报告</source>
        <translation>Export report</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PDF文件</source>
        <translation>PDF files</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>正在导出报告…</source>
        <translation>Exporting report…</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>导出报告失败</source>
        <translation>Report export failed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>导出报告失败：%1</source>
        <translation>Report export failed: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>报告已导出：%1</source>
        <translation>Report exported: %1</translation>
    </message>
</context>
<context>
    <name>kx::CommissioningPage</name>
    <message>
        <location filename="../src/commissioning/commissioningpage.cpp" line="+47"/>
        <source>验收签字</source>
        <translation>Sign-off</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+14"/>
        <source>现场</source>
        <translation>Site</translation>
    </message>
    <message>
        <location line="-13"/>
        <location line="+14"/>
        <source>仓号</source>
        <translation>Bin</translation>
    </message>
    <message>
        <location line="-13"/>
        <location line="+14"/>
        <source>电缆名称</source>
        <translation>Cable names</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>按通道顺序，用逗号分开，如：东1缆, 东2缆</source>
        <translation>In channel order, separated by commas, e.g. East 1, East 2</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+12"/>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>见证人</source>
        <translation>Witness</translation>
    </message>
    <message>
        <location line="-9"/>
        <location line="+10"/>
        <source>备注</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>开始检查</source>
        <translation>Start check</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>检查进度</source>
        <translation>Check progress</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>检查步骤</source>
        <translation>Check step</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>检查的模块</source>
        <translation>Module checked</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>与文件比较</source>
        <translation>Compare with file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导出报告</source>
        <translation>Export report</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>检查结果</source>
        <translation>Check results</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>在客户端列表中选中模块，然后点击“开始检查”</source>
        <translation>Select a module in the Clients list, then click &quot;Start check&quot;</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+3"/>
        <source>行详情</source>
        <translation>Row details</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>验收结论</source>
        <translation>Verdict</translation>
    </message>
</context>
<context>
    <name>kx::CommissioningReport</name>
    <message>
        <location filename="../src/commissioning/report.cpp" line="+54"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道%1 %2</source>
        <translation>Channel %1 %2</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>DejaVu Sans Mono</source>
        <comment>font of the report&apos;s ASCII text</comment>
        <translation>DejaVu Sans</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>调试验收报告</source>
        <translation>Commissioning Acceptance Report</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>验收结论：%1</source>
        <translation>Verdict: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>；</source>
        <comment>between the reasons of the verdict</comment>
        <translation>; </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>检查完整结束且每个通道合格时模块合格；通道合格须满足：</source>
        <translation>The module passes when the check ran to its end and every channel passes. A channel passes when:</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1（读取地址%2次）</source>
        <translation>%1 (address read %2 times)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>现场</source>
        <translation>Site</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>仓号</source>
        <translation>Bin</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模块IP</source>
        <translation>Module IP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>连接</source>
        <translation>Connection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>开始时间</source>
        <translation>Started</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>结束时间</source>
        <translation>Ended</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>检查过程</source>
        <translation>Check</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+35"/>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>工具版本</source>
        <translation>Tool version</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道数 %1，每通道传感器数 %2，可疑跳变 %3 ℃，无应答重发 %4 次</source>
        <translation>Channels %1, sensors per channel %2, suspect jump %3 °C, resends on no answer %4</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>检查结果</source>
        <translation>Check results</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>验收签字</source>
        <translation>Sign-off</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+27"/>
        <source>备注</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>见证人</source>
        <translation>Witness</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>签字：</source>
        <translation>Signature:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>日期：</source>
        <translation>Date:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>与文件比较</source>
        <translation>Comparison with file</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 序列号与读数</source>
        <translation>%1: serials and readings</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>无数据</source>
        <translation>No data</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>校验</source>
        <translation>Validity</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>读数</source>
        <translation>Reading</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>调试验收报告 %1</source>
        <translation>Commissioning Acceptance Report %1</translation>
    </message>
</context>
<context>
    <name>kx::ConfigController</name>
    <message>
        <location filename="../src/config/configcontroller.cpp" line="+39"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>请指定正确的模块及通道编号</source>
        <translation>Please give a valid module and channel number</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>将地址</source>
        <translation>Old address</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>改为</source>
        <translation>New address</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+6"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location line="-6"/>
        <source>设备初始设置保存失败：%1</source>
        <translation>Saving the module settings failed: %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>设备初始设置保存成功</source>
        <translation>Module settings saved</translation>
    </message>
</context>
<context>
    <name>kx::ConfigPage</name>
    <message>
        <location filename="../src/config/configpage.cpp" line="+62"/>
        <source>模块设置</source>
        <translation>Module settings</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>默认操作设备地址</source>
        <translation>Default device address</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模块总数</source>
        <translation>Module count</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>检测系统中存储的模块总数，本设置表示检测循环中，被检测到的模块总数</source>
        <translation>Number of modules the system holds: how many modules one polling round reads</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>通道数</source>
        <translation>Channels</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>每个模块包含通道数，KX80B共10通道，使用几通道，此处可输入几</source>
        <translation>Channels per module: a KX80B has 10; enter how many are in use</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>每个通道支持传感器数</source>
        <translation>Sensors per channel</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>设备ID修改操作(子功能号0x0B )</source>
        <translation>Change device ID (sub-function 0x0B)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>当前地址：</source>
        <translation>Current addr.:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>读取地址</source>
        <translation>Read address</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>设备地址的值范围为1-249,250为通配地址</source>
        <translation>Device addresses are 1-249; 250 is the wildcard address</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>将地址      改为</source>
        <translation>Change address      to</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>将地址</source>
        <translation>Old address</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>改为</source>
        <translation>New address</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>修改</source>
        <translation>Change</translation>
    </message>
</context>
<context>
    <name>kx::ConnectionController</name>
    <message>
        <location filename="../src/session/connectioncontroller.cpp" line="+76"/>
        <source>-&gt;已拒绝：不在允许的网络内</source>
        <translation>-&gt;Refused: not in an allowed network</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>连接数已达上限，暂停接受新连接</source>
        <translation>Too many connections; accepting new ones is paused</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>接受连接失败，稍后重试（%1）</source>
        <translation>Accepting a connection failed, retrying shortly (%1)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>已恢复接受新连接</source>
        <translation>Accepting new connections again</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>“%1”不是IPv4地址或网络（例如10.0.0.0/8）</source>
        <translation>&quot;%1&quot; is not an IPv4 address or network (such as 10.0.0.0/8)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1”的前缀长度应为0到32之间的整数</source>
        <translation>the prefix length of &quot;%1&quot; should be a whole number from 0 to 32</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1”的网络地址在前缀长度之外还有不为0的位</source>
        <translation>the network address of &quot;%1&quot; has bits set beyond its prefix length</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>设置文件“%1”中“allow”的值无效：%2；改正之前拒绝所有模块的连接</source>
        <translation>Settings file &quot;%1&quot;: the value of &quot;allow&quot; is invalid: %2; no module may connect until it is mended</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>未找到本机IP地址（回环地址127.0.0.1除外）</source>
        <translation>No local IP address found (other than the loopback 127.0.0.1)</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>本机IP地址无效，请在“本机IP”中选择本机地址!</source>
        <translation>Invalid local IP address. Please choose one in &quot;Local IP&quot;!</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>端口被占用，请检测IP及端口!</source>
        <translation>The port is in use. Please check the IP and port!</translation>
    </message>
</context>
<context>
    <name>kx::CsvExport</name>
    <message>
        <location filename="../src/history/csvexport.cpp" line="+33"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>时区</source>
        <translation>UTC offset</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模块地址</source>
        <translation>Module address</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模块IP</source>
        <translation>Module IP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>可疑</source>
        <translation>Suspect</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>模块名称</source>
        <translation>Module name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道名称</source>
        <translation>Channel name</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>原始读数</source>
        <translation>Raw reading</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>位置名称</source>
        <translation>Position name</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>位置%1</source>
        <translation>Position %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>位置%1 %2</source>
        <translation>Position %1 %2</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>每分钟平均（%1次，最低%2，最高%3）</source>
        <translation>Minute mean (%1 reads; min %2; max %3)</translation>
    </message>
</context>
<context>
    <name>kx::FailureText</name>
    <message>
        <location filename="../src/protocol/errortext.cpp" line="+20"/>
        <source>没有写入权限</source>
        <translation>No write permission</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>没有操作权限</source>
        <translation>Not permitted</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>磁盘空间不足</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>超出磁盘配额</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件系统为只读</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件或目录不存在</source>
        <translation>File or folder not found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>路径中有一部分不是目录</source>
        <translation>Part of the path is not a folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>该名称是一个目录</source>
        <translation>The name is a folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件名太长</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>读写设备出错</source>
        <translation>Read/write error on the device</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>打开的文件过多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>符号链接层次过多</source>
        <translation>Too many levels of links</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件超过允许的大小</source>
        <translation>File larger than allowed</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>操作失败</source>
        <translation>Operation failed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件是符号链接，不读取也不写入</source>
        <translation>The file is a symbolic link: not read or written</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件既不是UTF-8也不是GB18030编码的文本，不予改写</source>
        <translation>The file is neither UTF-8 nor GB18030 text: not rewritten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>这是一个目录</source>
        <translation>This is a folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>这不是普通文件</source>
        <translation>This is not a regular file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>文件超过%1，未读取</source>
        <translation>File larger than %1: not read</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>%1（%2）</source>
        <comment>cause (system text)</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>操作失败（%1）</source>
        <translation>Operation failed (%1)</translation>
    </message>
</context>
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
    <name>kx::HistoryController</name>
    <message>
        <location filename="../src/history/historycontroller.cpp" line="+146"/>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>历史数据库“%1”%2，只读打开，本次运行不记录历史数据</source>
        <translation>History database &quot;%1&quot; %2: opened read-only, no history is recorded this run</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>只读：历史数据库%1</source>
        <translation>Read-only: history database %1</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>历史数据库“%1”无法使用：%2；本次运行不记录历史数据</source>
        <translation>History database &quot;%1&quot; cannot be used: %2; no history is recorded this run</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+37"/>
        <source>历史数据不可用：%1</source>
        <translation>History unavailable: %1</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+10"/>
        <source>正在转换历史数据库的存储格式（%1%），完成前无法查询</source>
        <translation>Converting the history database to the new format (%1%), no queries until done</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>历史数据库已转换为新的存储格式</source>
        <translation>History database converted to the new format</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>写入跟不上，已有%1次读数未记录</source>
        <translation>Writing falls behind: %1 reads not recorded</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>已停止记录历史数据：%1</source>
        <translation>History recording stopped: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+386"/>
        <location line="+22"/>
        <location line="+52"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location line="-459"/>
        <source>历史数据库“%1”写入失败：%2；已停止记录历史数据</source>
        <translation>Writing history database &quot;%1&quot; failed: %2; history recording stopped</translation>
    </message>
    <message>
        <location line="+113"/>
        <location line="+21"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <location line="-21"/>
        <source>通道%1 %2</source>
        <translation>Channel %1 %2</translation>
    </message>
    <message>
        <location line="+205"/>
        <source>可疑读数</source>
        <translation>Suspect readings</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>%1条曲线，%2个点，用时%3毫秒</source>
        <translation>%1 lines, %2 points, %3 ms</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>；图中只画前%1条</source>
        <translation>; only the first %1 are drawn</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>；%1之前只保留每分钟的最低、最高和平均温度</source>
        <translation>; before %1 only the minimum, maximum and mean of each minute are kept</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>没有可导出的历史数据</source>
        <translation>No history to export</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+24"/>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>CSV文件（*.csv）</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>正在导出%1条读数…</source>
        <translation>Exporting %1 readings…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>已导出%1条读数到“%2”</source>
        <translation>Exported %1 readings to &quot;%2&quot;</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>导出已取消，未写入文件</source>
        <translation>Export cancelled, no file written</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>导出CSV“%1”失败：%2</source>
        <translation>Exporting CSV &quot;%1&quot; failed: %2</translation>
    </message>
</context>
<context>
    <name>kx::HistoryPage</name>
    <message>
        <location filename="../src/history/historypage.cpp" line="+502"/>
        <location line="+30"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+29"/>
        <source>时间范围</source>
        <translation>Range</translation>
    </message>
    <message>
        <location line="-28"/>
        <source>最近1小时</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>最近1天</source>
        <translation>Last day</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>最近1周</source>
        <translation>Last week</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+26"/>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <location line="-23"/>
        <location line="+25"/>
        <source>到</source>
        <translation>To</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <source>每次读取一行</source>
        <translation>Row per read</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导出时每次读取一行，每个位置一列</source>
        <translation>Export one row per read, one column per position</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>历史数据状态</source>
        <translation>History state</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+10"/>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+9"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>温度分布图</source>
        <translation>Temperature map</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>温度分布（各通道最新读数）</source>
        <translation>Temperature map (latest reading per channel)</translation>
    </message>
</context>
<context>
    <name>kx::HistoryStore</name>
    <message>
        <location filename="../src/history/historystore.cpp" line="+479"/>
        <source>地址%1 %2</source>
        <translation>Address %1 %2</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>上电值</source>
        <translation>Power-on</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>跳变</source>
        <translation>Jump</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>操作失败</source>
        <translation>operation failed</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>数据库正被其他程序占用</source>
        <translation>database in use by another program</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>没有写入权限</source>
        <translation>no write permission</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>读写文件出错</source>
        <translation>file read or write error</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>数据库文件已损坏</source>
        <translation>database file damaged</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>文件不是数据库或已损坏</source>
        <translation>not a database or damaged</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>磁盘空间不足</source>
        <translation>disk full</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>无法打开文件</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>是符号链接，不予打开</source>
        <translation>a symbolic link, not opened</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>无法读取（%1）</source>
        <translation>cannot be read (%1)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>文件不是数据库或已损坏（file is not a database）</source>
        <translation>not a database or damaged (file is not a database)</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>由更新版本的程序写入（版本%1）</source>
        <translation>was written by a newer program (version %1)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>缺少SQLite数据库驱动</source>
        <translation>SQLite database driver missing</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>无法使用预写日志（journal_mode %1）</source>
        <translation>write-ahead log unavailable (journal_mode %1)</translation>
    </message>
    <message>
        <location line="+238"/>
        <location line="+302"/>
        <location line="+94"/>
        <source>数据库未打开</source>
        <translation>database not open</translation>
    </message>
    <message>
        <location line="+587"/>
        <source>查询失败</source>
        <translation>query failed</translation>
    </message>
</context>
<context>
    <name>kx::Indicator</name>
    <message>
        <location filename="../src/session/indicator.cpp" line="+75"/>
        <location line="+5"/>
        <location line="+1"/>
        <source>数据采集通讯状态指示</source>
        <translation>Acquisition link status</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>等待应答</source>
        <translation>Waiting for reply</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
</context>
<context>
    <name>kx::IniFile</name>
    <message>
        <location filename="../src/rules/inifile.cpp" line="+14"/>
        <source>%1 第%2行：%3</source>
        <translation>%1 line %2: %3</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>节名缺少“]”，本节未读：%1</source>
        <translation>section name lacks &quot;]&quot;, section not read: %1</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>“=”前缺少键名：%1</source>
        <translation>no key before &quot;=&quot;: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>不是“键=值”的形式：%1</source>
        <translation>not of the form &quot;key=value&quot;: %1</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>kx::LocalAddresses</name>
    <message>
        <location filename="../src/net/localaddresses.cpp" line="+13"/>
        <source>未找到网络接口</source>
        <translation>No network interface found</translation>
    </message>
</context>
<context>
    <name>kx::LoginCheck</name>
    <message>
        <location filename="../src/app/logincheck.cpp" line="+49"/>
        <source>用户“%1”在用户文件中有%2个条目，每次登录只检查前%3个</source>
        <translation>User &quot;%1&quot; has %2 entries in the user file; each login checks only the first %3</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>用户“%1”的第%2条记录的密码散列要求%3 MiB内存、%4遍，超出上限，未检查</source>
        <translation>The password hash of record %2 of user &quot;%1&quot; asks for %3 MiB of memory and %4 passes, beyond the limit; not checked</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>用户“%1”的第%2条记录的密码散列预计需要%3秒，超出每次登录%4秒的限额，未检查</source>
        <translation>The password hash of record %2 of user &quot;%1&quot; would take about %3 s, beyond the %4 s allowed per login; not checked</translation>
    </message>
</context>
<context>
    <name>kx::LoginDialog</name>
    <message>
        <location filename="../src/app/logindialog.cpp" line="+32"/>
        <source>系统出错提示</source>
        <translation>System error</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>无法访问系统密钥环，密码未被记住</source>
        <translation>The system keyring cannot be reached; the password was not remembered</translation>
    </message>
    <message>
        <location line="+67"/>
        <location line="+1"/>
        <source>登录</source>
        <translation>Login</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>KX80多通道温度采集仪工具软件</source>
        <translation>KX80 Temperature Acquisition Tool</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>用户名(&amp;U):</source>
        <translation>&amp;User name:</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+9"/>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>密  码(&amp;P):</source>
        <translation>&amp;Password:</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+8"/>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>记住用户名和密码</source>
        <translation>Remember name and password</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>正在验证…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>密码散列失败</source>
        <translation>Password hashing failed</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>用户文件“%1”不存在，且无法创建：%2</source>
        <translation>User file &quot;%1&quot; does not exist and cannot be created: %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>文件“%1”不存在，且无法创建：%2</source>
        <translation>File &quot;%1&quot; does not exist and cannot be created: %2</translation>
    </message>
    <message>
        <location line="+39"/>
        <location line="+7"/>
        <location line="+88"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location line="-63"/>
        <source>文件“%1”中有明文密码，但此文件不会被改写</source>
        <translation>File &quot;%1&quot; holds clear-text passwords, but this file will not be rewritten</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>文件“%1”中有明文密码，无法改写：%2</source>
        <translation>File &quot;%1&quot; holds clear-text passwords and cannot be rewritten: %2</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>用户名不能为空!</source>
        <translation>User name must not be empty!</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>用户文件“%1”要求的检查超出每次登录的限度：
</source>
        <translation>The checks that user file &quot;%1&quot; asks for exceed the limits of one login:
</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>用户名或密码错误!</source>
        <translation>Wrong user name or password!</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> 登录失败，请检查您是否有此权限或与系统管理员联系！</source>
        <translation> Login failed. Check that you have this permission, or contact the system administrator!</translation>
    </message>
</context>
<context>
    <name>kx::LoginFiles</name>
    <message>
        <location filename="../src/app/loginfiles.cpp" line="+20"/>
        <location line="+24"/>
        <source>格式有误</source>
        <translation>is malformed</translation>
    </message>
    <message>
        <location line="-23"/>
        <location line="+24"/>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <location line="-22"/>
        <source>设置文件“%1”%2：%3；初始密码使用默认值</source>
        <translation>Settings file &quot;%1&quot; %2: %3; the initial password takes its default</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>文件“%1”%2：%3</source>
        <translation>File &quot;%1&quot; %2: %3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>文件“%1”既不是UTF-8也不是GB18030编码的文本，此文件不会被改写</source>
        <translation>File &quot;%1&quot; is neither UTF-8 nor GB18030 text; this file will not be rewritten</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>密码散列失败</source>
        <translation>Password hashing failed</translation>
    </message>
</context>
<context>
    <name>kx::MainWindow</name>
    <message>
        <location filename="../src/app/mainwindow.cpp" line="+319"/>
        <source>KX90N网络型多通道温度采集模块</source>
        <translation>KX90N Networked Multi-channel Temperature Acquisition Module</translation>
    </message>
    <message>
        <location line="+53"/>
        <location line="+5"/>
        <source>本机IP</source>
        <translation>Local IP</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+3"/>
        <source>客户端</source>
        <translation>Clients</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>命令执行状态</source>
        <translation>Command status</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>接收设备</source>
        <translation>From</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <source>十六进制</source>
        <translation>Sent</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+2"/>
        <source>发送命令</source>
        <translation>Received</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+4"/>
        <source>接收命令</source>
        <translation>Hex</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>数据查询</source>
        <translation>Readings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>传感器设置</source>
        <translation>Sensor settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>仪器设置</source>
        <translation>Module settings</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>历史数据</source>
        <translation>History</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>调试验收</source>
        <translation>Commissioning</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>站点总览</source>
        <translation>Site overview</translation>
    </message>
    <message>
        <location line="+187"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
</context>
<context>
    <name>kx::ModuleSettings</name>
    <message>
        <location filename="../src/protocol/addressframes.cpp" line="+54"/>
        <source>通道数</source>
        <translation>Channels</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模块通道数最大为1，最大为10，请检查后再保存</source>
        <translation>Channels per module must be 1 to 10. Please check and save again</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>默认操作设备地址</source>
        <translation>Default device address</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备地址最小值为1，最大为250，请检查后再保存</source>
        <translation>The device address must be 1 to 250. Please check and save again</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>每个通道支持传感器数</source>
        <translation>Sensors per channel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>一个通道最多接传感器数为160，最少为1，请检查后再保存</source>
        <translation>A channel takes 1 to 160 sensors. Please check and save again</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>模块总数</source>
        <translation>Module count</translation>
    </message>
</context>
<context>
    <name>kx::NamesDialog</name>
    <message>
        <location filename="../src/site/namesdialog.cpp" line="+36"/>
        <source>编辑名称</source>
        <translation>Edit names</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>模块 %1</source>
        <translation>Module %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>名称</source>
        <translation>Names</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>模块名称</source>
        <translation>Module name</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+19"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <location line="-14"/>
        <location line="+11"/>
        <source>位置名称</source>
        <translation>Position labels</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>“所有通道”的名称用于本模块的每个通道；某个通道的位置另有名称时填在该通道一列，空白则用“所有通道”的名称。灰色的名称来自共用的节（如[default]），改动后写入本模块的节。</source>
        <translation>A label under &quot;All channels&quot; applies to every channel of this module; where a channel&apos;s position has a label of its own, type it in that channel&apos;s column, an empty cell uses the &quot;All channels&quot; label. Grey labels come from a shared section (such as [default]); a label you change is written into this module&apos;s own section.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>所有通道</source>
        <translation>All channels</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>位置%1</source>
        <translation>Position %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>来自共用的节[%1]</source>
        <translation>From the shared section [%1]</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kx::OutputFile</name>
    <message>
        <location filename="../src/session/outputfile.cpp" line="+34"/>
        <source>文件“%1”已存在，要替换它吗？</source>
        <translation>File &quot;%1&quot; already exists. Replace it?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1”是符号链接，不写入它所指的文件；请另选文件名</source>
        <translation>&quot;%1&quot; is a symbolic link; the file it points to is not written. Please choose another file name</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>“%1”不是普通文件，不能写入；请另选文件名</source>
        <translation>&quot;%1&quot; is not a regular file and cannot be written. Please choose another file name</translation>
    </message>
</context>
<context>
    <name>kx::QtDialogs</name>
    <message>
        <location filename="../src/session/dialogs.cpp" line="+23"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kx::Reading</name>
    <message>
        <location filename="../src/protocol/readings.cpp" line="+57"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未识</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>可疑：85.00是传感器上电后尚未转换时的值</source>
        <translation>Suspect: 85.00 is what a sensor reports after power-on before its first conversion</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>可疑：10分钟内由%1跳变到%2</source>
        <translation>Suspect: jumped from %1 to %2 within 10 minutes</translation>
    </message>
</context>
<context>
    <name>kx::SerialCheck</name>
    <message>
        <location filename="../src/protocol/onewire.cpp" line="+20"/>
        <source>、</source>
        <comment>between the positions of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location line="+16"/>
        <source>（%1）</source>
        <comment>positions behind a count</comment>
        <translation> (%1)</translation>
    </message>
    <message>
        <location line="+89"/>
        <source>校验：%1个序列号，校验码错误%2个%3，族码错误%4个%5，重复%6组%7</source>
        <translation>Check: %1 serials, bad CRC %2%3, bad family code %4%5, duplicates %6%7</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>，空白%1个%2</source>
        <translation>, blank %1%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>，格式错误%1个%2</source>
        <translation>, unreadable %1%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>，缺少%1个</source>
        <translation>, missing %1</translation>
    </message>
</context>
<context>
    <name>kx::SerialsController</name>
    <message>
        <location filename="../src/serials/importlist.cpp" line="+20"/>
        <source>输入的文件数据格式有误！请检查</source>
        <translation>The data in the file are not in the right format! Please check the file</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>序列号文件 (*.txt)</source>
        <translation>Serial files (*.txt)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>所有文件（*）</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>本次共导入%1个序列号</source>
        <translation>%1 serials imported</translation>
    </message>
    <message>
        <location line="+14"/>
        <source> [无效]</source>
        <translation> [invalid]</translation>
    </message>
    <message>
        <location filename="../src/serials/readback.cpp" line="+25"/>
        <source>读取总数</source>
        <translation>Count</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1#设备,通道%2下：</source>
        <translation>Module %1, channel %2:</translation>
    </message>
    <message>
        <location line="+21"/>
        <location filename="../src/serials/searchreadin.cpp" line="+58"/>
        <location line="+59"/>
        <location filename="../src/serials/writeout.cpp" line="+49"/>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../src/serials/searchreadin.cpp" line="-56"/>
        <location line="+59"/>
        <location filename="../src/serials/writeout.cpp" line="+3"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+5"/>
        <location filename="../src/serials/writeout.cpp" line="+11"/>
        <location line="+81"/>
        <location line="+119"/>
        <location line="+16"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>保存序列号失败：%1</source>
        <translation>Saving the serials failed: %1</translation>
    </message>
    <message>
        <location filename="../src/serials/searchreadin.cpp" line="-99"/>
        <source>%1#设备下：</source>
        <translation>Module %1:</translation>
    </message>
    <message>
        <location line="+34"/>
        <location line="+59"/>
        <source>请指定正确的模块及通道编号</source>
        <translation>Please give a valid module and channel number</translation>
    </message>
    <message>
        <location line="-50"/>
        <source>通道数</source>
        <translation>Channel count</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>通道%1 发现传感器个数为：%2</source>
        <translation>Channel %1: %2 sensors found</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>位置编号</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>通道 %1 编号%2 -&gt;序列号：%3</source>
        <translation>Channel %1 position %2 -&gt; serial: %3</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>识别  [成功]</source>
        <translation>identified  [OK]</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>识别  [失败]</source>
        <translation>identified  [failed]</translation>
    </message>
    <message>
        <location filename="../src/serials/writeout.cpp" line="-259"/>
        <source>传感器序号</source>
        <translation>Sensor no.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>64位一线传感器序列号</source>
        <translation>64-bit one-wire sensor serial</translation>
    </message>
    <message>
        <location line="+103"/>
        <location line="+30"/>
        <location line="+8"/>
        <location line="+19"/>
        <source>请按正确的格式，先导入正确的传感器序列号</source>
        <translation>Please import valid sensor serials in the right format first</translation>
    </message>
    <message>
        <location line="-41"/>
        <source>已是最后一个了</source>
        <translation>This is the last one already</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>定时时长</source>
        <translation>Interval</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>设备中位置%1已存有与列表不同的序列号，自动导入将覆盖它们。是否继续？</source>
        <translation>At positions %1 the module holds serials other than those in the list. Writing all will overwrite them. Go on?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location line="+13"/>
        <source>操作结束</source>
        <translation>Finished</translation>
    </message>
    <message>
        <location line="+35"/>
        <location line="+16"/>
        <source>设备已断开，请检查!</source>
        <translation>The module is disconnected, please check!</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>导入到 %1通道 %2#位置 %3</source>
        <translation>Written to channel %1 position %2 %3</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>[成功]</source>
        <translation>[OK]</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>[失败]</source>
        <translation>[failed]</translation>
    </message>
</context>
<context>
    <name>kx::SerialsPage</name>
    <message>
        <location filename="../src/serials/serialspage.cpp" line="+40"/>
        <location line="+5"/>
        <source>状态观察窗</source>
        <translation>Status window</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>行号</source>
        <translation>Line numbers</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>清空观察窗</source>
        <translation>Clear window</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>传感器序列号自动搜索</source>
        <translation>Sensor serial search</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+10"/>
        <location line="+11"/>
        <location line="+28"/>
        <source>地址</source>
        <translation>Addr.</translation>
    </message>
    <message>
        <location line="-48"/>
        <location line="+11"/>
        <location line="+11"/>
        <location line="+27"/>
        <source>通道号</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="-46"/>
        <source>通道数</source>
        <translation>Number</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>自动搜索</source>
        <translation>Sensor search</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>写传感器序列号</source>
        <translation>Write serials</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>位置编号</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>手动读入</source>
        <translation>Read in</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>操作前请确保传感器已接入到需要操作的设备指定通道</source>
        <translation>Before you start, connect the sensor to the given channel of the module</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>读传感器序列号</source>
        <translation>Read serials</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>读取总数</source>
        <translation>Count</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>读序列号</source>
        <translation>Read serials</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>保存序列号</source>
        <translation>Save serials</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>批量导入序列号到设备</source>
        <translation>Write a serial list to the module</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>从文件导入</source>
        <translation>Import from file</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <source>序列号校对窗口</source>
        <translation>Serial check</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>64位一线传感器序列号</source>
        <translation>64-bit one-wire sensor serial</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>(十六进制)</source>
        <translation>(hex)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>64位一线传感器序列号 %1</source>
        <translation>64-bit one-wire sensor serial, byte %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>传感器序号</source>
        <translation>Sensor no.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>定时时长</source>
        <translation>Interval</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>第一个</source>
        <translation>First</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>自动导入</source>
        <translation>Write all</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>停止导入</source>
        <translation>Stop writing</translation>
    </message>
</context>
<context>
    <name>kx::Session</name>
    <message>
        <location filename="../src/session/session.cpp" line="+210"/>
        <location line="+163"/>
        <source> [校验错误]</source>
        <translation> [CRC error]</translation>
    </message>
    <message>
        <location line="-117"/>
        <source> [不完整]</source>
        <translation> [incomplete]</translation>
    </message>
    <message>
        <location line="+192"/>
        <source>（共%1字节，显示最后%2字节）</source>
        <translation> (%1 bytes in all, the last %2 shown)</translation>
    </message>
    <message>
        <location line="+139"/>
        <location line="+3"/>
        <location line="+81"/>
        <location line="+45"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location line="-129"/>
        <location line="+84"/>
        <source>设备已断开，请检查!</source>
        <translation>Device disconnected. Please check!</translation>
    </message>
    <message>
        <location line="-81"/>
        <source>无客户端接入，请检查服务器端是否启动及客户端是否上电！</source>
        <translation>No client connected. Check that the server is started and the client is powered on!</translation>
    </message>
</context>
<context>
    <name>kx::SettingsFormat</name>
    <message>
        <location filename="../src/protocol/settingsformat.cpp" line="+88"/>
        <source>%1字节</source>
        <translation>%1 bytes</translation>
    </message>
</context>
<context>
    <name>kx::SetupSettings</name>
    <message>
        <location filename="../src/session/setupsettings.cpp" line="+19"/>
        <source>格式有误</source>
        <translation>is malformed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设置文件“%1”%2：%3</source>
        <translation>Settings file &quot;%1&quot; %2: %3</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>设置文件“%1”中“%2”的值“%3”无效，应为%4到%5之间的整数；使用默认值%6</source>
        <translation>Settings file &quot;%1&quot;: the value &quot;%3&quot; of &quot;%2&quot; is invalid, it should be a whole number from %4 to %5; the default %6 is used</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>设置文件“%1”中“%2”的值“%3”无效，应为%4到%5之间的数；使用默认值%6</source>
        <translation>Settings file &quot;%1&quot;: the value &quot;%3&quot; of &quot;%2&quot; is invalid, it should be a number from %4 to %5; the default %6 is used</translation>
    </message>
</context>
<context>
    <name>kx::SiteController</name>
    <message>
        <location filename="../src/site/sitecontroller.cpp" line="+187"/>
        <location line="+69"/>
        <location line="+11"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location line="-80"/>
        <source>请先在表中选择一个已知地址的模块</source>
        <translation>First select a module with a known address in the table</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>无法写入“%1”：%2</source>
        <translation>Cannot write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>模块 %1，在线 %2，无应答 %3，已断开 %4</source>
        <translation>Modules %1, online %2, no answer %3, disconnected %4</translation>
    </message>
</context>
<context>
    <name>kx::SiteModel</name>
    <message>
        <location line="-186"/>
        <location filename="../src/site/sitemodel.cpp" line="+135"/>
        <source>通道%1 位置%2</source>
        <translation>Channel %1 position %2</translation>
    </message>
    <message>
        <location filename="../src/site/sitemodel.cpp" line="-73"/>
        <source>在线</source>
        <translation>Online</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>无应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>已断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>状态开始</source>
        <translation>Since</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>最近读取</source>
        <translation>Last read</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>已读通道</source>
        <translation>Channels read</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>最低温度</source>
        <translation>Min temp</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>最高温度</source>
        <translation>Max temp</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>平均温度</source>
        <translation>Mean temp</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>最热位置</source>
        <translation>Hottest</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>超时</source>
        <translation>Timeouts</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>校验错误</source>
        <translation>CRC errors</translation>
    </message>
</context>
<context>
    <name>kx::SiteNames</name>
    <message>
        <location filename="../src/rules/sitenames.cpp" line="+96"/>
        <source>%1须为1到%2的整数：%3</source>
        <translation>%1 must be a whole number from 1 to %2: %3</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+10"/>
        <source>通道号</source>
        <translation>channel</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+7"/>
        <source>位置号</source>
        <translation>position</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>未知的键“%1”（可用：name、channel N、position N、channel N position M）</source>
        <translation>unknown key &quot;%1&quot; (valid: name, channel N, position N, channel N position M)</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>在任何节之前（应在[module …]或[default]之下）</source>
        <translation>before any section (belongs under [module ...] or [default])</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>[module IP-地址]</source>
        <translation>[module IP-address]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>未知的节“[%1]”（可用：%2），本节未读</source>
        <translation>unknown section &quot;[%1]&quot; (valid: %2), section not read</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location line="+11"/>
        <source>“%1”的名称为空</source>
        <translation>the name of &quot;%1&quot; is empty</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>名称中有控制字符</source>
        <translation>the name holds control characters</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>[default]不能有name：模块名称在[module …]节中给出</source>
        <translation>[default] cannot have a name: module names go in [module ...] sections</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1”在第%2行已给出，取本行</source>
        <translation>&quot;%1&quot; already given in line %2, this line is taken</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>名称“%1”在第%2行已用于[%3]，两个模块同名无法区分</source>
        <translation>the name &quot;%1&quot; is given to [%3] in line %2 already: two modules of one name cannot be told apart</translation>
    </message>
</context>
<context>
    <name>kx::SitePage</name>
    <message>
        <location filename="../src/site/sitepage.cpp" line="+20"/>
        <source>开始巡检</source>
        <translation>Start patrol</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>停止巡检</source>
        <translation>Stop patrol</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>编辑名称</source>
        <translation>Edit names</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>为表中选中的模块及其通道命名，写入names.ini</source>
        <translation>Name the module selected in the table and its channels (written to names.ini)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>站点总览</source>
        <translation>Site overview</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>双击一行，在“客户端”列表中选中该模块</source>
        <translation>Double-click a row to select the module in the &quot;Clients&quot; list</translation>
    </message>
</context>
<context>
    <name>kx::StartupFiles</name>
    <message>
        <location filename="../src/app/startupfiles.cpp" line="+26"/>
        <source>设置文件“%1”不存在，且无法创建：%2；本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; does not exist and cannot be created: %2; defaults are used this time</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>设置文件“%1”格式有误：%2；本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; is malformed: %2; defaults are used this time</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>设置文件“%1”无法读取：%2；本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; cannot be read: %2; defaults are used this time</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>缺少第%1个字段</source>
        <translation>field %1 is missing</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>第%1个字段“%2”不是-32768到32767之间的整数</source>
        <translation>field %1 &quot;%2&quot; is not a whole number from -32768 to 32767</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>设置文件“%1”格式有误：%2；这些字段本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; is malformed: %2; these fields take their defaults this time</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>，</source>
        <comment>between the faults of one file</comment>
        <translation>, </translation>
    </message>
    <message>
        <location line="+29"/>
        <source>设置文件“ModSet.set”中的通道数%1超出0到10的范围，本次按%2使用</source>
        <translation>The channel count %1 in settings file &quot;ModSet.set&quot; is outside 0 to 10; %2 is used this time</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>设置文件“ModSet.set”中的每个通道支持传感器数%1超出0到160的范围，本次按%2使用</source>
        <translation>The sensors per channel %1 in settings file &quot;ModSet.set&quot; is outside 0 to 160; %2 is used this time</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>用户文件“%1”格式有误：%2</source>
        <translation>User file &quot;%1&quot; is malformed: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>用户文件“%1”无法读取：%2</source>
        <translation>User file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>用户文件“%1”既不是UTF-8也不是GB18030编码的文本，各记录分别解码；此文件不会被改写</source>
        <translation>User file &quot;%1&quot; is neither UTF-8 nor GB18030 text; each record is decoded on its own; this file will not be rewritten</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>用户文件“%1”中有%2条记录，只使用前%3条，其余已忽略</source>
        <translation>User file &quot;%1&quot; has %2 records; only the first %3 are used, the rest are ignored</translation>
    </message>
</context>
<context>
    <name>kx::TemperatureMapModel</name>
    <message>
        <location filename="../src/history/mapmodel.cpp" line="+85"/>
        <source>通道%1 %2#
无读数</source>
        <translation>Channel %1 %2#
No reading</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>通道%1 %2#
</source>
        <translation>Channel %1 %2#
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>温度：%1 ℃
</source>
        <translation>Temperature: %1 °C
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>状态：%1
</source>
        <translation>State: %1
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>时间：%1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>
可疑：%1</source>
        <translation>
Suspect: %1</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
</context>
<context>
    <name>kx::TemperatureMapView</name>
    <message>
        <location filename="../src/history/historypage.cpp" line="-191"/>
        <source>无读数</source>
        <translation>No readings</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>未接</source>
        <comment>map legend, about 35 pixels wide</comment>
        <translation>None</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>未识</source>
        <comment>map legend, about 35 pixels wide</comment>
        <translation>Unkn.</translation>
    </message>
</context>
<context>
    <name>kx::TrafficCapture</name>
    <message>
        <location filename="../src/traffic/trafficcapture.cpp" line="+53"/>
        <source>目录是符号链接，不写入</source>
        <translation>The folder is a symbolic link: nothing written</translation>
    </message>
    <message>
        <location line="+106"/>
        <source>文件是符号链接，不写入</source>
        <translation>The file is a symbolic link: nothing written</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>这不是普通文件</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>%1；文件末尾留有不完整的一行</source>
        <translation>%1; the file ends with an incomplete line</translation>
    </message>
</context>
<context>
    <name>kx::TrafficController</name>
    <message>
        <location filename="../src/traffic/trafficcontroller.cpp" line="+261"/>
        <location line="+27"/>
        <source>记录到文件已停止</source>
        <translation>Recording to file stopped</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+120"/>
        <location line="+19"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location line="-139"/>
        <source>记录到文件失败：%1</source>
        <translation>Recording to file failed: %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>正在记录到 %1</source>
        <translation>Recording to %1</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>导出通信记录</source>
        <translation>Export traffic log</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CSV文件</source>
        <translation>CSV files</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>已导出%1条记录到 %2</source>
        <translation>Exported %1 entries to %2</translation>
    </message>
</context>
<context>
    <name>kx::TrafficCountersModel</name>
    <message>
        <location filename="../src/traffic/trafficmodel.cpp" line="+208"/>
        <source>其他</source>
        <translation>Others</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>发送帧</source>
        <translation>Frames sent</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>回复</source>
        <translation>Replies</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>超时</source>
        <translation>Timeouts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>校验错误</source>
        <translation>CRC errors</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>其他模块</source>
        <translation>Other module</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>延迟中位数(ms)</source>
        <translation>Median delay (ms)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>最大延迟(ms)</source>
        <translation>Max delay (ms)</translation>
    </message>
</context>
<context>
    <name>kx::TrafficFormat</name>
    <message>
        <location filename="../src/traffic/trafficformat.cpp" line="+14"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>字节</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>延迟(ms)</source>
        <translation>Delay (ms)</translation>
    </message>
    <message>
        <location line="+121"/>
        <source>发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>校验正确（迟到）</source>
        <translation>CRC OK (late)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>校验正确</source>
        <translation>CRC OK</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>校验错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>不完整</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>超出上限，只计数</source>
        <translation>Over the cap, counted only</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>超时</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>错误：%1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>服务器启动 %1</source>
        <translation>Server started %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>服务器停止</source>
        <translation>Server stopped</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>其他模块</source>
        <translation>Other module</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>未请求</source>
        <translation>Not requested</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>共%1字节，保留前%2字节</source>
        <translation>%1 bytes in all, the first %2 kept</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>等待回复的是发往%1的“%2”</source>
        <translation>The reply awaited was to &quot;%2&quot; sent to %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>等待%1毫秒，没有完整的回复</source>
        <translation>No whole reply within %1 ms</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>时区</source>
        <translation>Time zone</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>模块名称</source>
        <translation>Module name</translation>
    </message>
</context>
<context>
    <name>kx::TrafficPage</name>
    <message>
        <location filename="../src/traffic/trafficpage.cpp" line="+46"/>
        <location line="+1"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>全部模块</source>
        <translation>All modules</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+1"/>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>发送 →</source>
        <translation>Sent →</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>接收 ←</source>
        <translation>Received ←</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <source>只看问题</source>
        <translation>Problems only</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>记录到文件</source>
        <translation>Record to file</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模块计数</source>
        <translation>Counters by module</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>状态</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>kx::TrendView</name>
    <message>
        <location filename="../src/history/historypage.cpp" line="-429"/>
        <source>选择模块、通道和位置，然后点击“查询”</source>
        <translation>Choose a module, channels and positions, then click &quot;Query&quot;</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>温度（℃）</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>读数</source>
        <translation>Reading</translation>
    </message>
</context>
<context>
    <name>kx::ValueGrid</name>
    <message>
        <location filename="../src/acquisition/valuegrid.cpp" line="+156"/>
        <source>读数超时 %1</source>
        <translation>Read timed out %1</translation>
    </message>
</context>
<context>
    <name>kx::ValueGroupView</name>
    <message>
        <location filename="../src/acquisition/valuegroupview.cpp" line="+26"/>
        <source>等待读数</source>
        <translation>Waiting for reading</translation>
    </message>
    <message>
        <location line="+331"/>
        <source>温度组%1 %2</source>
        <comment>a value box: group, position</comment>
        <translation>Group %1 position %2</translation>
    </message>
    <message>
        <location line="+220"/>
        <source>复制</source>
        <translation>Copy</translation>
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
