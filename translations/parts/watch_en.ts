<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::AlarmController</name>
    <message>
        <location filename="../../src/alarms/alarmcontroller.cpp" line="108"/>
        <source>无法创建报警规则文件“%1”：%2</source>
        <translation>Cannot create the alarm rules file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmcontroller.cpp" line="123"/>
        <source>报警记录无法写入历史数据库：%1</source>
        <translation>The alarm log cannot be written to the history database: %1</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmcontroller.cpp" line="129"/>
        <source>没有历史数据库：报警不记录，不判断温升过快</source>
        <translation>No history database: alarms are not logged, fast rise is not checked</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmcontroller.cpp" line="383"/>
        <source>报警记录写入失败：%1</source>
        <translation>Writing the alarm log failed: %1</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmcontroller.cpp" line="393"/>
        <source>没有报警记录</source>
        <translation>No alarm log</translation>
    </message>
</context>
<context>
    <name>kx::AlarmCounter</name>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="310"/>
        <source>显示报警页</source>
        <translation>Show the Alarms page</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="345"/>
        <source>未确认报警 %1</source>
        <translation>Unacknowledged %1</translation>
    </message>
</context>
<context>
    <name>kx::AlarmJournal</name>
    <message>
        <location filename="../../src/alarms/alarmjournal.cpp" line="294"/>
        <source>时间(%1),事件,模块,模块地址,模块IP,通道,位置,报警类型,数值,限值,状态,操作员,搁置至</source>
        <translation>Time (%1),Event,Module,Module address,Module IP,Channel,Position,Alarm type,Value,Limit,State,Operator,Shelved until</translation>
    </message>
</context>
<context>
    <name>kx::AlarmModel</name>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="135"/>
        <location filename="../../src/alarms/alarmmodel.cpp" line="149"/>
        <source>%1分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="137"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="139"/>
        <source>未识</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="162"/>
        <source>至%1</source>
        <translation> until %1</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="164"/>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="166"/>
        <source>（通信中断）</source>
        <translation> (comm loss)</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="206"/>
        <source>%1 确认于 %2</source>
        <translation>%1 acknowledged at %2</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="210"/>
        <source>%1 搁置至 %2</source>
        <translation>%1 shelved until %2</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="238"/>
        <source>报警时间</source>
        <translation>Raised</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="238"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="238"/>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="239"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="239"/>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="239"/>
        <source>限值</source>
        <translation>Limit</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="240"/>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmmodel.cpp" line="240"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
</context>
<context>
    <name>kx::AlarmNotifier</name>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="25"/>
        <source>%1 通道%2 位置%3</source>
        <translation>%1 channel %2 position %3</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="33"/>
        <source>%1分钟无应答</source>
        <translation>No answer for %1 min</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="35"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="37"/>
        <source>未识</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="39"/>
        <source>%1 °C（限值%2 °C）</source>
        <translation>%1 °C (limit %2 °C)</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="60"/>
        <source>%1条新报警</source>
        <translation>%1 new alarms</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="61"/>
        <source>报警：%1</source>
        <translation>Alarm: %1</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="70"/>
        <source>%1 等%2条</source>
        <translation>%1 (%2 in all)</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="103"/>
        <source>没有桌面会话总线，不发桌面通知</source>
        <translation>No desktop session bus: no desktop notifications</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmnotifier.cpp" line="131"/>
        <source>桌面通知失败：%1</source>
        <translation>Desktop notification failed: %1</translation>
    </message>
</context>
<context>
    <name>kx::AlarmPage</name>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="53"/>
        <location filename="../../src/alarms/alarmpage.cpp" line="58"/>
        <location filename="../../src/alarms/alarmpage.cpp" line="62"/>
        <location filename="../../src/alarms/alarmpage.cpp" line="198"/>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="58"/>
        <source>未确认</source>
        <translation>Unacknowledged</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="58"/>
        <source>报警中</source>
        <translation>Active</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="59"/>
        <source>已确认</source>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="59"/>
        <source>已搁置</source>
        <translation>Shelved</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="66"/>
        <source>模块、通道或位置的名称</source>
        <translation>Name of module, channel or position</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="67"/>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="69"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="71"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="73"/>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="79"/>
        <source>报警列表</source>
        <translation>Alarm list</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="94"/>
        <source>确认</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="95"/>
        <source>确认选中的报警</source>
        <translation>Acknowledge the selected alarms</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="96"/>
        <source>全部确认</source>
        <translation>Acknowledge all</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="97"/>
        <source>确认列表中显示的全部报警</source>
        <translation>Acknowledge every alarm shown in the list</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="101"/>
        <source>%1分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="102"/>
        <source>%1小时</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="105"/>
        <source>搁置</source>
        <translation>Shelve</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="106"/>
        <source>选中的报警在所选时间内不再提示</source>
        <translation>The selected alarms stay silent for the time chosen</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="107"/>
        <source>取消搁置</source>
        <translation>Unshelve</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="108"/>
        <location filename="../../src/alarms/alarmpage.cpp" line="291"/>
        <source>导出报警记录</source>
        <translation>Export alarm log</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="116"/>
        <source>搁置时长</source>
        <translation>Shelve for</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="239"/>
        <source>显示%1条，共%2条，未确认%3条</source>
        <translation>Showing %1 of %2, %3 unacknowledged</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="293"/>
        <source>CSV文件（*.csv）</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="299"/>
        <source>已导出%1条报警记录</source>
        <translation>Exported %1 alarm log entries</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="301"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.cpp" line="301"/>
        <source>报警记录导出失败：%1</source>
        <translation>Export of the alarm log failed: %1</translation>
    </message>
    <message>
        <location filename="../../src/alarms/alarmpage.h" line="102"/>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
