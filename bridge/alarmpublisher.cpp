#include "bridge/alarmpublisher.h"

#include "bridge/bridgelog.h"
#include "bridge/mqttpublisher.h"
#include "rules/alarmjson.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace kx {

AlarmPublisher::AlarmPublisher(MqttPublisher &publisher, BridgeLog &log, QObject *parent)
    : QObject(parent), m_publisher(publisher), m_log(log)
{
    m_tickTimer.setInterval(kTickMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &AlarmPublisher::tick);
}

qint64 AlarmPublisher::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

bool AlarmPublisher::start(const QString &rulesPath, const SiteNames &siteNames,
                           const QHash<QString, QString> &moduleNames, QString *error)
{
    QList<FileProblem> problems;
    QString why;
    // The file is the one the bridge's INI names: a link is followed, as for its other files.
    // A missing file would silently mean the built-in limits: it is refused.
    if (!QFileInfo::exists(rulesPath)) {
        if (error)
            *error = QStringLiteral("alarmsFile %1: no such file").arg(rulesPath);
        return false;
    }
    auto rules = AlarmRules::load(rulesPath, &problems, &why, true);
    if (!rules) {
        if (error)
            *error = QStringLiteral("alarmsFile: ") + why;
        return false;
    }
    if (!problems.isEmpty())
        m_log.warning(fileProblemsText(rulesPath, problems));
    // "[module NAME]" sections go by the module's name as its topic shows it: [names] first.
    SiteNames names = siteNames;
    for (auto it = moduleNames.constBegin(); it != moduleNames.constEnd(); ++it) {
        if (const auto id = ModuleId::fromKey(it.key()))
            names.setModuleName(ModuleSelector::of(*id), *it);
    }
    m_rules = *rules;
    m_names = names;
    m_engine.setRules(std::move(*rules));
    m_engine.setNames(std::move(names));
    m_engine.setHistory([this](const ModuleId &m, int channel, qint64 target, qint64 tolerance) {
        return dayBefore(m, channel, target, tolerance);
    });
    m_started = true;
    m_tickTimer.start();
    m_log.info(QStringLiteral("alarms from %1").arg(rulesPath));
    return true;
}

void AlarmPublisher::moduleOnline(const ModuleId &module, const QByteArray &topic)
{
    if (!m_started)
        return;
    const bool first = !m_topics.contains(module);
    m_topics.insert(module, topic);
    m_engine.moduleConnected(module, now());
    // What a bridge run before left retained is replaced by what this one knows.
    if (first)
        publishActive(module);
}

void AlarmPublisher::channelRead(const ModuleId &module, int channel, const QList<Reading> &readings,
                                 const QList<int> &suspectPositions)
{
    if (!m_started)
        return;
    const qint64 t = now();
    handle(m_engine.evaluateReply(module, channel, t, readings, suspectPositions));
    remember(module, channel, t, readings, suspectPositions);
}

void AlarmPublisher::tick()
{
    if (m_started)
        handle(m_engine.tick(now()));
}

void AlarmPublisher::handle(const QList<AlarmEvent> &events)
{
    QSet<ModuleId> changed;
    for (const AlarmEvent &e : events) {
        if (!isPublishedTransition(e))
            continue;
        const auto topic = m_topics.constFind(e.alarm.key.module);
        if (topic == m_topics.constEnd())
            continue;
        m_publisher.publish(*topic + "/alarm", alarmEventJson(e), false);
        changed.insert(e.alarm.key.module);
    }
    for (const ModuleId &m : std::as_const(changed))
        publishActive(m);
}

void AlarmPublisher::publishActive(const ModuleId &module)
{
    const auto topic = m_topics.constFind(module);
    if (topic != m_topics.constEnd())
        m_publisher.publish(*topic + "/alarms", activeAlarmsJson(m_engine.alarms(), module), true);
}

void AlarmPublisher::remember(const ModuleId &module, int channel, qint64 timeMs, const QList<Reading> &readings,
                              const QList<int> &suspect)
{
    const auto found = m_samples.find({module, channel});
    if (found != m_samples.end() && !found->empty() && timeMs - found->back().timeMs < kSampleMs)
        return;
    if (!m_rules.limitsFor(m_names.moduleName(module), module, channel).rise24h) {
        if (found != m_samples.end())
            m_samples.erase(found);
        return;
    }
    std::deque<Sample> &samples = m_samples[{module, channel}];
    while (!samples.empty() && timeMs - samples.front().timeMs > AlarmEngine::kRiseSpanMs + AlarmEngine::kRiseToleranceMs)
        samples.pop_front();
    Sample s;
    s.timeMs = timeMs;
    for (const Reading &r : readings) {
        if (r.position < 1 || r.position > AlarmEngine::kMaxPosition)
            continue;
        if (s.hundredths.size() <= size_t(r.position))
            s.hundredths.resize(size_t(r.position) + 1, kNone);
        if (r.state == Reading::State::Temperature && !suspect.contains(r.position) && r.hundredths > kNone &&
            r.hundredths <= std::numeric_limits<qint16>::max())
            s.hundredths[size_t(r.position)] = qint16(r.hundredths);
    }
    samples.push_back(std::move(s));
}

std::vector<double> AlarmPublisher::dayBefore(const ModuleId &module, int channel, qint64 targetMs,
                                              qint64 toleranceMs) const
{
    std::vector<double> out;
    const auto it = m_samples.constFind({module, channel});
    if (it == m_samples.constEnd())
        return out;
    // The sample nearest the target within the tolerance, per position.
    std::vector<qint64> distance;
    for (const Sample &s : *it) {
        const qint64 d = std::abs(s.timeMs - targetMs);
        if (d > toleranceMs)
            continue;
        if (out.size() < s.hundredths.size()) {
            out.resize(s.hundredths.size(), NAN);
            distance.resize(s.hundredths.size(), std::numeric_limits<qint64>::max());
        }
        for (size_t p = 1; p < s.hundredths.size(); ++p) {
            if (s.hundredths[p] != kNone && d < distance[p]) {
                distance[p] = d;
                out[p] = s.hundredths[p] / 100.0;
            }
        }
    }
    return out;
}

} // namespace kx
