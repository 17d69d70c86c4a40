<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kx::ConnectionController</name>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="76"/>
        <source>-&gt;已拒绝：不在允许的网络内</source>
        <translation>-&gt;Refused: not in an allowed network</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="82"/>
        <source>连接数已达上限，暂停接受新连接</source>
        <translation>Too many connections; accepting new ones is paused</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="83"/>
        <source>接受连接失败，稍后重试（%1）</source>
        <translation>Accepting a connection failed, retrying shortly (%1)</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="88"/>
        <source>已恢复接受新连接</source>
        <translation>Accepting new connections again</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="111"/>
        <source>“%1”不是IPv4地址或网络（例如10.0.0.0/8）</source>
        <translation>&quot;%1&quot; is not an IPv4 address or network (such as 10.0.0.0/8)</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="114"/>
        <source>“%1”的前缀长度应为0到32之间的整数</source>
        <translation>the prefix length of &quot;%1&quot; should be a whole number from 0 to 32</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="117"/>
        <source>“%1”的网络地址在前缀长度之外还有不为0的位</source>
        <translation>the network address of &quot;%1&quot; has bits set beyond its prefix length</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="121"/>
        <source>设置文件“%1”中“allow”的值无效：%2；改正之前拒绝所有模块的连接</source>
        <translation>Settings file &quot;%1&quot;: the value of &quot;allow&quot; is invalid: %2; no module may connect until it is mended</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="138"/>
        <source>未找到本机IP地址（回环地址127.0.0.1除外）</source>
        <translation>No local IP address found (other than the loopback 127.0.0.1)</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="176"/>
        <source>本机IP地址无效，请在“本机IP”中选择本机地址!</source>
        <translation>Invalid local IP address. Please choose one in &quot;Local IP&quot;!</translation>
    </message>
    <message>
        <location filename="../../src/session/connectioncontroller.cpp" line="182"/>
        <source>端口被占用，请检测IP及端口!</source>
        <translation>The port is in use. Please check the IP and port!</translation>
    </message>
</context>
<context>
    <name>kx::Indicator</name>
    <message>
        <location filename="../../src/session/indicator.cpp" line="75"/>
        <location filename="../../src/session/indicator.cpp" line="80"/>
        <location filename="../../src/session/indicator.cpp" line="81"/>
        <source>数据采集通讯状态指示</source>
        <translation>Acquisition link status</translation>
    </message>
    <message>
        <location filename="../../src/session/indicator.cpp" line="99"/>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <location filename="../../src/session/indicator.cpp" line="101"/>
        <source>等待应答</source>
        <translation>Waiting for reply</translation>
    </message>
    <message>
        <location filename="../../src/session/indicator.cpp" line="105"/>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
</context>
<context>
    <name>kx::LocalAddresses</name>
    <message>
        <location filename="../../src/net/localaddresses.cpp" line="13"/>
        <source>未找到网络接口</source>
        <translation>No network interface found</translation>
    </message>
</context>
<context>
    <name>kx::LoginCheck</name>
    <message>
        <location filename="../../src/app/logincheck.cpp" line="49"/>
        <source>用户“%1”在用户文件中有%2个条目，每次登录只检查前%3个</source>
        <translation>User &quot;%1&quot; has %2 entries in the user file; each login checks only the first %3</translation>
    </message>
    <message>
        <location filename="../../src/app/logincheck.cpp" line="68"/>
        <source>用户“%1”的第%2条记录的密码散列要求%3 MiB内存、%4遍，超出上限，未检查</source>
        <translation>The password hash of record %2 of user &quot;%1&quot; asks for %3 MiB of memory and %4 passes, beyond the limit; not checked</translation>
    </message>
    <message>
        <location filename="../../src/app/logincheck.cpp" line="83"/>
        <source>用户“%1”的第%2条记录的密码散列预计需要%3秒，超出每次登录%4秒的限额，未检查</source>
        <translation>The password hash of record %2 of user &quot;%1&quot; would take about %3 s, beyond the %4 s allowed per login; not checked</translation>
    </message>
