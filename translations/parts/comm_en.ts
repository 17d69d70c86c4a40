<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::CheckResult</name>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="27"/>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="39"/>
        <source>%1%2个</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="40"/>
        <source>%1%2个：%3</source>
        <translation>%1: %2 (%3)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="138"/>
        <location filename="../../src/commissioning/checkresult.cpp" line="270"/>
        <location filename="../../src/commissioning/checkresult.cpp" line="347"/>
        <source>空白</source>
        <translation>Blank</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="140"/>
        <location filename="../../src/commissioning/checkresult.cpp" line="345"/>
        <source>有效</source>
        <translation>Valid</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="144"/>
        <location filename="../../src/commissioning/checkresult.cpp" line="268"/>
        <source>族码错误</source>
        <translation>Bad family code</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="146"/>
        <location filename="../../src/commissioning/checkresult.cpp" line="266"/>
        <source>校验码错误</source>
        <translation>Bad CRC</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="150"/>
        <source>，重复（%1）</source>
        <translation>, duplicate (%1)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="167"/>
        <source>通道%1 %2</source>
        <translation>channel %1 %2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="241"/>
        <source>未搜索传感器</source>
        <translation>Sensors not searched</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="244"/>
        <source>搜索无应答</source>
        <translation>No answer to the search</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="248"/>
        <source>搜索发现%1个传感器，应有%2个</source>
        <translation>Search found %1 sensors, %2 expected</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="255"/>
        <source>未读序列号</source>
        <translation>Serials not read</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="258"/>
        <source>读序列号无应答</source>
        <translation>No answer to Read serials</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="262"/>
        <source>读回%1个序列号，应有%2个</source>
        <translation>%1 serials read back, %2 expected</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="272"/>
        <source>重复%1组：%2</source>
        <translation>Duplicate groups: %1 (%2)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="277"/>
        <source>未读温度</source>
        <translation>Temperatures not read</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="280"/>
        <source>读温度无应答</source>
        <translation>No answer to the temperature read</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="284"/>
        <source>读数%1个，应有%2个</source>
        <translation>%1 readings, %2 expected</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="288"/>
        <location filename="../../src/commissioning/checkresult.cpp" line="350"/>
        <source>未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="290"/>
        <source>未识</source>
        <translation>Unknown sensor</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="292"/>
        <source>可疑读数</source>
        <translation>Suspect readings</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="294"/>
        <source>超出%1～%2 ℃的读数</source>
        <translation>Readings outside %1 to %2 °C</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="304"/>
        <source>搜索有应答，发现的传感器数等于应有数</source>
        <translation>The search is answered and finds the expected number of sensors</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="305"/>
        <source>读回的序列号数等于应有数，每个序列号有效（族码28、校验码正确）、不空白、在模块内不重复</source>
        <translation>The expected number of serials is read back, each of them valid (family code 28, correct CRC), not blank and not duplicated within the module</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="307"/>
        <source>每个位置都有读数，没有“未接”“未识”</source>
        <translation>Every position has a reading, none of them &quot;No sensor&quot; or &quot;Unknown sensor&quot;</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="308"/>
        <source>没有可疑读数（上电值85.00、10分钟内跳变超过%1 ℃）</source>
        <translation>No suspect readings (power-on value 85.00, or a jump of more than %1 °C within 10 minutes)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="309"/>
        <source>读数在%1 ℃至%2 ℃之间</source>
        <translation>Readings lie between %1 °C and %2 °C</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="315"/>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="315"/>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="322"/>
        <source>检查%1</source>
        <translation>Check: %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="324"/>
        <source>没有配置通道</source>
        <translation>No channels configured</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="333"/>
        <source>通道%1不合格</source>
        <translation>Failed channels: %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="341"/>
        <source>通道</source>
        <translation>Ch.</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="342"/>
        <source>应有</source>
        <translation>Exp.</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="343"/>
        <source>搜索发现</source>
        <translation>Found</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="344"/>
        <source>读回序列号</source>
        <translation>Serials</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="346"/>
        <source>无效</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="348"/>
        <source>重复</source>
        <translation>Dup.</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="349"/>
        <source>读数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="351"/>
        <source>未识</source>
        <comment>column header</comment>
        <translation>Unknown</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="352"/>
        <source>可疑</source>
        <translation>Susp.</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="353"/>
        <source>最低温度</source>
        <translation>Min. °C</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="354"/>
        <source>最高温度</source>
        <translation>Max. °C</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="355"/>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="366"/>
        <source>未检查</source>
        <translation>Not checked</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="368"/>
        <source>无应答（%1次）</source>
        <translation>No answer (%1 tries)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="368"/>
        <source>无应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="372"/>
        <source>%1（第%2次）</source>
        <translation>%1 (try %2)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="402"/>
        <source>通道%1：无问题</source>
        <translation>Channel %1: no problems</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="404"/>
        <source>通道%1：</source>
        <translation>Channel %1:</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="406"/>
        <source>位置%1 %2</source>
        <translation>Position %1: %2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="415"/>
        <source>完成</source>
        <translation>Completed</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="417"/>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="419"/>
        <source>设备已断开</source>
        <translation>Module disconnected</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="421"/>
        <source>读取地址无应答</source>
        <translation>No answer to the address read</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="423"/>
        <source>命令未能发送</source>
        <translation>Command not sent</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="431"/>
        <source>与文件比较：%1，通道%2</source>
        <translation>Compared with file: %1, channel %2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="432"/>
        <source>相同%1个</source>
        <translation>Same: %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="433"/>
        <source>不同</source>
        <translation>Different</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="434"/>
        <source>文件中缺少</source>
        <translation>Missing in file</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/checkresult.cpp" line="435"/>
        <source>模块中缺少</source>
        <translation>Missing in module</translation>
    </message>
