/*
 * Judges each reply of temperature sensors against the configured limits and keeps the resulting
 * alarms through raising, acknowledging, shelving and clearing. Replies enter through
 * evaluateReply and silence is noticed by tick; both drive raise and clear, which store the alarm
 * and append an event. Operator actions change stored alarms and return one event. An alarm lives
 * either packed in its channel's sorted vector or whole in m_wide, and load, put and erase hide
 * which. m_count and m_unacknowledged are running totals, so every change of an alarm must go
 * through the steps that adjust them.
 */
#include "rules/alarmengine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>

namespace kx {

namespace {

// Tested by equality before any subtraction, because a time minus this value would overflow.
constexpr qint64 kNever = std::numeric_limits<qint64>::min();
// The bit layout below and conditionsAt need these kinds to be numbered 0 to 4.
constexpr int kSensorKinds = 5; // every kind but CommLoss

unsigned bitOf(AlarmKind k)
{
    return 1u << unsigned(k);
}

} // namespace

// Eight bytes a sensor: the consecutive readings past each kind's limit, ten bits a kind (a delay
// is at most 1000 readings, and a count never reaches its delay), bits 0-49; one bit per kind
// whose condition is active, bits 50-54; a temperature came from it, bit 55.
struct AlarmEngine::Sensor {
    // 5 kinds take 50 + 5 + 1 = 56 bits, so one more kind would still fit and two would not.
    static_assert(kSensorKinds * 10 + kSensorKinds + 1 <= 64);
    quint64 bits = 0;

    int pending(AlarmKind k) const { return int((bits >> (10 * int(k))) & 0x3ff); }
    void setPending(AlarmKind k, int n)
    {
        const int at = 10 * int(k);
        // The old count is masked out before the new one goes in, and the clamp keeps a large
        // count from spilling into the next kind's bits. Kind 2, for example, owns bits 20-29.
        bits = (bits & ~(quint64(0x3ff) << at)) | quint64(std::clamp(n, 0, 0x3ff)) << at;
    }
    // Shifted down so that bit 0 is kind 0, the same numbering bitOf uses.
    unsigned active() const { return unsigned(bits >> 50) & ((1u << kSensorKinds) - 1); }
    void setActive(unsigned bit, bool on)
    {
        bits = on ? bits | quint64(bit) << 50 : bits & ~(quint64(bit) << 50);
    }
    bool everRead() const { return bits >> 55 & 1; }
    void setEverRead() { bits |= quint64(1) << 55; }
};

constexpr qint32 kNoReading = std::numeric_limits<qint32>::min();

// An alarm of a sensor as its channel keeps it, in 24 bytes. What does not fit is kept whole
// instead: an id or a group past 32 bits, a value or limit that is not a whole number of
// hundredths within ±327.67 °C, a change 49 days or more after the raise, a raise 795 days or
// more after the engine's first packed one, a 4,096th text.
struct AlarmEngine::Packed {
    // Reserved as a marker, so real values end at -32767.
    static constexpr qint16 kNone = std::numeric_limits<qint16>::min(); // a value or limit of NaN
    static constexpr int kRaisedBits = 36;
    static constexpr int kNameBits = 12;
    // The raise in milliseconds after the base (bits 0-35), kind (36-38), position (39-46),
    // state (47-49), conditionActive (50), suppressed (51), the module's name in the texts (52-63).
    quint64 head;
    quint32 id;
    quint32 group;
    quint32 changedAfterMs;
    qint16 value; // hundredths
    qint16 limit;

    // The sort key of a channel's alarms: position 2 with kind 1 gives 2 * 8 + 1 = 17. order()
    // reads the same eleven bits straight out of head, so the two must change together.
    static int orderOf(int position, AlarmKind kind) { return position << 3 | int(kind); }
    int order() const { return int((head >> 36) & 0x7ff); } // position, then kind
    int position() const { return int((head >> 39) & 0xff); }
    AlarmKind kind() const { return AlarmKind((head >> 36) & 7); }
    // Leaves the bits of order() alone, so an alarm can be changed where it lies in the sorted
    // vector.
    void setSuppressed(bool on) { head = on ? head | quint64(1) << 51 : head & ~(quint64(1) << 51); }

    static double celsius(qint16 h) { return h == kNone ? NAN : h / 100.0; }
    static bool hundredths(double v, qint16 *out)
    {
        if (std::isnan(v)) {
            *out = kNone;
            return true;
        }
        // Keeps the rounded number within ±32767, so the cast to 16 bits holds and kNone stays
        // free. Infinities are refused here as well.
        if (!(std::abs(v) < 327.675))
            return false;
        // 25.37 becomes 2537 and comes back as the same double, so it packs. 25.375 rounds to
        // 2538, comes back as 25.38 and is refused.
        const auto h = qint16(std::lround(v * 100));
        // Exactly the double the hundredths give back, sign of a zero included.
        if (h == kNone || std::bit_cast<quint64>(celsius(h)) != std::bit_cast<quint64>(v))
            return false;
        *out = h;
        return true;
    }

