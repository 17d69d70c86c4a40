<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::CsvExport</name>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="33"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="34"/>
        <source>时区</source>
        <translation>UTC offset</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="35"/>
        <source>模块地址</source>
        <translation>Module address</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="36"/>
        <source>模块IP</source>
        <translation>Module IP</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="37"/>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="42"/>
        <source>可疑</source>
        <translation>Suspect</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="47"/>
        <source>模块名称</source>
        <translation>Module name</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="48"/>
        <source>通道名称</source>
        <translation>Channel name</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="53"/>
        <source>原始读数</source>
        <translation>Raw reading</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="61"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="62"/>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="63"/>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="64"/>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="65"/>
        <source>位置名称</source>
        <translation>Position name</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="91"/>
        <source>位置%1</source>
        <translation>Position %1</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="92"/>
        <source>位置%1 %2</source>
        <translation>Position %1 %2</translation>
    </message>
    <message>
        <location filename="../../src/history/csvexport.cpp" line="133"/>
        <source>每分钟平均（%1次，最低%2，最高%3）</source>
        <translation>Minute mean (%1 reads; min %2; max %3)</translation>
    </message>
</context>
<context>
    <name>kx::HistoryController</name>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="146"/>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="149"/>
        <source>历史数据库“%1”%2，只读打开，本次运行不记录历史数据</source>
        <translation>History database &quot;%1&quot; %2: opened read-only, no history is recorded this run</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="152"/>
        <source>只读：历史数据库%1</source>
        <translation>Read-only: history database %1</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="166"/>
        <source>历史数据库“%1”无法使用：%2；本次运行不记录历史数据</source>
        <translation>History database &quot;%1&quot; cannot be used: %2; no history is recorded this run</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="167"/>
        <location filename="../../src/history/historycontroller.cpp" line="204"/>
        <source>历史数据不可用：%1</source>
        <translation>History unavailable: %1</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="178"/>
        <location filename="../../src/history/historycontroller.cpp" line="188"/>
        <source>正在转换历史数据库的存储格式（%1%），完成前无法查询</source>
        <translation>Converting the history database to the new format (%1%), no queries until done</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="208"/>
        <source>历史数据库已转换为新的存储格式</source>
        <translation>History database converted to the new format</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="287"/>
        <source>写入跟不上，已有%1次读数未记录</source>
        <translation>Writing falls behind: %1 reads not recorded</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="317"/>
        <source>已停止记录历史数据：%1</source>
        <translation>History recording stopped: %1</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="322"/>
        <location filename="../../src/history/historycontroller.cpp" line="708"/>
        <location filename="../../src/history/historycontroller.cpp" line="730"/>
        <location filename="../../src/history/historycontroller.cpp" line="782"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="323"/>
        <source>历史数据库“%1”写入失败：%2；已停止记录历史数据</source>
        <translation>Writing history database &quot;%1&quot; failed: %2; history recording stopped</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="436"/>
        <location filename="../../src/history/historycontroller.cpp" line="457"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="436"/>
        <source>通道%1 %2</source>
        <translation>Channel %1 %2</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="641"/>
        <source>可疑读数</source>
        <translation>Suspect readings</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="672"/>
        <source>%1条曲线，%2个点，用时%3毫秒</source>
        <translation>%1 lines, %2 points, %3 ms</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="674"/>
        <source>；图中只画前%1条</source>
        <translation>; only the first %1 are drawn</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="676"/>
        <source>；%1之前只保留每分钟的最低、最高和平均温度</source>
        <translation>; before %1 only the minimum, maximum and mean of each minute are kept</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="708"/>
        <source>没有可导出的历史数据</source>
        <translation>No history to export</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="714"/>
        <location filename="../../src/history/historycontroller.cpp" line="738"/>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="722"/>
        <source>CSV文件（*.csv）</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="735"/>
        <source>正在导出%1条读数…</source>
        <translation>Exporting %1 readings…</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="736"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="776"/>
        <source>已导出%1条读数到“%2”</source>
        <translation>Exported %1 readings to &quot;%2&quot;</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="779"/>
        <source>导出已取消，未写入文件</source>
        <translation>Export cancelled, no file written</translation>
    </message>
    <message>
        <location filename="../../src/history/historycontroller.cpp" line="783"/>
        <source>导出CSV“%1”失败：%2</source>
        <translation>Exporting CSV &quot;%1&quot; failed: %2</translation>
    </message>
