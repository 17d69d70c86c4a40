#include "commissioning/checkresult.h"

#include "protocol/serialframes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <utility>

namespace kx {

namespace {

// The texts of this file, for the table, the details and the report, translate under one name.
struct CheckResult {
    Q_DECLARE_TR_FUNCTIONS(kx::CheckResult)
};

// What stands between the items of a list in running text: "03、17", "通道2、3".
QString listSeparator()
{
    return CheckResult::tr("、", "between the items of a list");
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A position with its place from the names file beside it: "05（第5层）", else "05".
QString placed(int position, const QMap<int, QString> &places)
{
    const QString place = places.value(position);
    return place.isEmpty() ? two(position) : CheckResult::tr("%1（%2）").arg(two(position), place);
}

// "校验码错误2个：03、17"; with no positions "不同0个".
QString counted(const QString &what, const QList<int> &positions, const QMap<int, QString> &places = {})
{
    if (positions.isEmpty())
        return CheckResult::tr("%1%2个").arg(what).arg(0);
    return CheckResult::tr("%1%2个：%3").arg(what).arg(positions.size()).arg(positionList(positions, places));
}

const char *stepName(StepState s)
{
    switch (s) {
    case StepState::NotRun:
        return "notRun";
    case StepState::NoAnswer:
        return "noAnswer";
    case StepState::Answered:
        break;
    }
    return "answered";
}

const char *endName(CheckRun::End end)
{
    switch (end) {
    case CheckRun::End::Completed:
        return "completed";
    case CheckRun::End::Stopped:
        return "stopped";
    case CheckRun::End::ModuleGone:
        return "moduleGone";
    case CheckRun::End::NoAddress:
        return "noAddress";
    case CheckRun::End::NotSent:
        return "notSent";
    }
    return "";
}

QJsonArray jsonList(const QList<int> &list)
{
    QJsonArray a;
    for (int v : list)
        a.append(v);
    return a;
}

QJsonValue jsonNumber(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Celsius as the grid shows it, two decimals; JSON keeps the same value as a number.
double rounded(double celsius)
{
    return std::round(celsius * 100.0) / 100.0;
}

QString degrees(double celsius)
{
    return QString::number(celsius, 'f', 2);
}

} // namespace

QMap<int, QString> cableNames(const QString &text)
{
    QMap<int, QString> names;
    // untranslated: the separators an operator may type between names, in any language
    static const QRegularExpression separators(QStringLiteral("[,，、]"));
    const QStringList parts = text.split(separators);
    if (text.trimmed().isEmpty())
        return names;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString name = parts[i].trimmed();
        if (!name.isEmpty())
            names.insert(int(i) + 1, name);
    }
    return names;
}

QString cableNamesText(const QMap<int, QString> &cables)
{
    if (cables.isEmpty())
        return {};
    QStringList parts(std::max(cables.lastKey(), 0));
    for (auto it = cables.begin(); it != cables.end(); ++it)
        if (it.key() >= 1)
            parts[it.key() - 1] = it.value();
    return parts.join(QStringLiteral(", "));
}

QString positionList(const QList<int> &positions, const QMap<int, QString> &places)
{
    QStringList texts;
    for (int p : positions)
        texts << placed(p, places);
    return texts.join(listSeparator());
}

QString SerialVerdict::text() const
{
    QString t;
    if (check.empty) {
        t = QCoreApplication::translate("kx::CheckResult", "空白");
    } else if (check.valid()) {
        t = QCoreApplication::translate("kx::CheckResult", "有效");
    } else {
        QStringList faults;
        if (!check.familyOk)
            faults << QCoreApplication::translate("kx::CheckResult", "族码错误");
        if (!check.crcOk)
            faults << QCoreApplication::translate("kx::CheckResult", "校验码错误");
        t = faults.join(listSeparator());
    }
    if (duplicate())
        t += QCoreApplication::translate("kx::CheckResult", "，重复（%1）").arg(sameAs.join(listSeparator()));
    return t;
}

QList<ChannelSummary> summarise(const CheckRun &run)
{
    // Where every serial number stands in the module: a sensor is listed once, on one channel.
    std::map<SerialBytes, QList<std::pair<int, int>>> places;
    for (const ChannelCheck &ch : run.channels) {
        for (qsizetype i = 0; i < ch.serials.size(); ++i) {
            const SerialEntry &e = ch.serials[i];
            if (e && !checkSerial(*e).empty)
                places[*e].append({ch.channel, int(i) + 1});
        }
    }
    // sameAs keeps the numbers (the JSON's form); the problems' texts put the places beside them.
    auto place = [&run](int channel, int position, int ownChannel, bool withPlace = false) {
        const QString p = withPlace ? placed(position, run.places.value(channel)) : two(position);
        return channel == ownChannel ? p : CheckResult::tr("通道%1 %2").arg(channel).arg(p);
    };

    QList<ChannelSummary> rows;
    for (const ChannelCheck &ch : run.channels) {
        ChannelSummary s;
        s.channel = ch.channel;
        s.places = run.places.value(ch.channel);
        s.expected = run.sensorsPerChannel;
        s.check = ch;
        std::map<int, QStringList> groups; // by the group's first position on this channel
        for (qsizetype i = 0; i < ch.serials.size(); ++i) {
            const int p = int(i) + 1;
            const SerialEntry &e = ch.serials[i];
            SerialVerdict v;
            if (e)
                v.check = checkSerial(*e);
            if (v.check.empty) {
                s.empty << p;
            } else if (v.check.valid()) {
                s.valid << p;
            } else {
                s.invalid << p;
                if (!v.check.crcOk)
                    s.badCrc << p;
                if (!v.check.familyOk)
                    s.badFamily << p;
            }
            if (e && !v.check.empty) {
                const auto &at = places[*e];
                for (const auto &[c, q] : at) {
                    if (c != ch.channel || q != p)
                        v.sameAs << place(c, q, ch.channel);
                }
                if (at.size() > 1) {
                    s.duplicate << p;
                    // The group is named once, at its first position on this channel.
                    const auto first = std::find_if(at.begin(), at.end(),
                                                    [&](const auto &pc) { return pc.first == ch.channel; });
                    if (first->second == p) {
                        // This channel's positions first, then the other channels'.
                        QStringList own;
                        QStringList others;
                        for (const auto &[c, q] : at)
                            (c == ch.channel ? own : others) << place(c, q, ch.channel, true);
                        groups[p] = own + others;
                    }
                }
            }
            s.verdicts << v;
        }
        for (const auto &[p, members] : groups)
            s.duplicateGroups << members.join(u'=');

        const CheckSettings &cs = run.settings;
        for (const Reading &r : ch.readings) {
            if (r.state == Reading::State::Temperature &&
                (r.celsius() < cs.plausibleLow || r.celsius() > cs.plausibleHigh))
                s.outOfRange << r.position;
            if (r.state == Reading::State::NotConnected) {
                s.notConnected << r.position;
            } else if (r.state == Reading::State::NotRecognised) {
                s.notRecognised << r.position;
            } else if (ch.suspicious.contains(r.position)) {
                s.suspect << r.position;
            } else {
                const double c = r.celsius();
                s.minimum = s.minimum ? std::min(*s.minimum, c) : c;
                s.maximum = s.maximum ? std::max(*s.maximum, c) : c;
            }
        }

        QStringList &pr = s.problems;
        switch (ch.search) {
        case StepState::NotRun:
            pr << CheckResult::tr("未搜索传感器");
            break;
        case StepState::NoAnswer:
            pr << CheckResult::tr("搜索无应答");
            break;
        case StepState::Answered:
            if (ch.found.value_or(-1) != s.expected)
                pr << CheckResult::tr("搜索发现%1个传感器，应有%2个")
                          .arg(ch.found.value_or(0))
                          .arg(s.expected);
            break;
        }
        switch (ch.readBack) {
        case StepState::NotRun:
            pr << CheckResult::tr("未读序列号");
            break;
        case StepState::NoAnswer:
            pr << CheckResult::tr("读序列号无应答");
            break;
        case StepState::Answered:
            if (ch.serials.size() < s.expected)
                pr << CheckResult::tr("读回%1个序列号，应有%2个").arg(ch.serials.size()).arg(s.expected);
            break;
        }
        if (!s.badCrc.isEmpty())
            pr << counted(CheckResult::tr("校验码错误"), s.badCrc, s.places);
        if (!s.badFamily.isEmpty())
            pr << counted(CheckResult::tr("族码错误"), s.badFamily, s.places);
        if (!s.empty.isEmpty())
            pr << counted(CheckResult::tr("空白"), s.empty, s.places);
        if (!s.duplicateGroups.isEmpty())
            pr << CheckResult::tr("重复%1组：%2")
                      .arg(s.duplicateGroups.size())
                      .arg(s.duplicateGroups.join(listSeparator()));
        switch (ch.read) {
        case StepState::NotRun:
            pr << CheckResult::tr("未读温度");
            break;
        case StepState::NoAnswer:
            pr << CheckResult::tr("读温度无应答");
            break;
        case StepState::Answered:
            if (ch.readings.size() < s.expected)
                pr << CheckResult::tr("读数%1个，应有%2个").arg(ch.readings.size()).arg(s.expected);
            break;
        }
        if (!s.notConnected.isEmpty())
            pr << counted(CheckResult::tr("未接"), s.notConnected, s.places);
        if (!s.notRecognised.isEmpty())
            pr << counted(CheckResult::tr("未识"), s.notRecognised, s.places);
        if (!s.suspect.isEmpty())
            pr << counted(CheckResult::tr("可疑读数"), s.suspect, s.places);
        if (!s.outOfRange.isEmpty())
            pr << counted(CheckResult::tr("超出%1～%2 ℃的读数")
                              .arg(degrees(cs.plausibleLow), degrees(cs.plausibleHigh)),
                          s.outOfRange, s.places);
        rows << s;
    }
    return rows;
}

QStringList acceptanceRules(const CheckRun &run)
{
    return {CheckResult::tr("搜索有应答，发现的传感器数等于应有数"),
            CheckResult::tr(
                "读回的序列号数等于应有数，每个序列号有效（族码28、校验码正确）、不空白、在模块内不重复"),
            CheckResult::tr("每个位置都有读数，没有“未接”“未识”"),
            CheckResult::tr("没有可疑读数（上电值85.00、10分钟内跳变超过%1 ℃）").arg(run.suspectJump),
            CheckResult::tr("读数在%1 ℃至%2 ℃之间")
                .arg(degrees(run.settings.plausibleLow), degrees(run.settings.plausibleHigh))};
}

QString verdictText(bool passed)
{
    return passed ? CheckResult::tr("合格") : CheckResult::tr("不合格");
}

ModuleVerdict moduleVerdict(const CheckRun &run, const QList<ChannelSummary> &rows)
{
    ModuleVerdict v;
    if (run.end != CheckRun::End::Completed)
        v.reasons << CheckResult::tr("检查%1").arg(endText(run.end));
    if (rows.isEmpty())
        v.reasons << CheckResult::tr("没有配置通道");
    QList<int> failed;
    for (const ChannelSummary &s : rows)
        if (!s.passed())
            failed << s.channel;
    if (!failed.isEmpty()) {
        QStringList numbers;
        for (int c : failed)
            numbers << QString::number(c);
        v.reasons << CheckResult::tr("通道%1不合格").arg(numbers.join(listSeparator()));
    }
    v.passed = v.reasons.isEmpty();
    return v;
}

QStringList summaryHeaders()
{
    return {CheckResult::tr("通道"),
            CheckResult::tr("应有"),
            CheckResult::tr("搜索发现"),
            CheckResult::tr("读回序列号"),
            CheckResult::tr("有效"),
            CheckResult::tr("无效"),
            CheckResult::tr("空白"),
            CheckResult::tr("重复"),
            CheckResult::tr("读数"),
            CheckResult::tr("未接"),
            CheckResult::tr("未识", "column header"),
            CheckResult::tr("可疑"),
            CheckResult::tr("最低温度"),
            CheckResult::tr("最高温度"),
            CheckResult::tr("结论")};
}

QStringList summaryCells(const ChannelSummary &s)
{
    const ChannelCheck &ch = s.check;
    // A step that did not answer leaves its columns saying so rather than showing 0.
    // A step that took more than one frame says how many: "10（第2次）", "无应答（3次）".
    auto step = [](StepState state, const QString &answered, int tries) {
        switch (state) {
        case StepState::NotRun:
            return CheckResult::tr("未检查");
        case StepState::NoAnswer:
            return tries > 1 ? CheckResult::tr("无应答（%1次）").arg(tries) : CheckResult::tr("无应答");
        case StepState::Answered:
            break;
        }
        return tries > 1 ? CheckResult::tr("%1（第%2次）").arg(answered).arg(tries) : answered;
    };
    auto count = [](const QList<int> &list) { return QString::number(list.size()); };
    const bool serials = ch.readBack == StepState::Answered;
    const bool readings = ch.read == StepState::Answered;
    auto temperature = [](const std::optional<double> &c) {
        return c ? QString::number(*c, 'f', 2) : QStringLiteral("—");
    };
    const QString none = QStringLiteral("—");
    return {QString::number(s.channel),
            QString::number(s.expected),
            step(ch.search, QString::number(ch.found.value_or(0)), ch.searchTries),
            step(ch.readBack, QString::number(ch.serials.size()), ch.readBackTries),
            serials ? count(s.valid) : none,
            serials ? count(s.invalid) : none,
            serials ? count(s.empty) : none,
            serials ? count(s.duplicate) : none,
            step(ch.read, QString::number(ch.readings.size()), ch.readTries),
            readings ? count(s.notConnected) : none,
            readings ? count(s.notRecognised) : none,
            readings ? count(s.suspect) : none,
            temperature(s.minimum),
            temperature(s.maximum),
            verdictText(s.passed())};
}

QString ChannelSummary::detail(const QString &cable) const
{
    QStringList lines;
    const QString number = cable.isEmpty() ? QString::number(channel) : QString::number(channel) + u' ' + cable;
    if (problems.isEmpty())
        lines << QCoreApplication::translate("kx::CheckResult", "通道%1：无问题").arg(number);
    else
        lines << QCoreApplication::translate("kx::CheckResult", "通道%1：").arg(number) << problems;
    for (int p : suspect)
        lines << QCoreApplication::translate("kx::CheckResult", "位置%1 %2")
                     .arg(placed(p, places), check.suspicious.value(p));
    return lines.join(u'\n');
}

QString endText(CheckRun::End end)
{
    switch (end) {
    case CheckRun::End::Completed:
        return CheckResult::tr("完成");
    case CheckRun::End::Stopped:
        return CheckResult::tr("已停止");
    case CheckRun::End::ModuleGone:
        return CheckResult::tr("设备已断开");
    case CheckRun::End::NoAddress:
        return CheckResult::tr("读取地址无应答");
    case CheckRun::End::NotSent:
        return CheckResult::tr("命令未能发送");
    }
    return {};
}

QString comparisonText(const FileComparison &c, const QMap<int, QString> &places)
{
    const SerialListComparison &r = c.result;
    return QStringList{CheckResult::tr("与文件比较：%1，通道%2").arg(c.file).arg(c.channel),
                       CheckResult::tr("相同%1个").arg(r.same.size()),
                       counted(CheckResult::tr("不同"), r.different, places),
                       counted(CheckResult::tr("文件中缺少"), r.missingInFile, places),
                       counted(CheckResult::tr("模块中缺少"), r.missingInModule, places)}
        .join(u'\n');
}

QString reportTime(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QByteArray reportJson(const CheckRun &run)
{
    QJsonObject module{{QStringLiteral("ip"), run.ip()}, {QStringLiteral("endpoint"), run.endpoint}};
    module[QStringLiteral("address")] = run.address ? QJsonValue(*run.address) : QJsonValue(QJsonValue::Null);

    QJsonArray channels;
    const QList<ChannelSummary> rows = summarise(run);
    for (const ChannelSummary &s : rows) {
        const ChannelCheck &ch = s.check;
        QJsonArray serials;
        for (qsizetype i = 0; i < ch.serials.size(); ++i) {
            const SerialVerdict &v = s.verdicts[i];
            QStringList faults;
            if (!v.check.empty && !v.check.familyOk)
                faults << QStringLiteral("family");
            if (!v.check.empty && !v.check.crcOk)
                faults << QStringLiteral("crc");
            const SerialEntry &e = ch.serials[i];
            serials.append(QJsonObject{
                {QStringLiteral("position"), int(i) + 1},
                {QStringLiteral("serial"),
                 e ? serialText(QByteArray(reinterpret_cast<const char *>(e->data()), kSerialBytes), 0)
                   : QString()},
                {QStringLiteral("verdict"), v.check.empty     ? QStringLiteral("empty")
                                            : v.check.valid() ? QStringLiteral("valid")
                                                              : QStringLiteral("invalid")},
                {QStringLiteral("faults"), QJsonArray::fromStringList(faults)},
                {QStringLiteral("sameAs"), QJsonArray::fromStringList(v.sameAs)},
            });
        }
        QJsonArray readings;
        for (const Reading &r : ch.readings) {
            QJsonObject o{{QStringLiteral("position"), r.position}};
            switch (r.state) {
            case Reading::State::Temperature:
                o[QStringLiteral("state")] = QStringLiteral("temperature");
                o[QStringLiteral("celsius")] = rounded(r.celsius());
                break;
            case Reading::State::NotConnected:
                o[QStringLiteral("state")] = QStringLiteral("notConnected");
                break;
            case Reading::State::NotRecognised:
                o[QStringLiteral("state")] = QStringLiteral("notRecognised");
                break;
            }
            if (ch.suspicious.contains(r.position))
                o[QStringLiteral("suspect")] = ch.suspicious.value(r.position);
            readings.append(o);
        }
        QJsonObject places;
        const QMap<int, QString> channelPlaces = run.places.value(s.channel);
        for (auto it = channelPlaces.begin(); it != channelPlaces.end(); ++it)
            places[QString::number(it.key())] = it.value();
        QJsonObject c{
            {QStringLiteral("channel"), s.channel},
            {QStringLiteral("expected"), s.expected},
            {QStringLiteral("search"), QString::fromLatin1(stepName(ch.search))},
            {QStringLiteral("found"), ch.found ? QJsonValue(*ch.found) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("readBack"), QString::fromLatin1(stepName(ch.readBack))},
            {QStringLiteral("serialsReadBack"), int(ch.serials.size())},
            {QStringLiteral("valid"), jsonList(s.valid)},
            {QStringLiteral("invalid"), jsonList(s.invalid)},
            {QStringLiteral("empty"), jsonList(s.empty)},
            {QStringLiteral("duplicate"), jsonList(s.duplicate)},
            {QStringLiteral("read"), QString::fromLatin1(stepName(ch.read))},
            {QStringLiteral("readingsReceived"), int(ch.readings.size())},
            {QStringLiteral("notConnected"), jsonList(s.notConnected)},
            {QStringLiteral("notRecognised"), jsonList(s.notRecognised)},
            {QStringLiteral("suspect"), jsonList(s.suspect)},
            {QStringLiteral("minimum"),
             jsonNumber(s.minimum ? std::optional(rounded(*s.minimum)) : std::nullopt)},
            {QStringLiteral("maximum"),
             jsonNumber(s.maximum ? std::optional(rounded(*s.maximum)) : std::nullopt)},
            {QStringLiteral("outOfRange"), jsonList(s.outOfRange)},
            {QStringLiteral("tries"), QJsonObject{{QStringLiteral("search"), ch.searchTries},
                                                  {QStringLiteral("readBack"), ch.readBackTries},
                                                  {QStringLiteral("read"), ch.readTries}}},
            {QStringLiteral("verdict"), s.passed() ? QStringLiteral("pass") : QStringLiteral("fail")},
            {QStringLiteral("cable"), run.signOff.cables.value(s.channel)},
            {QStringLiteral("places"), places},
            {QStringLiteral("problem"), s.problem()},
            {QStringLiteral("problems"), QJsonArray::fromStringList(s.problems)},
            {QStringLiteral("serials"), serials},
            {QStringLiteral("readings"), readings},
        };
        channels.append(c);
    }

    const ModuleVerdict verdict = moduleVerdict(run, rows);
    QJsonObject cables;
    for (auto it = run.signOff.cables.begin(); it != run.signOff.cables.end(); ++it)
        cables[QString::number(it.key())] = it.value();
    const QJsonObject signOff{{QStringLiteral("site"), run.signOff.site},
                              {QStringLiteral("bin"), run.signOff.bin},
                              {QStringLiteral("cables"), cables},
                              {QStringLiteral("operator"), run.operatorName},
                              {QStringLiteral("witness"), run.signOff.witness},
                              {QStringLiteral("remarks"), run.signOff.remarks}};
    QJsonObject root{
        {QStringLiteral("tool"), QJsonObject{{QStringLiteral("name"), QStringLiteral("kx90n")},
                                             {QStringLiteral("version"), run.toolVersion}}},
        {QStringLiteral("module"), module},
        {QStringLiteral("operator"), run.operatorName},
        {QStringLiteral("started"), reportTime(run.startedMs)},
        {QStringLiteral("ended"), reportTime(run.endedMs)},
        {QStringLiteral("verdict"), verdict.passed ? QStringLiteral("pass") : QStringLiteral("fail")},
        {QStringLiteral("verdictReasons"), QJsonArray::fromStringList(verdict.reasons)},
        {QStringLiteral("rules"), QJsonArray::fromStringList(acceptanceRules(run))},
        {QStringLiteral("result"), QString::fromLatin1(endName(run.end))},
        {QStringLiteral("addressTries"), run.addressTries},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("channelCount"), run.channelCount},
                     {QStringLiteral("sensorsPerChannel"), run.sensorsPerChannel},
                     {QStringLiteral("suspectJump"), run.suspectJump},
                     {QStringLiteral("retries"), run.settings.retries},
                     {QStringLiteral("plausibleLow"), run.settings.plausibleLow},
                     {QStringLiteral("plausibleHigh"), run.settings.plausibleHigh}}},
        {QStringLiteral("signOff"), signOff},
        {QStringLiteral("channels"), channels},
    };
    if (run.comparison) {
        const SerialListComparison &r = run.comparison->result;
        root[QStringLiteral("comparison")] = QJsonObject{
            {QStringLiteral("file"), run.comparison->file},
            {QStringLiteral("channel"), run.comparison->channel},
            {QStringLiteral("same"), jsonList(r.same)},
            {QStringLiteral("different"), jsonList(r.different)},
            {QStringLiteral("missingInFile"), jsonList(r.missingInFile)},
            {QStringLiteral("missingInModule"), jsonList(r.missingInModule)},
        };
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace kx