</context>
<context>
    <name>kx::NamesDialog</name>
    <message>
        <location filename="../../src/site/namesdialog.cpp" line="18"/>
        <source>编辑名称</source>
        <translation>Edit names</translation>
    </message>
    <message>
        <location filename="../../src/site/namesdialog.cpp" line="20"/>
        <source>模块 %1</source>
        <translation>Module %1</translation>
    </message>
    <message>
        <location filename="../../src/site/namesdialog.cpp" line="24"/>
        <source>模块名称</source>
        <translation>Module name</translation>
    </message>
    <message>
        <location filename="../../src/site/namesdialog.cpp" line="28"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <location filename="../../src/site/namesdialog.cpp" line="33"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/site/namesdialog.cpp" line="34"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kx::SiteController</name>
    <message>
        <location filename="../../src/site/sitecontroller.cpp" line="180"/>
        <location filename="../../src/site/sitecontroller.cpp" line="213"/>
        <location filename="../../src/site/sitecontroller.cpp" line="222"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location filename="../../src/site/sitecontroller.cpp" line="180"/>
        <source>请先在表中选择一个已知地址的模块</source>
        <translation>First select a module with a known address in the table</translation>
    </message>
    <message>
        <location filename="../../src/site/sitecontroller.cpp" line="222"/>
        <source>无法写入“%1”：%2</source>
        <translation>Cannot write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location filename="../../src/site/sitecontroller.cpp" line="258"/>
        <source>模块 %1，在线 %2，无应答 %3，已断开 %4</source>
        <translation>Modules %1, online %2, no answer %3, disconnected %4</translation>
    </message>
</context>
<context>
    <name>kx::SiteModel</name>
    <message>
        <location filename="../../src/site/sitecontroller.cpp" line="117"/>
        <location filename="../../src/site/sitemodel.cpp" line="135"/>
        <source>通道%1 位置%2</source>
        <translation>Channel %1 position %2</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="62"/>
        <source>在线</source>
        <translation>Online</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="64"/>
        <source>无应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="66"/>
        <source>已断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="91"/>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="91"/>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="91"/>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="92"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="92"/>
        <source>状态开始</source>
        <translation>Since</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="92"/>
        <source>最近读取</source>
        <translation>Last read</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="93"/>
        <source>已读通道</source>
        <translation>Channels read</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="93"/>
        <source>最低温度</source>
        <translation>Min temp</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="93"/>
        <source>最高温度</source>
        <translation>Max temp</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="94"/>
        <source>平均温度</source>
        <translation>Mean temp</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="94"/>
        <source>最热位置</source>
        <translation>Hottest</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="94"/>
        <source>报警</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="95"/>
        <source>超时</source>
        <translation>Timeouts</translation>
    </message>
    <message>
        <location filename="../../src/site/sitemodel.cpp" line="95"/>
        <source>校验错误</source>
        <translation>CRC errors</translation>
    </message>
</context>
<context>
    <name>kx::SitePage</name>
    <message>
        <location filename="../../src/site/sitepage.cpp" line="20"/>
        <source>开始巡检</source>
        <translation>Start patrol</translation>
    </message>
    <message>
        <location filename="../../src/site/sitepage.cpp" line="22"/>
        <source>停止巡检</source>
        <translation>Stop patrol</translation>
    </message>
    <message>
        <location filename="../../src/site/sitepage.cpp" line="25"/>
        <source>编辑名称</source>
        <translation>Edit names</translation>
    </message>
    <message>
        <location filename="../../src/site/sitepage.cpp" line="27"/>
        <source>为表中选中的模块及其通道命名，写入names.ini</source>
        <translation>Name the module selected in the table and its channels (written to names.ini)</translation>
    </message>
    <message>
        <location filename="../../src/site/sitepage.cpp" line="35"/>
        <source>站点总览</source>
        <translation>Site overview</translation>
    </message>
    <message>
        <location filename="../../src/site/sitepage.cpp" line="41"/>
        <source>双击一行，在“客户端”列表中选中该模块</source>
        <translation>Double-click a row to select the module in the &quot;Clients&quot; list</translation>
    </message>