</context>
<context>
    <name>kx::HistoryPage</name>
    <message>
        <location filename="../../src/history/historypage.cpp" line="502"/>
        <location filename="../../src/history/historypage.cpp" line="532"/>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="506"/>
        <location filename="../../src/history/historypage.cpp" line="535"/>
        <source>时间范围</source>
        <translation>Range</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="507"/>
        <source>最近1小时</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="507"/>
        <source>最近1天</source>
        <translation>Last day</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="508"/>
        <source>最近1周</source>
        <translation>Last week</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="508"/>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="511"/>
        <location filename="../../src/history/historypage.cpp" line="537"/>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="514"/>
        <location filename="../../src/history/historypage.cpp" line="539"/>
        <source>到</source>
        <translation>To</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="520"/>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="521"/>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="522"/>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="523"/>
        <location filename="../../src/history/historypage.cpp" line="525"/>
        <source>每次读取一行</source>
        <translation>Row per read</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="526"/>
        <source>导出时每次读取一行，每个位置一列</source>
        <translation>Export one row per read, one column per position</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="529"/>
        <source>历史数据状态</source>
        <translation>History state</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="551"/>
        <location filename="../../src/history/historypage.cpp" line="561"/>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="554"/>
        <location filename="../../src/history/historypage.cpp" line="563"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="568"/>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="572"/>
        <source>温度分布图</source>
        <translation>Temperature map</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="577"/>
        <source>温度分布（各通道最新读数）</source>
        <translation>Temperature map (latest reading per channel)</translation>
    </message>
</context>
<context>
    <name>kx::HistoryStore</name>
    <message>
        <location filename="../../src/history/historystore.cpp" line="435"/>
        <source>地址%1 %2</source>
        <translation>Address %1 %2</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="451"/>
        <source>上电值</source>
        <translation>Power-on</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="453"/>
        <source>跳变</source>
        <translation>Jump</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="464"/>
        <source>操作失败</source>
        <translation>operation failed</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="468"/>
        <source>数据库正被其他程序占用</source>
        <translation>database in use by another program</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="472"/>
        <source>没有写入权限</source>
        <translation>no write permission</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="475"/>
        <source>读写文件出错</source>
        <translation>file read or write error</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="478"/>
        <source>数据库文件已损坏</source>
        <translation>database file damaged</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="481"/>
        <source>文件不是数据库或已损坏</source>
        <translation>not a database or damaged</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="484"/>
        <source>磁盘空间不足</source>
        <translation>disk full</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="487"/>
        <source>无法打开文件</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="495"/>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="524"/>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="553"/>
        <source>是符号链接，不予打开</source>
        <translation>a symbolic link, not opened</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="555"/>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="561"/>
        <source>无法读取（%1）</source>
        <translation>cannot be read (%1)</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="564"/>
        <source>文件不是数据库或已损坏（file is not a database）</source>
        <translation>not a database or damaged (file is not a database)</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="589"/>
        <source>由更新版本的程序写入（版本%1）</source>
        <translation>was written by a newer program (version %1)</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="606"/>
        <source>缺少SQLite数据库驱动</source>
        <translation>SQLite database driver missing</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="627"/>
        <source>无法使用预写日志（journal_mode %1）</source>
        <translation>write-ahead log unavailable (journal_mode %1)</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="858"/>
        <location filename="../../src/history/historystore.cpp" line="1160"/>
        <location filename="../../src/history/historystore.cpp" line="1254"/>
        <source>数据库未打开</source>
        <translation>database not open</translation>
    </message>
    <message>
        <location filename="../../src/history/historystore.cpp" line="1841"/>
        <source>查询失败</source>
        <translation>query failed</translation>
    </message>
</context>
<context>
    <name>kx::TemperatureMapModel</name>
    <message>
        <location filename="../../src/history/mapmodel.cpp" line="85"/>
        <source>通道%1 %2#
无读数</source>
        <translation>Channel %1 %2#
No reading</translation>
    </message>
    <message>
        <location filename="../../src/history/mapmodel.cpp" line="99"/>
        <source>通道%1 %2#
</source>
        <translation>Channel %1 %2#
</translation>
    </message>
    <message>
        <location filename="../../src/history/mapmodel.cpp" line="100"/>
        <source>温度：%1 ℃
</source>
        <translation>Temperature: %1 °C
</translation>
    </message>
    <message>
        <location filename="../../src/history/mapmodel.cpp" line="101"/>
        <source>状态：%1
</source>
        <translation>State: %1
</translation>
    </message>
    <message>
        <location filename="../../src/history/mapmodel.cpp" line="102"/>
        <source>时间：%1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <location filename="../../src/history/mapmodel.cpp" line="105"/>
        <source>
可疑：%1</source>
        <translation>
Suspect: %1</translation>
    </message>
    <message>
        <location filename="../../src/history/mapmodel.cpp" line="126"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
</context>
<context>
    <name>kx::TemperatureMapView</name>
    <message>
        <location filename="../../src/history/historypage.cpp" line="386"/>
        <source>无读数</source>
        <translation>No readings</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="461"/>
        <source>未接</source>
        <comment>map legend, about 35 pixels wide</comment>
        <translation>None</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="462"/>
        <source>未识</source>
        <comment>map legend, about 35 pixels wide</comment>
        <translation>Unkn.</translation>
    </message>
</context>
<context>
    <name>kx::TrendView</name>
    <message>
        <location filename="../../src/history/historypage.cpp" line="33"/>
        <source>选择模块、通道和位置，然后点击“查询”</source>
        <translation>Choose a module, channels and positions, then click &quot;Query&quot;</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="40"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="42"/>
        <source>温度（℃）</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <location filename="../../src/history/historypage.cpp" line="53"/>
        <source>读数</source>
        <translation>Reading</translation>
    </message>
</context>
</TS>