</context>
<context>
    <name>kx::CommissioningController</name>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="91"/>
        <source>%1：“plausibleLow”应小于“plausibleHigh”，使用%2至%3</source>
        <translation>%1: &quot;plausibleLow&quot; must be less than &quot;plausibleHigh&quot;, using %2 to %3</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="224"/>
        <source>模块 %1</source>
        <translation>Module %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="239"/>
        <source>检查%1</source>
        <translation>Check: %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="242"/>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="458"/>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="474"/>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="520"/>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="522"/>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="557"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="254"/>
        <source>模块未报告它的地址，检查结束</source>
        <translation>The module did not report its address. Check ended.</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="259"/>
        <source>模块 %1，设备地址 %2</source>
        <translation>Module %1, device address %2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="342"/>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="366"/>
        <source>设备已断开，请检查!</source>
        <translation>Module disconnected, please check!</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="359"/>
        <source>请勾选“十六进制”后再开始检查</source>
        <translation>Tick &quot;Hex&quot; before starting the check</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="420"/>
        <source>验收结论：%1</source>
        <translation>Verdict: %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="459"/>
        <source>通道%1没有读回的序列号</source>
        <translation>Channel %1 has no serials read back</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="464"/>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="466"/>
        <source>序列号文件 (*.txt)</source>
        <translation>Serial list files (*.txt)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="468"/>
        <source>所有文件（*）</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="475"/>
        <source>无法读取文件“%1”：%2</source>
        <translation>Cannot read file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="482"/>
        <source>输入的文件数据格式有误！请检查</source>
        <translation>The file&apos;s data format is wrong! Please check</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="509"/>
        <source>导出报告</source>
        <translation>Export report</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="511"/>
        <source>PDF文件</source>
        <translation>PDF files</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="531"/>
        <source>正在导出报告…</source>
        <translation>Exporting report…</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="556"/>
        <source>导出报告失败</source>
        <translation>Report export failed</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="558"/>
        <source>导出报告失败：%1</source>
        <translation>Report export failed: %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningcontroller.cpp" line="562"/>
        <source>报告已导出：%1</source>
        <translation>Report exported: %1</translation>
    </message>