    // Gives nothing when any field would lose information, and put() then keeps the alarm whole.
    // CommLoss has position 0 and a module rather than a sensor behind it, so it is never packed.
    static std::optional<Packed> of(int position, AlarmKind kind, const Stored &s, qint64 baseMs)
    {
        Packed p{};
        const qint64 raised = s.raisedMs - baseMs;
        if (kind == AlarmKind::CommLoss || position < 1 || position > 255 || s.id > 0xffffffffu ||
            s.group > 0xffffffffu || s.moduleName >= 1u << kNameBits || raised < 0 ||
            raised >= qint64(1) << kRaisedBits || s.changedMs < s.raisedMs ||
            s.changedMs - s.raisedMs > qint64(0xffffffffu) || !hundredths(s.value, &p.value) ||
            !hundredths(s.limit, &p.limit))
            return std::nullopt;
        // The state has three bits, room for the numbers 0 to 7; a larger one would run into
        // conditionActive.
        p.head = quint64(raised) | quint64(kind) << 36 | quint64(position) << 39 | quint64(s.state) << 47 |
                 quint64(s.conditionActive) << 50 | quint64(s.suppressed) << 51 | quint64(s.moduleName) << 52;
        p.id = quint32(s.id);
        p.group = quint32(s.group);
        p.changedAfterMs = quint32(s.changedMs - s.raisedMs);
        return p;
    }
    // The inverse of of(). It needs the same base the alarm was packed with, so the base must not
    // move while packed alarms exist.
    Stored whole(qint64 baseMs) const
    {
        Stored s;
        s.id = id;
        s.value = celsius(value);
        s.limit = celsius(limit);
        s.raisedMs = baseMs + qint64(head & ((quint64(1) << kRaisedBits) - 1));
        s.changedMs = s.raisedMs + qint64(changedAfterMs);
        s.group = group;
        s.moduleName = quint32(head >> 52);
        s.state = AlarmState((head >> 47) & 7);
        s.conditionActive = (head >> 50) & 1;
        s.suppressed = (head >> 51) & 1;
        return s;
    }
};

struct AlarmEngine::Channel {
    static_assert(sizeof(Packed) == 24);
    std::vector<Sensor> sensors;   // by position; 0 unused
    std::vector<Packed> alarms;    // by position, then kind
    std::vector<qint32> dayBefore; // by position, in hundredths (the store's own); kNoReading: none
    qint64 dayBeforeAtMs = kNever; // when it was looked up
    AlarmLimits limits;
    // The m_generation these limits were looked up under; channel() looks them up again when the
    // two differ.
    quint64 generation = 0;
};

struct AlarmEngine::Module {
    ModuleId id;
    QString name;
    AlarmLimits limits;
    quint64 generation = 0;
    qint64 lastReplyMs = 0; // or since it connected; 0: never heard of
    bool commLoss = false;
    // References into a std::map survive later insertions. evaluateReply relies on that: it holds
    // its channel while raise and put reach into the same map.
    std::map<int, Channel> channels;
};

// A value outside the enumeration falls through the switch and gives an empty string.
QString alarmStateText(AlarmState s)
{
    switch (s) {
    case AlarmState::Normal:
        return AlarmEngine::tr("已结束");
    case AlarmState::ActiveUnacknowledged:
        return AlarmEngine::tr("未确认");
    case AlarmState::ActiveAcknowledged:
        return AlarmEngine::tr("已确认");
    case AlarmState::ClearedUnacknowledged:
        return AlarmEngine::tr("已恢复未确认");
    case AlarmState::Shelved:
        return AlarmEngine::tr("已搁置");
    }
    return {};
}

QString alarmEventTypeText(AlarmEvent::Type t)
{
    switch (t) {
    case AlarmEvent::Type::Raised:
        // The second argument only tells translators apart two uses of the same Chinese word; it
        // is not shown.
        return AlarmEngine::tr("报警", "event: an alarm was raised");
    case AlarmEvent::Type::Cleared:
        return AlarmEngine::tr("恢复");
    case AlarmEvent::Type::Acknowledged:
        return AlarmEngine::tr("确认", "event: an alarm was acknowledged");
    case AlarmEvent::Type::Shelved:
        return AlarmEngine::tr("搁置", "event: an alarm was shelved");
    case AlarmEvent::Type::Unshelved:
        return AlarmEngine::tr("取消搁置");
    }
    return {};
}

QString alarmTooltipText(const QList<AlarmKind> &kinds)
{
    // Without kinds there is no text at all, not a prefix with nothing behind it.
    if (kinds.isEmpty())
        return {};
    QStringList texts;
    for (AlarmKind k : kinds)
        texts << alarmKindText(k);
    return AlarmEngine::tr("报警：%1").arg(texts.join(AlarmEngine::tr("、", "between the items of a list")));
}

size_t qHash(const AlarmKey &k, size_t seed)
{
    return qHashMulti(seed, k.module.ipv4, k.module.address, k.channel, k.position, int(k.kind));
}

AlarmEngine::AlarmEngine(AlarmRules rules, SiteNames names, HistoryLookup history)
    : m_rules(std::move(rules))
    , m_names(std::move(names))
    , m_history(std::move(history))
{
}

AlarmEngine::~AlarmEngine() = default;

// Nothing is judged again here. The new generation makes the cached limits stale, and they are
// fetched when a module or channel is next used, so standing alarms follow the new rules from the
// next reply or tick.
void AlarmEngine::setRules(AlarmRules rules)
{
    m_rules = std::move(rules);
    ++m_generation;
}

// Limits are looked up by module name too, so new names make them stale just as new rules do.
void AlarmEngine::setNames(SiteNames names)
{
    m_names = std::move(names);
    ++m_generation;
}

// Forgetting when the day-before values were looked up makes the next reply of each channel ask
// the new source, without waiting for the refresh interval to pass.
void AlarmEngine::setHistory(HistoryLookup history)
{
    m_history = std::move(history);
    for (const auto &m : std::as_const(m_modules)) {
        for (auto &[number, c] : m->channels)
            c.dayBeforeAtMs = kNever;
    }
}

// Each public call that carries a time goes through here. After 1000, a call with 900 returns
// 1000, so event times never decrease.
qint64 AlarmEngine::advance(qint64 timeMs)
{
    // A clock set back must not reorder the journal nor stretch a delay: time stands still
    // until it catches up.
    m_nowMs = std::max(m_nowMs, timeMs);
    return m_nowMs;
}

// Finds the module or creates it, with its name and limits up to date on return.
AlarmEngine::Module &AlarmEngine::module(const ModuleId &id)
{
    auto it = m_modules.find(id);
    if (it == m_modules.end()) {
        it = m_modules.insert(id, std::make_shared<Module>());
        (*it)->id = id;
    }
    refreshLimits(**it);
    return **it;
}

void AlarmEngine::refreshLimits(Module &m)
{
    if (m.generation == m_generation)
        return;
    m.name = m_names.moduleName(m.id);
    m.limits = m_rules.moduleLimits(m.name, m.id);
    m.generation = m_generation;
}

// Finds the channel or creates it. The lookup uses m.name, so the module must have been refreshed
// first, which module() does.
AlarmEngine::Channel &AlarmEngine::channel(Module &m, int number)
{
    Channel &c = m.channels[number];
    if (c.generation != m_generation) {
        c.limits = m_rules.limitsFor(m.name, m.id, number);
        c.generation = m_generation;
    }
    return c;
}

// Builds the full alarm handed to callers: name numbers become texts again, and acknowledgement
// and shelving come from m_handling. An alarm without an entry there keeps the defaults of those
// fields.
Alarm AlarmEngine::alarmOf(const AlarmKey &key, const Stored &s) const
{
    Alarm a;
    a.key = key;
    a.id = s.id;
    a.moduleName = m_texts.text(s.moduleName);
    a.state = s.state;
    a.conditionActive = s.conditionActive;
    a.suppressed = s.suppressed;
    a.value = s.value;
    a.limit = s.limit;
    a.raisedMs = s.raisedMs;
    a.changedMs = s.changedMs;
    if (const auto h = m_handling.constFind(key); h != m_handling.constEnd()) {
        a.acknowledgedBy = m_texts.text(h->acknowledgedBy);
        a.acknowledgedMs = h->acknowledgedMs;
        a.shelvedUntilMs = h->shelvedUntilMs;
        a.shelvedBy = m_texts.text(h->shelvedBy);
    }
    a.group = s.group;
    return a;
}

// Applies a change to the handling of an alarm and keeps an entry only while it holds something.
// Resetting an alarm that has no entry therefore adds none, which keeps the table small when many
// alarms are raised.
void AlarmEngine::setHandling(const AlarmKey &key, const std::function<void(Handling &)> &change)
{
    auto it = m_handling.find(key);
    if (it == m_handling.end()) {
        Handling h;
        change(h);
        if (!h.isEmpty())
            m_handling.insert(key, h);
        return;
    }
    change(*it);
    if (it->isEmpty())
        m_handling.erase(it);
}

// ipv4 in bits 32-63, address 24-31, channel 11-23, position 3-10, kind 0-2.
std::optional<quint64> AlarmEngine::packKey(const AlarmKey &k)
{
    // Each part must fit its bit range, or two different places would share one number. Callers
    // take the empty result as a place that holds no alarm.
    if (k.module.address < 0 || k.module.address > 255 || k.channel < 0 || k.channel > kMaxChannel ||
        k.position < 0 || k.position > kMaxPosition || quint8(k.kind) > 7)
        return std::nullopt;
    // With ipv4 0, address 1, channel 2, position 3 and kind 0 this is 16777216 + 4096 + 24 =
    // 16781336.
    return quint64(k.module.ipv4) << 32 | quint64(k.module.address) << 24 | quint64(k.channel) << 11 |
           quint64(k.position) << 3 | quint64(quint8(k.kind));
}

AlarmKey AlarmEngine::unpackKey(quint64 p)
{
    return AlarmKey{ModuleId{quint32(p >> 32), int((p >> 24) & 0xff)}, int((p >> 11) & 0x1fff),
                    int((p >> 3) & 0xff), AlarmKind(p & 7)};
}

// Looks only, and unlike channel() creates nothing. The modules sit behind shared pointers, so
// this const method can still hand out a channel that may be changed.
AlarmEngine::Channel *AlarmEngine::findChannel(const ModuleId &module, int channel) const
{
    const auto m = m_modules.constFind(module);
    if (m == m_modules.constEnd())
        return nullptr;
    const auto c = (*m)->channels.find(channel);
    return c == (*m)->channels.end() ? nullptr : &c->second;
}

// Binary search by order(), so the vector must stay sorted. When the alarm is not there, the
// iterator returned is where it has to be inserted.
std::vector<AlarmEngine::Packed>::iterator AlarmEngine::packedAt(std::vector<Packed> &alarms,
                                                                 const AlarmKey &key, bool *there)
{
    const int order = Packed::orderOf(key.position, key.kind);
    const auto it = std::lower_bound(alarms.begin(), alarms.end(), order,
                                     [](const Packed &a, int o) { return a.order() < o; });
    *there = it != alarms.end() && it->order() == order;
    return it;
}

// Returns a copy from whichever store holds the alarm. A change to the copy counts only after
// put().
std::optional<AlarmEngine::Stored> AlarmEngine::load(const AlarmKey &key) const
{
    const std::optional<quint64> p = packKey(key);
    if (!p)
        return std::nullopt;
    if (const auto w = m_wide.constFind(*p); w != m_wide.constEnd())
        return *w;
    Channel *c = findChannel(key.module, key.channel);
    if (!c)
        return std::nullopt;
    bool there = false;
    const auto it = packedAt(c->alarms, key, &there);
    if (!there)
        return std::nullopt;
    return it->whole(m_packedBaseMs);
}

// Stores an alarm in exactly one of the two stores and moves it when a change makes it fit or no
// longer fit the packed form. It adjusts m_count but not m_unacknowledged, which stays with the
// callers.
void AlarmEngine::put(const AlarmKey &key, const Stored &a)
{
    const std::optional<quint64> p = packKey(key);
    if (!p)
        return;
    // The first alarm stored fixes the base for the engine's life. Packed raise times are
    // meaningful only against it.
    if (!m_packedBase) {
        m_packedBase = true;
        m_packedBaseMs = a.raisedMs;
    }
    const std::optional<Packed> packed = Packed::of(key.position, key.kind, a, m_packedBaseMs);
    std::vector<Packed> *alarms = nullptr;
    if (packed) {
        alarms = &module(key.module).channels[key.channel].alarms;
    } else if (key.kind != AlarmKind::CommLoss) {
        // An alarm that does not fit needs its channel only to remove an earlier packed form, so
        // no channel is created for it.
        if (Channel *c = findChannel(key.module, key.channel))
            alarms = &c->alarms;
    }
    std::vector<Packed>::iterator it;
    bool there = false;
    if (alarms)
        it = packedAt(*alarms, key, &there);
    if (packed) {
        // Same position and kind means same order, so overwriting keeps the vector sorted and the
        // count unchanged.
        if (there) {
            *it = *packed;
            return;
        }
        // The alarm was whole before and is packed now: one off here and one on below leave the
        // count as it was.
        if (m_wide.remove(*p))
            --m_count;
        // Grown by a quarter, not doubled: a flood fills many channels at once.
        if (alarms->size() == alarms->capacity()) {
            // reserve() invalidates iterators, so the place is carried over as an index. A full
            // vector of 8 gets room for 8 + 2 + 4 = 14.
            const qsizetype at = it - alarms->begin();
            alarms->reserve(alarms->size() + alarms->size() / 4 + 4);
            it = alarms->begin() + at;
        }
        alarms->insert(it, *packed);
        ++m_count;
        return;
    }
    // The packed form goes before the whole one is stored; otherwise forEachAlarm would report the
    // alarm twice.
    if (there) {
        alarms->erase(it);
        --m_count;
    }
    auto w = m_wide.find(*p);
    if (w == m_wide.end()) {
        m_wide.insert(*p, a);
        ++m_count;
    } else {
        *w = a;
    }
}

const Alarm *AlarmEngine::alarm(const AlarmKey &key) const
{
    const std::optional<Stored> a = load(key);
    if (!a)
        return nullptr;
    // The result lives in one shared member, so the pointer shows another alarm after the next
    // successful call. Copy what must last.
    m_looked = alarmOf(key, *a);
    return &m_looked;
}

// Removes the alarm with its handling and shelving. m_unacknowledged is not touched: callers have
// already set the state to Normal and taken the alarm off that total.
void AlarmEngine::erase(const AlarmKey &key)
{
    const std::optional<quint64> p = packKey(key);
    if (!p)
        return;
    m_handling.remove(key);
    m_shelved.remove(key);
    if (const auto w = m_wide.find(*p); w != m_wide.end()) {
        m_wide.erase(w);
        --m_count;
        return;
    }
    Channel *c = findChannel(key.module, key.channel);
    if (!c)
        return;
    std::vector<Packed> &alarms = c->alarms;
    bool there = false;
    const auto it = packedAt(alarms, key, &there);
    if (!there)
        return;
    alarms.erase(it);
    --m_count;
    // A channel whose alarms are gone gives their room back.
    if (alarms.size() < alarms.capacity() / 4)
        alarms.shrink_to_fit();
}

// Visits the whole alarms first, then the packed ones by module and channel. The callback must not
// put or erase, since that would change the containers being walked.
void AlarmEngine::forEachAlarm(const std::function<void(const AlarmKey &, const Stored &)> &f) const
{
    for (auto it = m_wide.cbegin(); it != m_wide.cend(); ++it)
        f(unpackKey(it.key()), *it);
    for (const auto &m : m_modules) {
        for (const auto &[number, c] : m->channels) {
            for (const Packed &a : c.alarms)
                f(AlarmKey{m->id, number, a.position(), a.kind()}, a.whole(m_packedBaseMs));
        }
    }
}

void AlarmEngine::moduleConnected(const ModuleId &id, qint64 timeMs)
{
    Module &m = module(id);
    const qint64 now = advance(timeMs);
    // The first connection starts the silence clock, so a module that never replies is still
    // reported. Connecting again does not restart it.
    if (m.lastReplyMs == 0)
        m.lastReplyMs = now;
}

// Marks a position as one that has given a temperature, without a reply at hand. Only such a
// position can later raise SensorLost.
void AlarmEngine::noteSensorRead(const ModuleId &id, int channelNumber, int position)
{
    if (position < 1 || position > kMaxPosition)
        return;
    Channel &c = channel(module(id), channelNumber);
    // Slot 0 is unused, so position 5 needs six entries.
    if (c.sensors.size() <= size_t(position))
        c.sensors.resize(size_t(position) + 1);
    c.sensors[size_t(position)].setEverRead();
}

void AlarmEngine::raise(QList<AlarmEvent> &out, Module &m, const AlarmKey &key, double value, double limit)
{
    if (!packKey(key))
        return; // not a place the engine checks (evaluateReply keeps to those)
    std::optional<Stored> found = load(key);
    // A shelved alarm only notes that its condition holds again. There is no event and no new
    // number; unshelve() uses the flag to decide what happens next.
    if (found && found->state == AlarmState::Shelved) {
        found->conditionActive = true;
        put(key, *found);
        return;
    }
    Stored a;
    if (found) {
        a = *found;
        // The alarm leaves the total under its old state and joins it below under the new one.
        // Changing state or suppressed outside such a pair would make the total drift.
        m_unacknowledged -= asksOperator(a);
    }
    a.id = m_nextId++;
    a.moduleName = m_texts.id(m.name);
    a.state = AlarmState::ActiveUnacknowledged;
    a.conditionActive = true;
    a.suppressed = key.kind != AlarmKind::CommLoss && m.commLoss;
    m_unacknowledged += asksOperator(a);
    a.value = value;
    a.limit = limit;
    a.raisedMs = m_nowMs;
    a.changedMs = m_nowMs;
    // An acknowledgement given to the earlier occurrence does not cover this one. It is dropped
    // before alarmOf() below, which copies the handling into the event.
    setHandling(key, [](Handling &h) {
        h.acknowledgedBy = 0;
        h.acknowledgedMs = 0;
    });
    AlarmEvent e;
    // The window runs from the group's first alarm, not its latest, so a steady stream is cut into
    // several groups. An alarm exactly kGroupWindowMs after the start still joins; one millisecond
    // later opens a new group.
    if (m_group == 0 || m_nowMs - m_groupStartMs > kGroupWindowMs) {
        ++m_group;
        m_groupStartMs = m_nowMs;
        m_groupSize = 0;
        e.opensGroup = true;
    }
    e.groupSize = ++m_groupSize;
    a.group = m_group;
    put(key, a);
    e.type = AlarmEvent::Type::Raised;
    e.timeMs = m_nowMs;
    e.alarm = alarmOf(key, a);
    out.append(std::move(e));
}

// Ends the condition, not necessarily the alarm: an acknowledged one is finished and erased, an
// unacknowledged one stays until somebody acknowledges it.
void AlarmEngine::clear(QList<AlarmEvent> &out, const AlarmKey &key, double value)
{
    std::optional<Stored> found = load(key);
    if (!found)
        return;
    Stored &a = *found;
    a.conditionActive = false;
    // These states stay as they are and give no event; just the condition flag is stored.
    if (a.state == AlarmState::Shelved || a.state == AlarmState::ClearedUnacknowledged) {
        put(key, a);
        return;
    }
    a.value = value;
    a.changedMs = m_nowMs;
    m_unacknowledged -= asksOperator(a);
    a.state =
        a.state == AlarmState::ActiveAcknowledged ? AlarmState::Normal : AlarmState::ClearedUnacknowledged;
    m_unacknowledged += asksOperator(a);
    AlarmEvent e;
    e.type = AlarmEvent::Type::Cleared;
    e.timeMs = m_nowMs;
    // Taken before erase(), which drops the handling that names who acknowledged the alarm.
    e.alarm = alarmOf(key, a);
    out.append(std::move(e));
    if (a.state == AlarmState::Normal)
        erase(key);
    else
        put(key, a);
}

// Raises after delay consecutive readings above the limit and clears on one reading below limit
// minus deadband. With limit 30, deadband 1 and delay 3, the readings 30.5, 30.6 and 30.7 raise on
// the third; 29.0 still holds the alarm and 28.9 clears it.
void AlarmEngine::evaluateLevel(QList<AlarmEvent> &out, Module &m, int channelNumber, int position, Sensor &s,
                                AlarmKind kind, double value, const std::optional<double> &limit,
                                double deadband, int delay)
{
    const unsigned bit = bitOf(kind);
    const AlarmKey key{m.id, channelNumber, position, kind};
    if (s.active() & bit) {
        // A limit taken out of the rules ends the alarm whatever the reading is.
        if (!limit || value < *limit - deadband) {
            clear(out, key, value);
            s.setActive(bit, false);
        }
        s.setPending(kind, 0);
        return;
    }
    // A reading exactly at the limit is not past it, and it restarts the count.
    if (!limit || value <= *limit) {
        s.setPending(kind, 0);
        return;
    }
    const int pending = s.pending(kind) + 1;
    // A delay of 0 or 1 raises on the first reading past the limit.
    if (pending < delay) {
        s.setPending(kind, pending);
        return;
    }
    s.setPending(kind, 0);
    s.setActive(bit, true);
    raise(out, m, key, value, *limit);
}

// The same counting for conditions that are either there or not. The delay applies to raising
// only: one reading without the condition, or the rule switched off, clears at once. There is no
// temperature to report, hence NAN for value and limit.
void AlarmEngine::evaluateState(QList<AlarmEvent> &out, Module &m, int channelNumber, int position, Sensor &s,
                                AlarmKind kind, bool present, bool enabled, int delay)
{
    const unsigned bit = bitOf(kind);
    if (!(s.active() & bit)) {
        if (!present || !enabled) {
            s.setPending(kind, 0);
            return;
        }
        const int pending = s.pending(kind) + 1;
        if (pending < delay) {
            s.setPending(kind, pending);
            return;
        }
        s.setPending(kind, 0);
        s.setActive(bit, true);
        raise(out, m, AlarmKey{m.id, channelNumber, position, kind}, NAN, NAN);
        return;
    }
    if (!present || !enabled) {
        clear(out, AlarmKey{m.id, channelNumber, position, kind}, NAN);
        s.setActive(bit, false);
    }
}

// Marks or unmarks all sensor alarms of a module in both stores, taking each off the
// unacknowledged total and adding it back under the new flag. The CommLoss alarm itself is left
// out, so it keeps asking for the operator.
void AlarmEngine::setSuppressed(const ModuleId &id, bool suppressed)
{
    for (auto it = m_wide.begin(); it != m_wide.end(); ++it) {
        const AlarmKey key = unpackKey(it.key());
        if (key.module == id && key.kind != AlarmKind::CommLoss) {
            m_unacknowledged -= asksOperator(*it);
            it->suppressed = suppressed;
            m_unacknowledged += asksOperator(*it);
        }
    }
    const auto m = m_modules.find(id);
    if (m == m_modules.end())
        return;
    for (auto &[number, c] : (*m)->channels) {
        for (Packed &a : c.alarms) {
            // Unpacked only to ask asksOperator; the stored alarm changes by a single bit in
            // place.
            Stored s = a.whole(m_packedBaseMs);
            m_unacknowledged -= asksOperator(s);
            a.setSuppressed(suppressed);
            s.suppressed = suppressed;
            m_unacknowledged += asksOperator(s);
        }
    }
}

QList<AlarmEvent> AlarmEngine::evaluateReply(const ModuleId &id, int channelNumber, qint64 timeMs,
                                             const QList<Reading> &readings,
                                             const QList<int> &suspectPositions)
{
    QList<AlarmEvent> out;
    const qint64 now = advance(timeMs);
    Module &m = module(id);
    // Kept before it is overwritten, because the clear event reports the length of the silence:
    // 600000 ms gives 10 minutes.
    const qint64 before = m.lastReplyMs;
    m.lastReplyMs = now;
    // The loss ends before the readings are judged, so alarms raised by this same reply are not
    // suppressed.
    if (m.commLoss) {
        m.commLoss = false;
        clear(out, AlarmKey{id, 0, 0, AlarmKind::CommLoss}, double(now - before) / 60000.0);
        setSuppressed(id, false);
    }
    if (channelNumber < 0 || channelNumber > kMaxChannel || id.address < 0 || id.address > 255)
        return out; // no module of this family names such a place
    Channel &c = channel(m, channelNumber);
    const AlarmLimits &l = c.limits;
    // One bit per position from 0 to kMaxPosition. Position 70 is bit 6 of word 1.
    std::array<uint64_t, (kMaxPosition + 64) / 64> suspect{};
    for (int p : suspectPositions) {
        if (p >= 1 && p <= kMaxPosition)
            suspect[size_t(p) / 64] |= uint64_t(1) << (p % 64);
    }
    // One lookup serves a channel for kRiseRefreshMs, so a reply does not usually cost a history
    // query. The test for kNever has to come first.
    if (l.rise24h && m_history && (c.dayBeforeAtMs == kNever || now - c.dayBeforeAtMs >= kRiseRefreshMs)) {
        const std::vector<double> found = m_history(id, channelNumber, now - kRiseSpanMs, kRiseToleranceMs);
        c.dayBefore.assign(found.size(), kNoReading);
        for (size_t k = 0; k < found.size(); ++k) {
            // A position without a finite value keeps kNoReading and so counts as a gap further
            // down.
            if (std::isfinite(found[k]))
                c.dayBefore[k] = qint32(std::lround(found[k] * 100));
        }
        c.dayBeforeAtMs = now;
    }
    // The row of sensors grows once to the reply's length, not by doubling as positions come.
    int last = 0;
    for (const Reading &r : readings) {
        if (r.position >= 1 && r.position <= kMaxPosition)
            last = std::max(last, r.position);
    }
    if (c.sensors.size() <= size_t(last)) {
        c.sensors.reserve(size_t(last) + 1);
        // All growth happens before the loop, which holds a reference into this vector while it
        // raises and clears.
        c.sensors.resize(size_t(last) + 1);
    }
    // A position listed twice is judged twice and counts twice towards a delay.
    for (const Reading &r : readings) {
        const int p = r.position;
        if (p < 1 || p > kMaxPosition)
            continue;
        Sensor &s = c.sensors[size_t(p)];
        switch (r.state) {
        case Reading::State::Temperature: {
            s.setEverRead();
            // A temperature disproves both sensor faults, so they are passed as not present, which
            // can only clear them or reset their counts.
            evaluateState(out, m, channelNumber, p, s, AlarmKind::SensorLost, false, l.sensorLost,
                          l.delayReadings);
            evaluateState(out, m, channelNumber, p, s, AlarmKind::Unrecognised, false, l.unrecognised,
                          l.delayReadings);
            // A suspect temperature proves the sensor is there but is not compared with limits:
            // level alarms and their counts stay as they were.
            if (suspect[size_t(p) / 64] & (uint64_t(1) << (p % 64)))
                break;
            const double v = r.celsius();
            evaluateLevel(out, m, channelNumber, p, s, AlarmKind::High, v, l.high, l.deadband,
                          l.delayReadings);
            evaluateLevel(out, m, channelNumber, p, s, AlarmKind::HighHigh, v, l.highHigh, l.deadband,
                          l.delayReadings);
            std::optional<double> riseLimit;
            // The rise is judged as a plain level: 21.50 a day ago and an allowed rise of 5 give a
            // limit of 26.5. With the rule off or no history the limit stays empty, and
            // evaluateLevel clears a standing alarm.
            if (l.rise24h && m_history) {
                const qint32 before = size_t(p) < c.dayBefore.size() ? c.dayBefore[size_t(p)] : kNoReading;
                if (before != kNoReading)
                    riseLimit = before / 100.0 + *l.rise24h;
                else if (s.active() & bitOf(AlarmKind::Rise24h))
                    break; // a gap in the history says nothing: the alarm stands until it is known again
            }
            evaluateLevel(out, m, channelNumber, p, s, AlarmKind::Rise24h, v, riseLimit, l.deadband,
                          l.delayReadings);
            break;
        }
        case Reading::State::NotConnected:
            evaluateState(out, m, channelNumber, p, s, AlarmKind::Unrecognised, false, l.unrecognised,
                          l.delayReadings);
            // A position that has never given a temperature is taken as having no sensor, so it
            // raises nothing. Level alarms are left standing, as there is no value to judge them
            // by.
            evaluateState(out, m, channelNumber, p, s, AlarmKind::SensorLost, s.everRead(), l.sensorLost,
                          l.delayReadings);
            break;
        case Reading::State::NotRecognised:
            evaluateState(out, m, channelNumber, p, s, AlarmKind::SensorLost, false, l.sensorLost,
                          l.delayReadings);
            evaluateState(out, m, channelNumber, p, s, AlarmKind::Unrecognised, true, l.unrecognised,
                          l.delayReadings);
            break;
        }
    }
    return out;
}

// Does what depends on time alone: finds modules that have gone silent and ends shelvings that
// have run out.
QList<AlarmEvent> AlarmEngine::tick(qint64 timeMs)
{
    QList<AlarmEvent> out;
    const qint64 now = advance(timeMs);
    for (const auto &mp : std::as_const(m_modules)) {
        Module &m = *mp;
        refreshLimits(m);
        const AlarmKey key{m.id, 0, 0, AlarmKind::CommLoss};
        const auto minutes = m.limits.commLossMinutes;
        // With the rule switched off, the loss ends although the module is still silent.
        if (m.commLoss && !minutes) {
            m.commLoss = false;
            clear(out, key, double(now - m.lastReplyMs) / 60000.0);
            // A module never heard of has lastReplyMs 0 and is skipped. With 5 minutes set, the
            // alarm comes once 300000 ms have passed.
            setSuppressed(m.id, false);
        } else if (!m.commLoss && minutes && m.lastReplyMs > 0 &&
                   now - m.lastReplyMs >= qint64(*minutes) * 60000) {
            m.commLoss = true;
            raise(out, m, key, double(now - m.lastReplyMs) / 60000.0, *minutes);
            setSuppressed(m.id, true);
        }
    }
    // A copy, because unshelve() removes keys from m_shelved during the loop.
    const QList<AlarmKey> shelved(m_shelved.cbegin(), m_shelved.cend());
    for (const AlarmKey &k : shelved) {
        const auto h = m_handling.constFind(k);
        const qint64 until = h == m_handling.constEnd() ? 0 : h->shelvedUntilMs;
        if (until <= now && load(k)) {
            // The empty operator name marks a shelving that ended by itself.
            if (auto e = unshelve(k, QString(), now))
                out.append(std::move(*e));
        }
    }
    return out;
}

// An active alarm stays as acknowledged; one already cleared has nothing left to wait for and is
// erased. In other states, shelved included, nothing changes and no event is returned.
std::optional<AlarmEvent> AlarmEngine::acknowledge(const AlarmKey &key, const QString &operatorName,
                                                   qint64 timeMs)
{
    const qint64 now = advance(timeMs);
    std::optional<Stored> found = load(key);
    if (!found || (found->state != AlarmState::ActiveUnacknowledged &&
                   found->state != AlarmState::ClearedUnacknowledged))
        return std::nullopt;
    Stored &a = *found;
    m_unacknowledged -= asksOperator(a);
    a.state =
        a.state == AlarmState::ActiveUnacknowledged ? AlarmState::ActiveAcknowledged : AlarmState::Normal;
    m_unacknowledged += asksOperator(a);
    const quint32 by = m_texts.id(operatorName);
    setHandling(key, [&](Handling &h) {
        h.acknowledgedBy = by;
        h.acknowledgedMs = now;
    });
    a.changedMs = now;
    AlarmEvent e;
    e.type = AlarmEvent::Type::Acknowledged;
    e.timeMs = now;
    e.alarm = alarmOf(key, a);
    e.operatorName = operatorName;
    if (a.state == AlarmState::Normal)
        erase(key);
    else
        put(key, a);
    return e;
}

// Works from whatever state the alarm is in, so shelving again replaces the end time. An end that
// is not in the future is refused.
std::optional<AlarmEvent> AlarmEngine::shelve(const AlarmKey &key, qint64 untilMs,
                                              const QString &operatorName, qint64 timeMs)
{
    const qint64 now = advance(timeMs);
    std::optional<Stored> found = load(key);
    if (!found || untilMs <= now)
        return std::nullopt;
    Stored &a = *found;
    m_unacknowledged -= asksOperator(a);
    a.state = AlarmState::Shelved;
    const quint32 by = m_texts.id(operatorName);
    setHandling(key, [&](Handling &h) {
        h.shelvedUntilMs = untilMs;
        h.shelvedBy = by;
    });
    a.changedMs = now;
    put(key, a);
    // tick() looks only at this set for shelvings that have run out.
    m_shelved.insert(key);
    AlarmEvent e;
    e.type = AlarmEvent::Type::Shelved;
    e.timeMs = now;
    e.alarm = alarmOf(key, a);
    e.operatorName = operatorName;
    return e;
}

std::optional<AlarmEvent> AlarmEngine::unshelve(const AlarmKey &key, const QString &operatorName,
                                                qint64 timeMs)
{
    const qint64 now = advance(timeMs);
    std::optional<Stored> found = load(key);
    if (!found || found->state != AlarmState::Shelved)
        return std::nullopt;
    Stored &a = *found;
    m_shelved.remove(key);
    // What was shelved and is still past its limit asks for the operator again.
    a.state = a.conditionActive ? AlarmState::ActiveUnacknowledged : AlarmState::Normal;
    // Nothing is subtracted first, because a shelved alarm is not in the total.
    m_unacknowledged += asksOperator(a);
    const bool asksAgain = a.conditionActive;
    // If the alarm asks again, an acknowledgement from before the shelving is dropped with it. If
    // not, it stays for the event and goes in erase().
    setHandling(key, [&](Handling &h) {
        h.shelvedUntilMs = 0;
        if (asksAgain) {
            h.acknowledgedBy = 0;
            h.acknowledgedMs = 0;
        }
    });
    a.changedMs = now;
    AlarmEvent e;
    e.type = AlarmEvent::Type::Unshelved;
    e.timeMs = now;
    e.alarm = alarmOf(key, a);
    e.operatorName = operatorName;
    if (a.state == AlarmState::Normal)
        erase(key);
    else
        put(key, a);
    return e;
}

QList<Alarm> AlarmEngine::alarms() const
{
    QList<Alarm> out;
    out.reserve(m_count);
    forEachAlarm([&](const AlarmKey &key, const Stored &a) { out.append(alarmOf(key, a)); });
    // Newest first. Numbers grow with each raise, so alarms of the same millisecond keep a fixed
    // order.
    std::sort(out.begin(), out.end(), [](const Alarm &a, const Alarm &b) {
        return a.raisedMs != b.raisedMs ? a.raisedMs > b.raisedMs : a.id > b.id;
    });
    return out;
}

int AlarmEngine::countOf(const ModuleId &module) const
{
    int n = 0;
    for (auto it = m_wide.cbegin(); it != m_wide.cend(); ++it)
        n += unpackKey(it.key()).module == module;
    if (const auto m = m_modules.constFind(module); m != m_modules.constEnd()) {
        for (const auto &[number, c] : (*m)->channels)
            n += int(c.alarms.size());
    }
    return n;
}

QHash<ModuleId, int> AlarmEngine::countsByModule() const
{
    QHash<ModuleId, int> out;
    for (auto it = m_wide.cbegin(); it != m_wide.cend(); ++it)
        ++out[unpackKey(it.key()).module];
    for (const auto &m : m_modules) {
        int n = 0;
        for (const auto &[number, c] : m->channels)
            n += int(c.alarms.size());
        // Modules without alarms get no entry, so callers must take a missing one as 0.
        if (n > 0)
            out[m->id] += n;
    }
    return out;
}

// Reads the sensors' condition bits, not the alarms: a shelved alarm still past its limit is
// listed, a cleared one awaiting acknowledgement is not.
QList<AlarmKind> AlarmEngine::conditionsAt(const ModuleId &module, int channelNumber, int position) const
{
    QList<AlarmKind> out;
    const Channel *c = findChannel(module, channelNumber);
    if (!c || position < 1 || size_t(position) >= c->sensors.size())
        return out;
    const unsigned active = c->sensors[size_t(position)].active();
    for (int k = 0; k < kSensorKinds; ++k) {
        if (active & bitOf(AlarmKind(k)))
            out << AlarmKind(k);
    }
    return out;
}

// Defines what m_unacknowledged counts. Suppressed alarms stay out of it until their module
// replies again.
bool AlarmEngine::asksOperator(const Stored &a)
{
    return !a.suppressed &&
           (a.state == AlarmState::ActiveUnacknowledged || a.state == AlarmState::ClearedUnacknowledged);
}

int AlarmEngine::unacknowledgedCount() const
{
    // Kept as the alarms change: the window asks after every reply, and a flood holds tens of
    // thousands of alarms.
#ifndef NDEBUG
    int n = 0;
    int all = 0;
    forEachAlarm([&](const AlarmKey &, const Stored &a) {
        n += asksOperator(a);
        ++all;
    });
    // Debug builds recount all alarms on each call, so a path that forgets to adjust a total stops
    // here.
    Q_ASSERT(n == m_unacknowledged);
    Q_ASSERT(all == m_count);
#endif
    return m_unacknowledged;
}

} // namespace kx