</context>
<context>
    <name>kx::LoginDialog</name>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="32"/>
        <source>系统出错提示</source>
        <translation>System error</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="37"/>
        <source>无法访问系统密钥环，密码未被记住</source>
        <translation>The system keyring cannot be reached; the password was not remembered</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="104"/>
        <location filename="../../src/app/logindialog.cpp" line="105"/>
        <source>登录</source>
        <translation>Login</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="116"/>
        <source>KX80多通道温度采集仪工具软件</source>
        <translation>KX80 Temperature Acquisition Tool</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="130"/>
        <source>用户名(&amp;U):</source>
        <translation>&amp;User name:</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="131"/>
        <location filename="../../src/app/logindialog.cpp" line="140"/>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="132"/>
        <source>密  码(&amp;P):</source>
        <translation>&amp;Password:</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="133"/>
        <location filename="../../src/app/logindialog.cpp" line="141"/>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="145"/>
        <source>记住用户名和密码</source>
        <translation>Remember name and password</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="151"/>
        <source>正在验证…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="156"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="157"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="185"/>
        <source>密码散列失败</source>
        <translation>Password hashing failed</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="191"/>
        <source>用户文件“%1”不存在，且无法创建：%2</source>
        <translation>User file &quot;%1&quot; does not exist and cannot be created: %2</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="198"/>
        <source>文件“%1”不存在，且无法创建：%2</source>
        <translation>File &quot;%1&quot; does not exist and cannot be created: %2</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="237"/>
        <location filename="../../src/app/logindialog.cpp" line="244"/>
        <location filename="../../src/app/logindialog.cpp" line="332"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="269"/>
        <source>文件“%1”中有明文密码，但此文件不会被改写</source>
        <translation>File &quot;%1&quot; holds clear-text passwords, but this file will not be rewritten</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="287"/>
        <source>文件“%1”中有明文密码，无法改写：%2</source>
        <translation>File &quot;%1&quot; holds clear-text passwords and cannot be rewritten: %2</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="312"/>
        <source>用户名不能为空!</source>
        <translation>User name must not be empty!</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="333"/>
        <source>用户文件“%1”要求的检查超出每次登录的限度：
</source>
        <translation>The checks that user file &quot;%1&quot; asks for exceed the limits of one login:
</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="355"/>
        <source>用户名或密码错误!</source>
        <translation>Wrong user name or password!</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="407"/>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <location filename="../../src/app/logindialog.cpp" line="407"/>
        <source> 登录失败，请检查您是否有此权限或与系统管理员联系！</source>
        <translation> Login failed. Check that you have this permission, or contact the system administrator!</translation>
    </message>
</context>
<context>
    <name>kx::LoginFiles</name>
    <message>
        <location filename="../../src/app/loginfiles.cpp" line="20"/>
        <location filename="../../src/app/loginfiles.cpp" line="44"/>
        <source>格式有误</source>
        <translation>is malformed</translation>
    </message>
    <message>
        <location filename="../../src/app/loginfiles.cpp" line="21"/>
        <location filename="../../src/app/loginfiles.cpp" line="45"/>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <location filename="../../src/app/loginfiles.cpp" line="23"/>
        <source>设置文件“%1”%2：%3；初始密码使用默认值</source>
        <translation>Settings file &quot;%1&quot; %2: %3; the initial password takes its default</translation>
    </message>
    <message>
        <location filename="../../src/app/loginfiles.cpp" line="47"/>
        <source>文件“%1”%2：%3</source>
        <translation>File &quot;%1&quot; %2: %3</translation>
    </message>
    <message>
        <location filename="../../src/app/loginfiles.cpp" line="51"/>
        <source>文件“%1”既不是UTF-8也不是GB18030编码的文本，此文件不会被改写</source>
        <translation>File &quot;%1&quot; is neither UTF-8 nor GB18030 text; this file will not be rewritten</translation>
    </message>
    <message>
        <location filename="../../src/app/loginfiles.cpp" line="83"/>
        <source>密码散列失败</source>
        <translation>Password hashing failed</translation>
    </message>