</context>
<context>
    <name>kx::CommissioningPage</name>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="47"/>
        <source>验收签字</source>
        <translation>Sign-off</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="49"/>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="63"/>
        <source>现场</source>
        <translation>Site</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="50"/>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="64"/>
        <source>仓号</source>
        <translation>Bin</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="51"/>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="65"/>
        <source>电缆名称</source>
        <translation>Cable names</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="52"/>
        <source>按通道顺序，用逗号分开，如：东1缆, 东2缆</source>
        <translation>In channel order, separated by commas, e.g. East 1, East 2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="55"/>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="67"/>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="56"/>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="68"/>
        <source>见证人</source>
        <translation>Witness</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="59"/>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="69"/>
        <source>备注</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="83"/>
        <source>开始检查</source>
        <translation>Start check</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="84"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="88"/>
        <source>检查进度</source>
        <translation>Check progress</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="94"/>
        <source>检查步骤</source>
        <translation>Check step</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="98"/>
        <source>检查的模块</source>
        <translation>Module checked</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="99"/>
        <source>与文件比较</source>
        <translation>Compare with file</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="100"/>
        <source>导出报告</source>
        <translation>Export report</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="106"/>
        <source>检查结果</source>
        <translation>Check results</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="114"/>
        <source>在客户端列表中选中模块，然后点击“开始检查”</source>
        <translation>Select a module in the Clients list, then click &quot;Start check&quot;</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="132"/>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="135"/>
        <source>行详情</source>
        <translation>Row details</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/commissioningpage.cpp" line="146"/>
        <source>验收结论</source>
        <translation>Verdict</translation>
    </message>
</context>
<context>
    <name>kx::CommissioningReport</name>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="54"/>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="55"/>
        <source>通道%1 %2</source>
        <translation>Channel %1 %2</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="129"/>
        <source>DejaVu Sans Mono</source>
        <comment>font of the report&apos;s ASCII text</comment>
        <translation>DejaVu Sans</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="162"/>
        <source>调试验收报告</source>
        <translation>Commissioning Acceptance Report</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="168"/>
        <source>验收结论：%1</source>
        <translation>Verdict: %1</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="172"/>
        <source>；</source>
        <comment>between the reasons of the verdict</comment>
        <translation>; </translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="174"/>
        <source>检查完整结束且每个通道合格时模块合格；通道合格须满足：</source>
        <translation>The module passes when the check ran to its end and every channel passes. A channel passes when:</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="183"/>
        <source>%1（读取地址%2次）</source>
        <translation>%1 (address read %2 times)</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="185"/>
        <source>现场</source>
        <translation>Site</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="186"/>
        <source>仓号</source>
        <translation>Bin</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="187"/>
        <source>模块IP</source>
        <translation>Module IP</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="188"/>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="190"/>
        <source>连接</source>
        <translation>Connection</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="191"/>
        <source>开始时间</source>
        <translation>Started</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="192"/>
        <source>结束时间</source>
        <translation>Ended</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="193"/>
        <source>检查过程</source>
        <translation>Check</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="194"/>
        <location filename="../../src/commissioning/report.cpp" line="229"/>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="195"/>
        <source>工具版本</source>
        <translation>Tool version</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="196"/>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="197"/>
        <source>通道数 %1，每通道传感器数 %2，可疑跳变 %3 ℃，无应答重发 %4 次</source>
        <translation>Channels %1, sensors per channel %2, suspect jump %3 °C, resends on no answer %4</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="208"/>
        <source>检查结果</source>
        <translation>Check results</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="224"/>
        <source>验收签字</source>
        <translation>Sign-off</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="227"/>
        <location filename="../../src/commissioning/report.cpp" line="254"/>
        <source>备注</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="230"/>
        <source>见证人</source>
        <translation>Witness</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="233"/>
        <source>签字：</source>
        <translation>Signature:</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="234"/>
        <source>日期：</source>
        <translation>Date:</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="239"/>
        <source>与文件比较</source>
        <translation>Comparison with file</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="245"/>
        <source>%1 序列号与读数</source>
        <translation>%1: serials and readings</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="248"/>
        <source>无数据</source>
        <translation>No data</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="252"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="252"/>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="253"/>
        <source>校验</source>
        <translation>Validity</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="253"/>
        <source>读数</source>
        <translation>Reading</translation>
    </message>
    <message>
        <location filename="../../src/commissioning/report.cpp" line="335"/>
        <source>调试验收报告 %1</source>
        <translation>Commissioning Acceptance Report %1</translation>
    </message>
</context>
</TS>
