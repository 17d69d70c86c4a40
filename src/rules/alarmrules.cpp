/*
 * Reads alarm rules into layers of overrides and folds those layers into one set of limits when
 * asked. parse() takes the entries of parseIniLines(), finds the Overrides that each section
 * stands for, checks the value and marks what it accepted in the given bits. moduleLimits() starts
 * from the built-in AlarmLimits and applies the default section, then the module's sections;
 * limitsFor() goes on from there with the channel's. Whatever is applied last wins, so the order
 * of the applyTo() calls is the precedence of the sections.
 */
#include "rules/alarmrules.h"

#include "protocol/settingsformat.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Flags for Overrides::given, which ORs them together, so each needs a bit of its own. The bit is
// what tells a key set to "off" from a key that was not given: both can leave an optional empty or
// unchanged, but only the first may override a wider section.
enum Bit : unsigned {
    kHigh = 1,
    kHighHigh = 2,
    kRise = 4,
    kDeadband = 8,
    kDelay = 16,
    kSensorLost = 32,
    kUnrecognised = 64,
    kCommLoss = 128,
};

bool isOff(const QString &v)
{
    return v.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0;
}

std::optional<double> number(const QString &v)
{
    // "30,5" is no number here: a decimal comma would silently read as something else.
    static const QLocale c = [] {
        // The C locale reads a point as the decimal sign whatever the system's language. With
        // group separators rejected, "1,000" fails instead of becoming 1000.
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    const double d = c.toDouble(v, &ok);
    // "inf" and "nan" may convert without an error, yet neither can serve as a limit.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<bool> onOff(const QString &v)
{
    for (const char *on : {"on", "yes", "true", "1"}) {
        if (v.compare(QLatin1String(on), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char *off : {"off", "no", "false", "0"}) {
        if (v.compare(QLatin1String(off), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Neither list matched. The caller reports the line and leaves the setting as it was.
    return std::nullopt;
}

} // namespace

QString alarmKindText(AlarmKind kind)
{
    // There is no default case, so a compiler can warn when an AlarmKind is added without a text.
    // The return below the switch is reached only by a value outside the enum.
    switch (kind) {
    case AlarmKind::High:
        return AlarmRules::tr("高温");
    case AlarmKind::HighHigh:
        return AlarmRules::tr("超高温");
    case AlarmKind::Rise24h:
        return AlarmRules::tr("温升过快");
    case AlarmKind::SensorLost:
        return AlarmRules::tr("传感器丢失");
    case AlarmKind::Unrecognised:
        return AlarmRules::tr("未识别");
    case AlarmKind::CommLoss:
        return AlarmRules::tr("通信中断");
    }
    return {};
}

QLatin1String alarmKindKey(AlarmKind kind)
{
    // These keys go into the published JSON as they stand, so unlike alarmKindText() they are not
    // translated.
    switch (kind) {
    case AlarmKind::High:
        return QLatin1String("high");
    case AlarmKind::HighHigh:
        return QLatin1String("highHigh");
    case AlarmKind::Rise24h:
        return QLatin1String("rise24h");
    case AlarmKind::SensorLost:
        return QLatin1String("sensorLost");
    case AlarmKind::Unrecognised:
        return QLatin1String("unrecognised");
    case AlarmKind::CommLoss:
        return QLatin1String("commLoss");
    }
    return {};
}

void AlarmRules::Overrides::applyTo(AlarmLimits &l) const
{
    // Only marked fields are copied, because values holds the built-in number for every key its
    // section left out. With high=30 in [default] and only deadband=1 in a module section, that
    // module's values.high is still 35; its kHigh bit is clear, so l.high stays 30.
    if (given & kHigh)
        l.high = values.high;
    if (given & kHighHigh)
        l.highHigh = values.highHigh;
    if (given & kRise)
        l.rise24h = values.rise24h;
    if (given & kDeadband)
        l.deadband = values.deadband;
    if (given & kDelay)
        l.delayReadings = values.delayReadings;
    if (given & kSensorLost)
        l.sensorLost = values.sensorLost;
    if (given & kUnrecognised)
        l.unrecognised = values.unrecognised;
    if (given & kCommLoss)
        l.commLossMinutes = values.commLossMinutes;
}

// Text that reads as a module id is written again through key(), the form moduleLimits() and
// limitsFor() look up. Anything else is taken as a name and has to match exactly, letter case
// included.
QString AlarmRules::moduleSectionKey(const QString &name)
{
    // "192.168.1.20-1" however it is written in the file, "3号仓" as it is.
    if (const auto m = ModuleId::fromKey(name))
        return m->key();
    return name;
}

AlarmRules AlarmRules::parse(const QString &text, QList<FileProblem> *problems)
{
    AlarmRules rules;
    QList<FileProblem> found;
    const QList<IniEntry> entries = parseIniLines(text, &found);
    // This has to be tried before moduleSection, which would also match "module 3号仓 channel 2" and
    // take "3号仓 channel 2" for the name. The first group is greedy and may hold blanks, so "module
    // A channel B channel 2" gives the name "A channel B" and the channel 2.
    static const QRegularExpression channelSection(QStringLiteral("^module\\s+(.*\\S)\\s+channel\\s+(\\S+)$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression moduleSection(QStringLiteral("^module\\s+(.*\\S)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // Keyed by the header's line, so a section that cannot be read is reported once and not again
    // for each entry under it.
    QHash<int, bool> badSections;
    // Maps the header's line and the key to the line that last gave the key.
    QHash<QString, int> seen;
    for (const IniEntry &e : entries) {
        auto problem = [&](const QString &why) { found.append({e.line, why}); };
        if (e.sectionLine == 0) {
            problem(tr("在任何节之前（应在[default]、[module 名称]或[module 名称 channel N]之下）"));
            continue;
        }
        // Found anew for each entry: the pointer may lead into a QHash, and a later insertion can
        // move what it points to. It stays null when the section cannot be read, and the entry is
        // then skipped.
        Overrides *target = nullptr;
        bool channel = false;
        if (e.section.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
            target = &rules.m_default;
        } else if (const auto c = channelSection.match(e.section); c.hasMatch()) {
            const auto n = strictNumber(c.captured(2), 1, 255);
            if (n) {
                target = &rules.m_channels[{moduleSectionKey(c.captured(1)), *n}];
                channel = true;
            } else if (!badSections.contains(e.sectionLine)) {
                badSections.insert(e.sectionLine, true);
                found.append({e.sectionLine, tr("通道号须为1到255的整数：[%1]，本节未读").arg(e.section)});
            }
        } else if (const auto m = moduleSection.match(e.section); m.hasMatch()) {
            // Sections that lead to the same key share one Overrides, so a later one adds to it or
            // replaces single values.
            target = &rules.m_modules[moduleSectionKey(m.captured(1))];
        } else if (!badSections.contains(e.sectionLine)) {
            badSections.insert(e.sectionLine, true);
            const QString why =
                tr("未知的节“[%1]”（可用：[default]、[module 名称]、[module 名称 channel N]），本节未读");
            found.append({e.sectionLine, why.arg(e.section)});
        }
        if (!target)
            continue;

        const QString &k = e.key;
        const QString &v = e.value;
        AlarmLimits &to = target->values;
        // Stays 0 until a value is accepted. A rejected line therefore changes neither the values
        // nor the given bits, and the next wider section still applies.
        unsigned bit = 0;
        auto temperature = [&](std::optional<double> &field, unsigned b) {
            if (isOff(v)) {
                // "off" empties the limit and still sets the bit, so it can switch off a limit
                // that a wider section gives.
                field.reset();
                bit = b;
            } else if (const auto d = number(v); d && *d >= -100 && *d <= 1000) {
                field = *d;
                bit = b;
            } else {
                problem(tr("%1须为温度（°C）或off：%2").arg(k, v));
            }
        };
        if (k == QLatin1String("high")) {
            temperature(to.high, kHigh);
        } else if (k == QLatin1String("highHigh")) {
            temperature(to.highHigh, kHighHigh);
        } else if (k == QLatin1String("rise24h")) {
            if (isOff(v)) {
                to.rise24h.reset();
                bit = kRise;
            } else if (const auto d = number(v); d && *d > 0 && *d <= 1000) {
                to.rise24h = *d;
                bit = kRise;
            } else {
                problem(tr("rise24h须为大于0的温升（°C）或off：%1").arg(v));
            }
        } else if (k == QLatin1String("deadband")) {
            // Zero is allowed here, but "off" is not: deadband is a plain number with no empty
            // state.
            if (const auto d = number(v); d && *d >= 0 && *d <= 100) {
                to.deadband = *d;
                bit = kDeadband;
            } else {
                problem(tr("deadband须为0到100的温度差（°C）：%1").arg(v));
            }
        } else if (k == QLatin1String("delayReadings")) {
            if (const auto n = strictNumber(v, 1, 1000)) {
                to.delayReadings = *n;
                bit = kDelay;
            } else {
                problem(tr("delayReadings须为1到1000的整数：%1").arg(v));
            }
        } else if (k == QLatin1String("sensorLost") || k == QLatin1String("unrecognised")) {
            if (const auto b = onOff(v)) {
                const bool lost = k == QLatin1String("sensorLost");
                (lost ? to.sensorLost : to.unrecognised) = *b;
                bit = lost ? kSensorLost : kUnrecognised;
            } else {
                problem(tr("%1须为on或off：%2").arg(k, v));
            }
        } else if (k == QLatin1String("commLossMinutes")) {
            // moduleLimits() does not look at m_channels, so a value given for a channel could not
            // reach the module as a whole.
            if (channel) {
                problem(tr("commLossMinutes对整个模块有效，应写在[default]或[module 名称]节中"));
            } else if (isOff(v) || v == QLatin1String("0")) {
                // A plain "0" means the same as "off"; it has to be caught before strictNumber(),
                // which starts at 1 here.
                to.commLossMinutes.reset();
                bit = kCommLoss;
            } else if (const auto n = strictNumber(v, 1, 1000000)) {
                to.commLossMinutes = *n;
                bit = kCommLoss;
            } else {
                problem(tr("commLossMinutes须为正整数（分钟）或off：%1").arg(v));
            }
        } else {
            const QStringList keys{QStringLiteral("high"),          QStringLiteral("highHigh"),
                                   QStringLiteral("rise24h"),       QStringLiteral("deadband"),
                                   QStringLiteral("delayReadings"), QStringLiteral("sensorLost"),
                                   QStringLiteral("unrecognised"),  QStringLiteral("commLossMinutes")};
            problem(
                tr("未知的键“%1”（可用：%2）").arg(k, keys.join(tr("、", "between the items of a list"))));
        }
        if (bit) {
            const QString id = QString::number(e.sectionLine) + u'\n' + k;
            if (const auto before = seen.constFind(id); before != seen.constEnd())
                problem(tr("“%1”在第%2行已给出，取本行").arg(k).arg(*before));
            seen.insert(id, e.line);
            target->given |= bit;
        }
    }
    // The problems of parseIniLines() come first in the list and those found here after them;
    // sorting brings both into the order of the file.
    std::sort(found.begin(), found.end(),
              [](const FileProblem &a, const FileProblem &b) { return a.line < b.line; });
    if (problems)
        *problems = found;
    return rules;
}

std::optional<AlarmRules> AlarmRules::load(const QString &path, QList<FileProblem> *problems, QString *error,
                                           bool followLinks)
{
    // Cleared before reading, because a failed read returns without parse() and would leave the
    // caller with old problems.
    if (problems)
        problems->clear();
    const std::optional<QString> text = readIniFile(path, followLinks, error);
    // A missing file comes back as empty text, not as nullopt; parse() makes rules without
    // overrides from it.
    if (!text)
        return std::nullopt;
    return parse(*text, problems);
}

// The numbers repeat the initialisers of AlarmLimits and have to change together with them.
// Otherwise writing this file would give other limits than having no file at all.
QString AlarmRules::defaultText()
{
    // untranslated: the text of alarms.ini, written once and read back as the operator edits it
    return QStringLiteral("# 报警规则，说明见 docs/alarms.md\n"
                          "[default]\n"
                          "high=35\n"
                          "highHigh=45\n"
                          "rise24h=3\n"
                          "deadband=0.5\n"
                          "delayReadings=2\n"
                          "sensorLost=on\n"
                          "unrecognised=on\n"
                          "commLossMinutes=10\n");
}

AlarmLimits AlarmRules::moduleLimits(const QString &moduleName, const ModuleId &module) const
{
    // Starts with the built-in limits, so a key that no section gives still has a value.
    AlarmLimits l;
    m_default.applyTo(l);
    if (const auto it = m_modules.constFind(module.key()); it != m_modules.constEnd())
        it->applyTo(l);
    // The section by name is applied after the one by id, so it wins where both give a key. An
    // empty name means the module has none, and there is nothing to look up.
    if (!moduleName.isEmpty()) {
        if (const auto it = m_modules.constFind(moduleName); it != m_modules.constEnd())
            it->applyTo(l);
    }
    return l;
}

AlarmLimits AlarmRules::limitsFor(const QString &moduleName, const ModuleId &module, int channel) const
{
    AlarmLimits l = moduleLimits(moduleName, module);
    if (const auto it = m_channels.constFind({module.key(), channel}); it != m_channels.constEnd())
        it->applyTo(l);
    if (!moduleName.isEmpty()) {
        if (const auto it = m_channels.constFind({moduleName, channel}); it != m_channels.constEnd())
            it->applyTo(l);
    }
    return l;
}

} // namespace kx