</context>
<context>
    <name>kx::TrafficCapture</name>
    <message>
        <location filename="../../src/traffic/trafficcapture.cpp" line="53"/>
        <source>目录是符号链接，不写入</source>
        <translation>The folder is a symbolic link: nothing written</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcapture.cpp" line="159"/>
        <source>文件是符号链接，不写入</source>
        <translation>The file is a symbolic link: nothing written</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcapture.cpp" line="168"/>
        <source>这不是普通文件</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcapture.cpp" line="201"/>
        <source>%1；文件末尾留有不完整的一行</source>
        <translation>%1; the file ends with an incomplete line</translation>
    </message>
</context>
<context>
    <name>kx::TrafficController</name>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="241"/>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="262"/>
        <source>记录到文件已停止</source>
        <translation>Recording to file stopped</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="242"/>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="354"/>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="367"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="242"/>
        <source>记录到文件失败：%1</source>
        <translation>Recording to file failed: %1</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="249"/>
        <source>正在记录到 %1</source>
        <translation>Recording to %1</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="344"/>
        <source>导出通信记录</source>
        <translation>Export traffic log</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="346"/>
        <source>CSV文件</source>
        <translation>CSV files</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="367"/>
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficcontroller.cpp" line="371"/>
        <source>已导出%1条记录到 %2</source>
        <translation>Exported %1 entries to %2</translation>
    </message>
</context>
<context>
    <name>kx::TrafficCountersModel</name>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="208"/>
        <source>其他</source>
        <translation>Others</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="234"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="234"/>
        <source>发送帧</source>
        <translation>Frames sent</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="235"/>
        <source>回复</source>
        <translation>Replies</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="235"/>
        <source>超时</source>
        <translation>Timeouts</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="236"/>
        <source>校验错误</source>
        <translation>CRC errors</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="236"/>
        <source>其他模块</source>
        <translation>Other module</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="237"/>
        <source>延迟中位数(ms)</source>
        <translation>Median delay (ms)</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficmodel.cpp" line="237"/>
        <source>最大延迟(ms)</source>
        <translation>Max delay (ms)</translation>
    </message>
</context>
<context>
    <name>kx::TrafficFormat</name>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="14"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="14"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="15"/>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="15"/>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="16"/>
        <source>字节</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="16"/>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="17"/>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="17"/>
        <source>延迟(ms)</source>
        <translation>Delay (ms)</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="138"/>
        <source>发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="141"/>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="144"/>
        <source>校验正确（迟到）</source>
        <translation>CRC OK (late)</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="145"/>
        <source>校验正确</source>
        <translation>CRC OK</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="147"/>
        <source>校验错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="149"/>
        <source>不完整</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="151"/>
        <source>超出上限，只计数</source>
        <translation>Over the cap, counted only</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="153"/>
        <source>超时</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="155"/>
        <source>连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="157"/>
        <source>断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="159"/>
        <source>错误：%1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="161"/>
        <source>服务器启动 %1</source>
        <translation>Server started %1</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="163"/>
        <source>服务器停止</source>
        <translation>Server stopped</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="182"/>
        <source>其他模块</source>
        <translation>Other module</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="183"/>
        <source>未请求</source>
        <translation>Not requested</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="253"/>
        <source>共%1字节，保留前%2字节</source>
        <translation>%1 bytes in all, the first %2 kept</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="260"/>
        <source>等待回复的是发往%1的“%2”</source>
        <translation>The reply awaited was to &quot;%2&quot; sent to %1</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="263"/>
        <source>等待%1毫秒，没有完整的回复</source>
        <translation>No whole reply within %1 ms</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficformat.cpp" line="278"/>
        <source>时区</source>
        <translation>Time zone</translation>
    </message>
</context>
<context>
    <name>kx::TrafficPage</name>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="46"/>
        <location filename="../../src/traffic/trafficpage.cpp" line="47"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="48"/>
        <source>全部模块</source>
        <translation>All modules</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="54"/>
        <location filename="../../src/traffic/trafficpage.cpp" line="55"/>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="57"/>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="57"/>
        <source>发送 →</source>
        <translation>Sent →</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="57"/>
        <source>接收 ←</source>
        <translation>Received ←</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="59"/>
        <location filename="../../src/traffic/trafficpage.cpp" line="60"/>
        <source>只看问题</source>
        <translation>Problems only</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="62"/>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="65"/>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="67"/>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="68"/>
        <location filename="../../src/traffic/trafficpage.cpp" line="69"/>
        <source>记录到文件</source>
        <translation>Record to file</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="87"/>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="88"/>
        <source>模块计数</source>
        <translation>Counters by module</translation>
    </message>
    <message>
        <location filename="../../src/traffic/trafficpage.cpp" line="95"/>
        <source>状态</source>
        <translation>Status</translation>
    </message>
</context>
</TS>