</context>
<context>
    <name>kx::MainWindow</name>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="319"/>
        <source>KX90N网络型多通道温度采集模块</source>
        <translation>KX90N Networked Multi-channel Temperature Acquisition Module</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="372"/>
        <location filename="../../src/app/mainwindow.cpp" line="377"/>
        <source>本机IP</source>
        <translation>Local IP</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="378"/>
        <location filename="../../src/app/mainwindow.cpp" line="379"/>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="380"/>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="381"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="387"/>
        <location filename="../../src/app/mainwindow.cpp" line="390"/>
        <source>客户端</source>
        <translation>Clients</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="403"/>
        <source>命令执行状态</source>
        <translation>Command status</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="404"/>
        <location filename="../../src/app/mainwindow.cpp" line="405"/>
        <source>接收设备</source>
        <translation>From</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="406"/>
        <location filename="../../src/app/mainwindow.cpp" line="408"/>
        <source>十六进制</source>
        <translation>Sent</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="411"/>
        <location filename="../../src/app/mainwindow.cpp" line="413"/>
        <source>发送命令</source>
        <translation>Received</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="414"/>
        <location filename="../../src/app/mainwindow.cpp" line="418"/>
        <source>接收命令</source>
        <translation>Hex</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="429"/>
        <source>数据查询</source>
        <translation>Readings</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="430"/>
        <source>传感器设置</source>
        <translation>Sensor settings</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="431"/>
        <source>仪器设置</source>
        <translation>Module settings</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="435"/>
        <source>历史数据</source>
        <translation>History</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="448"/>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="449"/>
        <source>调试验收</source>
        <translation>Commissioning</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="451"/>
        <source>站点总览</source>
        <translation>Site overview</translation>
    </message>
    <message>
        <location filename="../../src/app/mainwindow.cpp" line="662"/>
        <source>系统提示</source>
        <translation>System message</translation>
    </message>
</context>
<context>
    <name>kx::OutputFile</name>
    <message>
        <location filename="../../src/session/outputfile.cpp" line="34"/>
        <source>文件“%1”已存在，要替换它吗？</source>
        <translation>File &quot;%1&quot; already exists. Replace it?</translation>
    </message>
    <message>
        <location filename="../../src/session/outputfile.cpp" line="39"/>
        <source>“%1”是符号链接，不写入它所指的文件；请另选文件名</source>
        <translation>&quot;%1&quot; is a symbolic link; the file it points to is not written. Please choose another file name</translation>
    </message>
    <message>
        <location filename="../../src/session/outputfile.cpp" line="46"/>
        <source>“%1”不是普通文件，不能写入；请另选文件名</source>
        <translation>&quot;%1&quot; is not a regular file and cannot be written. Please choose another file name</translation>
    </message>
</context>
<context>
    <name>kx::QtDialogs</name>
    <message>
        <location filename="../../src/session/dialogs.cpp" line="23"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/session/dialogs.cpp" line="26"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kx::Session</name>
    <message>
        <location filename="../../src/session/session.cpp" line="210"/>
        <location filename="../../src/session/session.cpp" line="373"/>
        <source> [校验错误]</source>
        <translation> [CRC error]</translation>
    </message>
    <message>
        <location filename="../../src/session/session.cpp" line="256"/>
        <source> [不完整]</source>
        <translation> [incomplete]</translation>
    </message>
    <message>
        <location filename="../../src/session/session.cpp" line="448"/>
        <source>（共%1字节，显示最后%2字节）</source>
        <translation> (%1 bytes in all, the last %2 shown)</translation>
    </message>
    <message>
        <location filename="../../src/session/session.cpp" line="587"/>
        <location filename="../../src/session/session.cpp" line="590"/>
        <location filename="../../src/session/session.cpp" line="671"/>
        <location filename="../../src/session/session.cpp" line="716"/>
        <source>软件提示</source>
        <translation>Software message</translation>
    </message>
    <message>
        <location filename="../../src/session/session.cpp" line="587"/>
        <location filename="../../src/session/session.cpp" line="671"/>
        <source>设备已断开，请检查!</source>
        <translation>Device disconnected. Please check!</translation>
    </message>
    <message>
        <location filename="../../src/session/session.cpp" line="590"/>
        <source>无客户端接入，请检查服务器端是否启动及客户端是否上电！</source>
        <translation>No client connected. Check that the server is started and the client is powered on!</translation>
    </message>
</context>
<context>
    <name>kx::SetupSettings</name>
    <message>
        <location filename="../../src/session/setupsettings.cpp" line="19"/>
        <source>格式有误</source>
        <translation>is malformed</translation>
    </message>
    <message>
        <location filename="../../src/session/setupsettings.cpp" line="20"/>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <location filename="../../src/session/setupsettings.cpp" line="22"/>
        <source>设置文件“%1”%2：%3</source>
        <translation>Settings file &quot;%1&quot; %2: %3</translation>
    </message>
    <message>
        <location filename="../../src/session/setupsettings.cpp" line="52"/>
        <source>设置文件“%1”中“%2”的值“%3”无效，应为%4到%5之间的整数；使用默认值%6</source>
        <translation>Settings file &quot;%1&quot;: the value &quot;%3&quot; of &quot;%2&quot; is invalid, it should be a whole number from %4 to %5; the default %6 is used</translation>
    </message>
    <message>
        <location filename="../../src/session/setupsettings.cpp" line="73"/>
        <source>设置文件“%1”中“%2”的值“%3”无效，应为%4到%5之间的数；使用默认值%6</source>
        <translation>Settings file &quot;%1&quot;: the value &quot;%3&quot; of &quot;%2&quot; is invalid, it should be a number from %4 to %5; the default %6 is used</translation>
    </message>
</context>
<context>
    <name>kx::StartupFiles</name>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="26"/>
        <source>设置文件“%1”不存在，且无法创建：%2；本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; does not exist and cannot be created: %2; defaults are used this time</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="33"/>
        <source>设置文件“%1”格式有误：%2；本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; is malformed: %2; defaults are used this time</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="39"/>
        <source>设置文件“%1”无法读取：%2；本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; cannot be read: %2; defaults are used this time</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="47"/>
        <source>缺少第%1个字段</source>
        <translation>field %1 is missing</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="51"/>
        <source>第%1个字段“%2”不是-32768到32767之间的整数</source>
        <translation>field %1 &quot;%2&quot; is not a whole number from -32768 to 32767</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="60"/>
        <source>设置文件“%1”格式有误：%2；这些字段本次使用默认值</source>
        <translation>Settings file &quot;%1&quot; is malformed: %2; these fields take their defaults this time</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="62"/>
        <source>，</source>
        <comment>between the faults of one file</comment>
        <translation>, </translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="91"/>
        <source>设置文件“ModSet.set”中的通道数%1超出0到10的范围，本次按%2使用</source>
        <translation>The channel count %1 in settings file &quot;ModSet.set&quot; is outside 0 to 10; %2 is used this time</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="99"/>
        <source>设置文件“ModSet.set”中的每个通道支持传感器数%1超出0到160的范围，本次按%2使用</source>
        <translation>The sensors per channel %1 in settings file &quot;ModSet.set&quot; is outside 0 to 160; %2 is used this time</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="120"/>
        <source>用户文件“%1”格式有误：%2</source>
        <translation>User file &quot;%1&quot; is malformed: %2</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="125"/>
        <source>用户文件“%1”无法读取：%2</source>
        <translation>User file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="130"/>
        <source>用户文件“%1”既不是UTF-8也不是GB18030编码的文本，各记录分别解码；此文件不会被改写</source>
        <translation>User file &quot;%1&quot; is neither UTF-8 nor GB18030 text; each record is decoded on its own; this file will not be rewritten</translation>
    </message>
    <message>
        <location filename="../../src/app/startupfiles.cpp" line="142"/>
        <source>用户文件“%1”中有%2条记录，只使用前%3条，其余已忽略</source>
        <translation>User file &quot;%1&quot; has %2 records; only the first %3 are used, the rest are ignored</translation>
    </message>
</context>
</TS>
