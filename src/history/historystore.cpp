/*
 * Stores the readings of temperature modules in an SQLite file and reads them back for charts, the
 * map and exports. record() packs each reply into one blob row and updates cached rows of minute
 * extremes and newest readings, which flushCaches() writes in the same transaction. pruneStep()
 * later deletes old replies or folds whole hours of them into hour rows, while convertStep() feeds
 * a file of the old layout through the same writeReply(). trend() and forEach() join the tiers
 * again when reading. The caches may hold changes the file lacks only inside a transaction, so a
 * rollback has to drop them. open() or openReadOnly() comes before all other work on the file
 * except inspect().
 */
#include "history/historystore.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace kx {

namespace {

// Raised when the tables change; a file written by a newer program is only read.
constexpr int kSchemaVersion = kHistoryLayout;
// A chart slice this long or longer reads the per-minute extremes instead of every reading.
constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;

// Qt keeps connections in a process-wide table by name, and adding a name again replaces the
// connection there. Each store, and each inspect(), therefore takes a number of its own.
QString nextConnectionName()
{
    // Atomic because stores may be constructed on several threads. Relaxed order is enough, as
    // only the uniqueness of the number matters.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kx_history_%1").arg(counter.fetchAndAddRelaxed(1));
}

// The inverse of stateCode(). The value usually comes from two bits of a packed code, so 3 is
// possible in a damaged row; like 0 it reads as a temperature.
Reading::State stateOf(int v)
{
    switch (v) {
    case 1:
        return Reading::State::NotConnected;
    case 2:
        return Reading::State::NotRecognised;
    default:
        return Reading::State::Temperature;
    }
}

// These numbers are in the files already written, so an existing one must keep its meaning. With
// no default label, a compiler that warns about switches points at an enumerator added without a
// code.
int stateCode(Reading::State s)
{
    switch (s) {
    case Reading::State::NotConnected:
        return 1;
    case Reading::State::NotRecognised:
        return 2;
    case Reading::State::Temperature:
        break;
    }
    return 0;
}

// The inverse of suspicionCode(); an unknown number counts as not suspect.
Suspicion suspicionOf(int v)
{
    switch (v) {
    case 1:
        return Suspicion::PowerOnValue;
    case 2:
        return Suspicion::Jump;
    default:
        return Suspicion::None;
    }
}

// Stored both in the packed codes (bits 2-3) and in the suspect column, so the numbers are part of
// the file layout. Two bits leave room for one more value.
int suspicionCode(Suspicion s)
{
    switch (s) {
    case Suspicion::PowerOnValue:
        return 1;
    case Suspicion::Jump:
        return 2;
    case Suspicion::None:
        break;
    }
    return 0;
}

// Little-endian fields of the packed rows, written into a buffer already sized (the row packs of
// every reply go this way) or appended, each value in one append.
template <int N>
char *atLE(char *p, quint64 v)
{
    // Lowest byte first, whatever the machine's own order: 0x1234 becomes 34 12. A negative number
    // arrives here as its two's complement, so its low N bytes are what a signed read needs later.
    for (int k = 0; k < N; ++k)
        *p++ = char((v >> (8 * k)) & 0xff);
    // The position after the value, so that calls chain: p = at16(p, n).
    return p;
}
// For buffers that grow. The bytes are gathered on the stack first, so the array checks its
// capacity once per value and not once per byte.
template <int N>
void putLE(QByteArray &b, quint64 v)
{
    char c[N];
    atLE<N>(c, v);
    b.append(c, N);
}
// Keeps the low 16 bits only. A larger number is cut without notice, so callers bring it into
// range before.
char *at16(char *p, int v)
{
    return atLE<2>(p, quint64(v));
}
void put16(QByteArray &b, int v)
{
    putLE<2>(b, quint64(v));
}
// Through quint8, because char may be signed: a byte 0xFF would otherwise widen to -1 and set all
// the upper bits. Reading by bytes also works at any alignment, which the packed rows need.
int get16(const char *p)
{
    return quint8(p[0]) | quint8(p[1]) << 8;
}
// The result is unsigned, 0 to 4294967295. A field written from a signed value needs a cast to
// qint32 at the caller: FF FF FF FF reads as 4294967295 here and becomes -1 there.
qint64 get32(const char *p)
{
    return qint64(get16(p)) | qint64(get16(p + 2)) << 16;
}
// The upper half is shifted into the top bits including the sign, so a negative time comes back
// negative.
qint64 get64(const char *p)
{
    return get32(p) | get32(p + 4) << 32;
}

// A temperature as two bytes the way a module sends it: 0 to 40000, and -25535 to -1 as
// 40001 to 65535. Every value a reading word gives fits.
constexpr int kWordMin = -25535;
constexpr int kWordMax = 40000;
// False for a value that wordOf() would have to clamp; packReply() then stores it a second time in
// full.
bool fitsWord(int h)
{
    return h >= kWordMin && h <= kWordMax;
}
// -2550 (-25.50) becomes 62986, and 50000 is clamped to 40000. The clamping loses the true value,
// which replies make good with their list of wide values; minute and hour rows keep the clamped
// one.
int wordOf(int h)
{
    h = std::clamp(h, kWordMin, kWordMax);
    return h < 0 ? h + 65536 : h;
}
// Undoes wordOf(): 62986 is above 40000 and gives 62986 - 65536 = -2550.
int fromWord(int w)
{
    return w > kWordMax ? w - 65536 : w;
}

// The packed readings of one reply:
//   u8 0x10 | 1 when the positions are listed (not 1 to n), u16 n, u16 e,
//   [n x u16 positions], n x u16 temperature words,
//   e x (u16 index, u8 code) for the readings that are not a plain temperature: bits 0-1 the
//   state (1 "未接", 2 "未识"), bits 2-3 the suspicion (1 power-on value, 2 jump), bit 4 a value
//   beyond what a word holds, which follows as i32 after the list, in its order.
constexpr int kReplyHeader = 5;
// Works in two rounds: the first counts what the reply needs, the second writes into a buffer of
// exactly that size. Both must judge a reading by the same conditions. 160 plain readings at
// positions 1 to 160 take 5 + 320 = 325 bytes. Count, index and position are 16-bit fields, and no
// range is checked here; packReplyExactly() does that for its callers.
QByteArray packReply(const std::vector<RecordedReading> &readings)
{
    const int n = int(readings.size());
    // Stays true only while the k-th reading has position k + 1. A single gap or swap makes the
    // whole reply list its positions, two bytes more for each reading.
    bool dense = true;
    int e = 0; // readings that are not a plain temperature of a word
    int wide = 0;
    for (int k = 0; k < n; ++k) {
        const RecordedReading &r = readings[size_t(k)];
        dense = dense && r.position == k + 1;
        const bool temperature = r.state == Reading::State::Temperature;
        const bool big = temperature && !fitsWord(r.hundredths);
        // Adds 1 for a reading without a temperature, a suspect one, or one too large for a word.
        // Each of these needs a three-byte entry in the list after the words.
        e += !(temperature && !big && r.suspect == Suspicion::None);
        wide += big;
    }
    // Sized at once and written in place: a reply of 160 readings is packed on the window's
    // thread for every reply.
    QByteArray b(kReplyHeader + (dense ? 0 : 2 * n) + 2 * n + 3 * e + 4 * wide, Qt::Uninitialized);
    // From here on p walks through the buffer, and the order of the writes is the layout that
    // unpackReply() and replyReadingAt() compute their offsets from.
    char *p = b.data();
    *p++ = char(dense ? 0x10 : 0x11);
    p = at16(p, n);
    p = at16(p, e);
    if (!dense)
        for (const RecordedReading &r : readings)
            p = at16(p, r.position);
    // Every reading gets a word, so that the word of index k can be found by arithmetic. One
    // without a temperature gets 0; a wide value gets its clamped word, which unpacking replaces
    // by the full one.
    for (const RecordedReading &r : readings)
        p = at16(p, r.state == Reading::State::Temperature ? wordOf(r.hundredths) : 0);
    for (int k = 0; k < n; ++k) {
        const RecordedReading &r = readings[size_t(k)];
        const bool temperature = r.state == Reading::State::Temperature;
        const bool big = temperature && !fitsWord(r.hundredths);
        if (temperature && !big && r.suspect == Suspicion::None)
            continue;
        // The index in the reply, not the position: it holds for listed replies as well, and
        // unpacking needs no search.
        p = at16(p, k);
        *p++ = char(stateCode(r.state) | suspicionCode(r.suspect) << 2 | (big ? 0x10 : 0));
    }
    // In the same order as the entries with bit 4 above, because nothing but this order links a
    // wide value to its reading.
    for (const RecordedReading &r : readings) {
        if (r.state == Reading::State::Temperature && !fitsWord(r.hundredths))
            p = atLE<4>(p, quint64(qint64(r.hundredths)));
    }
    // Catches, in builds with assertions, a change to one of the two rounds that was not made in
    // the other.
    Q_ASSERT(p == b.data() + b.size());
    return b;
}

// The readings of a packed reply, position 1 first as they came; empty for bytes that are not one.
std::vector<RecordedReading> unpackReply(const QByteArray &b)
{
    std::vector<RecordedReading> out;
    // The upper four bits of the first byte name the format and must be 1; the lowest bit only
    // says whether positions are listed.
    if (b.size() < kReplyHeader || (quint8(b[0]) & 0xf0) != 0x10)
        return out;
    const char *p = b.constData();
    const bool listed = p[0] & 1;
    const int n = get16(p + 1), e = get16(p + 3);
    // What must be there at least: 160 dense readings with 2 exceptions need 5 + 320 + 6 = 331
    // bytes. The wide values are not in the sum, since their number shows only in the codes; they
    // are checked one by one below.
    qsizetype need = kReplyHeader + qsizetype(n) * (listed ? 4 : 2) + qsizetype(e) * 3;
    if (b.size() < need)
        return out;
    out.resize(size_t(n));
    const char *pos = p + kReplyHeader;
    // The words follow the position list when there is one, and the header directly when there is
    // none.
    const char *words = pos + (listed ? 2 * n : 0);
    for (int k = 0; k < n; ++k) {
        RecordedReading &r = out[size_t(k)];
        r.position = listed ? get16(pos + 2 * k) : k + 1;
        r.hundredths = fromWord(get16(words + 2 * k));
    }
    const char *ex = words + 2 * n;
    const char *wide = ex + 3 * e;
    for (int j = 0; j < e; ++j) {
        const int k = get16(ex + 3 * j);
        const int code = quint8(ex[3 * j + 2]);
        // An index beyond the readings could only come from damaged bytes, and would write outside
        // the vector.
        if (k >= n)
            continue;
        RecordedReading &r = out[size_t(k)];
        r.state = stateOf(code & 3);
        r.suspect = suspicionOf(code >> 2 & 3);
        // A reading without a temperature has the value 0 whatever its word says, so callers can
        // rely on it.
        if (r.state != Reading::State::Temperature)
            r.hundredths = 0;
        // The wide values are taken in turn, one for each code with bit 4. If the bytes end early,
        // decoding stops there and this reading keeps its clamped word.
        if (code & 0x10) {
            if (wide + 4 > b.constData() + b.size())
                break;
            // get32() gives an unsigned number; the cast brings the sign back.
            r.hundredths = int(qint32(get32(wide)));
            wide += 4;
        }
    }
    return out;
}

} // namespace

// Refuses what the 16-bit fields would cut: more than 65535 readings, or a position outside 0 to
// 65535. An empty array means refused. A reply without readings still packs to its five header
// bytes, so the two cases differ.
QByteArray packReplyExactly(const std::vector<RecordedReading> &readings)
{
    if (readings.size() > 0xffff)
        return {};
    for (size_t k = 0; k < readings.size(); ++k) {
        const int p = readings[k].position;
        // A reading in its dense place needs no range check, because the size limit above already
        // bounds k + 1.
        if (p != int(k) + 1 && (p < 0 || p > 0xffff))
            return {};
    }
    return packReply(readings);
}

// Gives an empty vector for bytes that are not a reply, and also for a packed reply that holds no
// readings.
std::vector<RecordedReading> unpackReplyReadings(const QByteArray &packed)
{
    return unpackReply(packed);
}

// The lowest and highest temperature of every sensor of a channel in one minute, with their
// times, for a chart of days and weeks while the raw replies are kept:
//   u8 1, u16 m, then for positions 1 to m: u16 low word, u16 high word, u16 low ms into the
//   minute, u16 high ms (0xFFFF: no temperature that minute). Three rows of 160 fit a page.
struct HistoryStore::MinuteRow {
    static constexpr int kEntry = 8;
    static constexpr int kNone = 0xffff;
    struct Entry {
        int count = 0; // 0 or 1: whether the minute had a temperature
        int lo = 0, hi = 0, loOff = 0, hiOff = 0;
    };
    // A position as it is packed: the words and the times into the minute, loOff kNone while
    // the minute has no temperature of it. Eight bytes rather than a decoded Entry's twenty.
    struct Slot {
        quint16 lo = 0, hi = 0;
        quint16 loOff = kNone, hiOff = kNone;
    };
    qint64 module = 0;
    int channel = 0;
    qint64 minute = 0;
    // Index is position - 1. The vector reaches up to the highest position seen, and positions
    // without a temperature in between keep kNone.
    std::vector<Slot> entries;
    // Set by add() and cleared when flushCaches() has written the row; a clean row is not written
    // again.
    bool dirty = false;

    // offMs must lie within the minute, 0 to 59999. That fits the 16-bit fields and cannot be
    // mistaken for kNone, 65535.
    void add(int position, int hundredths, int offMs)
    {
        // Position 0 would give index -1, and a count above 65535 would not fit the row's header.
        if (position < 1 || position > 0xffff)
            return;
        if (entries.size() < size_t(position))
            entries.resize(size_t(position));
        Slot &e = entries[size_t(position - 1)];
        const int w = wordOf(hundredths);
        // Back from the word, so that the comparison is between values as stored. Otherwise 50000
        // would look higher than a stored 40000 that may itself be a clamped 50000.
        const int v = fromWord(w);
        // The first temperature of the minute is both extremes.
        if (e.loOff == kNone) {
            e = {quint16(w), quint16(w), quint16(offMs), quint16(offMs)};
        } else {
            const int lo = fromWord(e.lo), hi = fromWord(e.hi);
            // Equal values go to the earlier time, so the row does not depend on the order of
            // arrival: 2150 at 5000 ms and then 2150 at 2000 ms leaves loOff at 2000.
            if (v < lo || (v == lo && offMs < e.loOff)) {
                e.lo = quint16(w);
                e.loOff = quint16(offMs);
            }
            if (v > hi || (v == hi && offMs < e.hiOff)) {
                e.hi = quint16(w);
                e.hiOff = quint16(offMs);
            }
        }
        dirty = true;
    }
    QByteArray pack() const
    {
        // A row of 160 positions has 3 + 1280 = 1283 bytes, filled completely by the loop below,
        // so it need not be cleared first.
        QByteArray b(3 + qsizetype(entries.size()) * kEntry, Qt::Uninitialized);
        char *p = b.data();
        *p++ = char(1);
        p = at16(p, int(entries.size()));
        for (const Slot &e : entries) {
            p = at16(p, e.lo);
            p = at16(p, e.hi);
            p = at16(p, e.loOff);
            p = at16(p, e.hiOff);
        }
        return b;
    }
    // Decodes eight bytes taken from the middle of a row, so trend() can read one position without
    // loading the others. When count is 0 the other fields mean nothing.
    static Entry entryAt(const char *p)
    {
        const int loOff = get16(p + 4);
        return {loOff == kNone ? 0 : 1, fromWord(get16(p)), fromWord(get16(p + 2)), loOff, get16(p + 6)};
    }
    // Replaces what the row held. Bytes of another format leave it empty.
    void unpack(const QByteArray &b)
    {
        entries.clear();
        if (b.size() < 3 || b[0] != 1)
            return;
        // The smaller of what the header claims and what the bytes hold, so a row cut short loses
        // its last positions and nothing is read past the end.
        const int m = std::min<qsizetype>(get16(b.constData() + 1), (b.size() - 3) / kEntry);
        entries.resize(size_t(m));
        for (int k = 0; k < m; ++k) {
            const char *p = b.constData() + 3 + k * kEntry;
            const auto loOff = quint16(get16(p + 4));
            entries[size_t(k)] = {quint16(get16(p)), quint16(get16(p + 2)), loOff,
                                  loOff == kNone ? quint16(kNone) : quint16(get16(p + 6))};
        }
    }
};

// The newest reading of every sensor of a channel: u16 position, i64 time, u8 code (as in a
// reply), i32 value; by position.
struct HistoryStore::LatestRow {
    // 2 + 8 + 1 + 4 bytes: position at offset 0, time at 2, code at 10, value at 11. unpack() uses
    // these offsets as plain numbers, so a change here goes there too.
    static constexpr int kEntry = 15;
    struct Entry {
        qint64 timeMs = 0;
        qint32 hundredths = 0;
        quint16 position = 0; // as packed
        Reading::State state = Reading::State::Temperature;
        Suspicion suspect = Suspicion::None;
    };
    // 8 + 4 + 2 + 1 + 1 without padding. It holds while the members stay ordered by size and both
    // enums take one byte.
    static_assert(sizeof(Entry) == 16);
    // By position, ascending: 16 bytes a sensor (a tree node was four times that), and the
    // positions of a reply come in order, so a new one goes at the end.
    std::vector<Entry> entries;
    bool dirty = false;
    // The entry of a position, a new one (position 0) when there is none yet.
    Entry &at(int position)
    {
        // The usual case when a row is first filled: a position beyond the last goes to the end
        // without a search. The caller must set the position of a new entry before calling again,
        // since the search needs ascending positions.
        if (entries.empty() || entries.back().position < position) {
            entries.push_back(Entry{});
            return entries.back();
        }
        auto it = std::lower_bound(entries.begin(), entries.end(), position,
                                   [](const Entry &e, int p) { return e.position < p; });
        if (it == entries.end() || it->position != position)
            it = entries.insert(it, Entry{});
        // The reference lasts only until the next new entry, which may move the whole vector.
        return *it;
    }
    // The smallest possible time when there are no entries, so any real reading is newer.
    qint64 newest() const
    {
        qint64 t = std::numeric_limits<qint64>::min();
        for (const Entry &e : entries)
            t = std::max(t, e.timeMs);
        return t;
    }
    QByteArray pack() const
    {
        QByteArray b(qsizetype(entries.size()) * kEntry, Qt::Uninitialized);
        char *p = b.data();
        for (const Entry &e : entries) {
            p = at16(p, e.position);
            p = atLE<8>(p, quint64(e.timeMs));
            *p++ = char(stateCode(e.state) | suspicionCode(e.suspect) << 2);
            p = atLE<4>(p, quint64(qint64(e.hundredths)));
        }
        return b;
    }
    void unpack(const QByteArray &b)
    {
        entries.clear();
        // Steps over whole entries only; bytes left over at the end are ignored.
        for (qsizetype k = 0; k + kEntry <= b.size(); k += kEntry) {
            const char *p = b.constData() + k;
            Entry e;
            e.position = get16(p);
            e.timeMs = get64(p + 2);
            e.state = stateOf(quint8(p[10]) & 3);
            e.suspect = suspicionOf(quint8(p[10]) >> 2 & 3);
            e.hundredths = int(qint32(get32(p + 11)));
            // Going through at() keeps the vector ascending with one entry for each position, even
            // if the bytes were not; of duplicates the last one stands.
            at(e.position) = e;
        }
    }
};

namespace {

// What an hour of a channel keeps once its raw replies are gone: for positions 1 to m, for each
// of the 60 minutes, u8 count (0: none), u16 mean word, u16 low word, u16 high word.
//   u8 1, u16 m, then the entries by position, then minute.
constexpr int kHourEntry = 7;
// 420 bytes for a position, all its minutes together, so one position of an hour is a single run
// of bytes that substr() can cut out.
constexpr int kHourPosition = 60 * kHourEntry;
// A count of 0 means the minute had no temperature and the other three are meaningless. The stored
// count is a byte and stops at 255.
struct HourEntry {
    int count = 0, mean = 0, lo = 0, hi = 0;
};
// Reads seven bytes from p without a check; callers make sure that they are there.
HourEntry hourEntryAt(const char *p)
{
    return {quint8(p[0]), fromWord(get16(p + 1)), fromWord(get16(p + 3)), fromWord(get16(p + 5))};
}

// One rowid for a channel's minute or hour, so that the rows lie by module, channel and time
// without an index: 23 bits of module id, 8 of channel, 32 of minute or hour.
qint64 tierKey(qint64 module, int channel, qint64 slot)
{
    // Module 1, channel 2, slot 3 gives 1108101562371. Clamping keeps the slot out of the
    // channel's bits, with a negative one becoming 0. One channel's rows therefore lie between the
    // keys of slot 0 and slot 0xffffffff, which the range queries and deletes below depend on.
    return module << 40 | qint64(channel & 0xff) << 32 | (std::clamp<qint64>(slot, 0, 0xffffffffLL));
}

// Rounds halves away from zero on both sides: sum 5 of 2 readings gives 12 / 4 = 3, and sum -5
// gives -3. A count of 0 or less gives 0 and avoids a division by zero.
int roundedMean(qint64 sum, int count)
{
    if (count <= 0)
        return 0;
    // Everything is doubled so that half of an odd count needs no fraction.
    const qint64 twice = 2 * sum + (sum >= 0 ? count : -count);
    return int(twice / (2 * count));
}

// Run in order at every open(); IF NOT EXISTS makes that harmless for a file that has the tables.
// moduleId() needs the UNIQUE pair for its ON CONFLICT. The tables without a rowid are laid out by
// their primary key, so a channel's time range is read as neighbouring rows.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS module ("
    " id INTEGER PRIMARY KEY, ipv4 INTEGER NOT NULL, address INTEGER NOT NULL, last_ms INTEGER NOT NULL,"
    " UNIQUE (ipv4, address))",
    // One row per reply: n readings packed in data (see packReply).
    "CREATE TABLE IF NOT EXISTS reply ("
    " module INTEGER NOT NULL, channel INTEGER NOT NULL, time_ms INTEGER NOT NULL, n INTEGER NOT NULL,"
    " data BLOB NOT NULL, PRIMARY KEY (module, channel, time_ms)) WITHOUT ROWID",
    // The suspect readings again, so that a chart finds them without unpacking every reply.
    // suspect: 1 the power-on value 85.00, 2 a jump.
    "CREATE TABLE IF NOT EXISTS suspect ("
    " module INTEGER NOT NULL, channel INTEGER NOT NULL, position INTEGER NOT NULL, time_ms INTEGER NOT NULL,"
    " hundredths INTEGER NOT NULL, suspect INTEGER NOT NULL,"
    " PRIMARY KEY (module, channel, position, time_ms)) WITHOUT ROWID",
    // id: tierKey(module, channel, minute); data: MinuteRow.
    "CREATE TABLE IF NOT EXISTS channel_minute (id INTEGER PRIMARY KEY, data BLOB NOT NULL)",
    // id: tierKey(module, channel, hour); data: the hour's minutes (kHourEntry).
    "CREATE TABLE IF NOT EXISTS channel_hour (id INTEGER PRIMARY KEY, data BLOB NOT NULL)",
    // The newest reading of every sensor of a channel (LatestRow), for the map and the list of
    // modules. id: tierKey(module, channel, 0). A table with a rowid keeps the row of a few
    // kilobytes in its page; one without would spill it into overflow pages on every reply.
    "CREATE TABLE IF NOT EXISTS channel_latest ("
    " id INTEGER PRIMARY KEY, module INTEGER NOT NULL, channel INTEGER NOT NULL, time_ms INTEGER NOT NULL,"
    " data BLOB NOT NULL)",
};

// For a reading out of a raw reply. The minute fields are not touched here;
// ChannelCursor::nextMinute() fills them for aged readings.
StoredReading storedFrom(qint64 timeMs, int channel, const RecordedReading &r)
{
    StoredReading s;
    s.timeMs = timeMs;
    s.channel = channel;
    s.position = r.position;
    s.state = r.state;
    s.hundredths = r.hundredths;
    s.suspect = r.suspect;
    return s;
}

// Expects six columns from `first` on, in this order: time, channel, position, state, hundredths,
// suspicion.
StoredReading storedFrom(const QSqlQuery &q, int first)
{
    StoredReading r;
    r.timeMs = q.value(first).toLongLong();
    r.channel = q.value(first + 1).toInt();
    r.position = q.value(first + 2).toInt();
    r.state = stateOf(q.value(first + 3).toInt());
    r.hundredths = q.value(first + 4).toInt();
    r.suspect = suspicionOf(q.value(first + 5).toInt());
    return r;
}

} // namespace

namespace {

// Looks the text up at the time of the call, so it follows the language then in use. The context
// must match the one in the QT_TRANSLATE_NOOP marks, or the lookup fails and the source text is
// shown.
QString storeText(const char *text)
{
    return QCoreApplication::translate("kx::HistoryStore", text);
}

} // namespace

QString ModuleEntry::ipText() const
{
    return QHostAddress(ipv4).toString();
}

QString ModuleEntry::name() const
{
    return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "地址%1 %2")).arg(address).arg(ipText());
}

// Whole-number arithmetic, so nothing is rounded: 2105 gives 21.05. The sign is put in front
// separately, because -50 / 100 is 0 and would lose the minus of -0.50.
QString hundredthsText(int hundredths)
{
    const int a = std::abs(hundredths);
    return QStringLiteral("%1%2.%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Empty for a reading that is not suspect.
QString suspicionName(Suspicion s)
{
    switch (s) {
    case Suspicion::PowerOnValue:
        return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "上电值"));
    case Suspicion::Jump:
        return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "跳变"));
    case Suspicion::None:
        break;
    }
    return {};
}

// SQLite's extended codes hold the primary code in their low byte, so the mask covers them too:
// 522 & 0xff is 10, an I/O error. An error without a numeric code gives 0 and the general wording.
QString databaseFailureText(const QSqlError &e)
{
    // SQLite's primary result codes; the driver gives them as the native code.
    const int code = e.nativeErrorCode().toInt() & 0xff;
    const char *words = QT_TRANSLATE_NOOP("kx::HistoryStore", "操作失败");
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        words = QT_TRANSLATE_NOOP("kx::HistoryStore", "数据库正被其他程序占用");
        break;
    case 8: // SQLITE_READONLY
    case 3: // SQLITE_PERM
        words = QT_TRANSLATE_NOOP("kx::HistoryStore", "没有写入权限");
        break;
    case 10: // SQLITE_IOERR
        words = QT_TRANSLATE_NOOP("kx::HistoryStore", "读写文件出错");
        break;
    case 11: // SQLITE_CORRUPT
        words = QT_TRANSLATE_NOOP("kx::HistoryStore", "数据库文件已损坏");
        break;
    case 26: // SQLITE_NOTADB
        words = QT_TRANSLATE_NOOP("kx::HistoryStore", "文件不是数据库或已损坏");
        break;
    case 13: // SQLITE_FULL
        words = QT_TRANSLATE_NOOP("kx::HistoryStore", "磁盘空间不足");
        break;
    case 14: // SQLITE_CANTOPEN
        words = QT_TRANSLATE_NOOP("kx::HistoryStore", "无法打开文件");
        break;
    default:
        break;
    }
    // The database's own message says more; the driver's text stands in when there is none.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    // Until here `words` is only marked for translation, and the lookup happens now. Both parts go
    // into one arg() call, so a %1 inside SQLite's message is not taken for a placeholder.
    return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "%1（%2）")).arg(storeText(words), text);
}

// Only reserves the name; the connection itself is added by open() or openReadOnly().
HistoryStore::HistoryStore()
    : m_connection(nextConnectionName())
{
}

HistoryStore::~HistoryStore()
{
    close();
}

void HistoryStore::close()
{
    // The kept statements go first. Qt warns about a connection still in use, and its queries stop
    // working, when removeDatabase() runs while they exist.
    m_insertReply.reset();
    m_cursorStatements.clear();
    if (QSqlDatabase::contains(m_connection)) {
        {
            // In a block of its own, because this handle too must be gone before removeDatabase().
            // The `false` keeps Qt from opening a closed connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

// Returns false every time, so that a caller can write return fail(...). A later failure
// overwrites the text of an earlier one.
bool HistoryStore::fail(const QSqlError &e, const QString &what)
{
    m_error = databaseFailureText(e);
    if (!what.isEmpty())
        m_error = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "%1：%2")).arg(what, m_error);
    return false;
}

// For statements whose result rows nobody reads; the query ends with the call, so it leaves no
// statement open.
bool HistoryStore::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(sql))
        return fail(q.lastError());
    return true;
}

// Returns false every time, so a caller can end with return rollback(). The first error is kept,
// since ROLLBACK may fail itself when SQLite has already undone the transaction, and that message
// would hide the cause.
bool HistoryStore::rollback()
{
    const QString e = m_error;
    exec(QStringLiteral("ROLLBACK"));
    m_error = e;
    dropCaches();
    return false;
}

// Judges a file without changing it. An empty result means that nothing speaks against opening it,
// which includes a missing and an empty file; otherwise the text is the reason. `layout` gets the
// stored layout number, also for a file refused as too new, and 0 when it was not read.
QString HistoryStore::inspect(const QString &path, int *layout)
{
    if (layout)
        *layout = 0;
    const QFileInfo info(path);
    // A link whose target is missing does not count as existing, so it is asked for separately and
    // refused below instead of passing as a missing file. The link test also has to precede
    // isFile(), which looks at the target.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isSymLink())
        return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "是符号链接，不予打开"));
    if (!info.isFile())
        return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "不是普通文件"));
    if (info.size() == 0)
        return {}; // SQLite's empty database: the tables come with the open
    {
        // Tells a foreign file from a database before SQLite is involved. The text has 15
        // characters, and the terminating zero is the 16th byte compared.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "无法读取（%1）")).arg(f.errorString());
        // Every SQLite database begins with these 16 bytes.
        if (f.read(16) != QByteArray("SQLite format 3", 16))
            return storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "文件不是数据库或已损坏（file is not a database）"));
    }
    QString reason;
    // A connection of its own, so the one a store may have open is left alone.
    const QString name = nextConnectionName();
    {
        // The handle and its query live in this block, because both must be destroyed before
        // removeDatabase() below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Immutable: no lock, no journal, no shared-memory file beside it; the file is only read.
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=ro&immutable=1"));
        // Without the URI option SQLite would take the whole string, question mark and all, for a
        // file name. Special characters of the real path are percent-encoded above for the same
        // reason.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!db.open()) {
            reason = databaseFailureText(db.lastError());
        } else {
            QSqlQuery q(db);
            // Reading the schema parses the first page and every table's definition.
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !q.next()) {
                reason = databaseFailureText(q.lastError());
            } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                reason = databaseFailureText(q.lastError());
            } else {
                // An older layout is no reason to refuse, as open() can take it over and
                // convertStep() convert it; only a higher number than this program knows is.
                const int v = q.value(0).toInt();
                if (layout)
                    *layout = v;
                if (v > kSchemaVersion)
                    reason = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "由更新版本的程序写入（版本%1）")).arg(v);
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return reason;
}

// Creates the file when it is missing and insists on write-ahead logging. On failure the store is
// closed again and m_error says why; m_open is set only after the tables are in place. A cacheKiB
// above 0 goes to SQLite as a negative cache_size, which it reads as KiB and not as pages;
// otherwise the default stays.
bool HistoryStore::open(const QString &path, int cacheKiB)
{
    close();
    m_path = path;
    m_error.clear();
    m_readOnly = false;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_error = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "缺少SQLite数据库驱动"));
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // Waits up to five seconds for another connection's lock before reporting the database as
        // busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            fail(db.lastError());
            close();
            return false;
        }
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()) {
        fail(q.lastError());
        // Lets go of the statement so that close() can remove the connection.
        q = QSqlQuery();
        close();
        return false;
    }
    if (q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
        m_error = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "无法使用预写日志（journal_mode %1）")).arg(q.value(0).toString());
        q = QSqlQuery();
        close();
        return false;
    }
    q = QSqlQuery();
    // In WAL mode NORMAL loses no committed transaction when the process dies, only on a power
    // failure, and never corrupts the file.
    if (!exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        (cacheKiB > 0 && !exec(QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKiB))) || !createSchema()) {
        close();
        return false;
    }
    m_open = true;
    return true;
}

// Creates no tables and sets no journal mode. SQLite reads the contents only with the first query,
// so a damaged file may show there and not here. record() and pruneStep() turn a store opened this
// way away through m_readOnly.
bool HistoryStore::openReadOnly(const QString &path)
{
    close();
    m_path = path;
    m_error.clear();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            fail(db.lastError());
            close();
            return false;
        }
    }
    m_open = true;
    m_readOnly = true;
    return true;
}

bool HistoryStore::createSchema()
{
    // IMMEDIATE takes the write lock at once, so a file that cannot be written says so here.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // A failure in any of these undoes them all, so no file is left with half the tables.
    for (const char *sql : kSchema) {
        if (!exec(QString::fromLatin1(sql)))
            return rollback();
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Layout 1 kept one row per reading in table "reading"; while it is there the file is being
    // converted and keeps its old number, so that an interrupted conversion goes on.
    if (!q.exec(
            QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'reading'")) ||
        !q.next()) {
        fail(q.lastError());
        return rollback();
    }
    // convertStep() tests this flag and goes to work only while it is set.
    m_converting = q.value(0).toInt() > 0;
    q = QSqlQuery();
    // Written at every open without an old table, which also gives a newly created file its
    // number.
    if (!m_converting && !exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion)))
        return rollback();
    if (!exec(QStringLiteral("COMMIT")))
        return rollback();
    // Progress need not be stored. Each committed step deletes the rows it moved, so listing what
    // the old table still holds is enough to go on after a restart.
    if (m_converting)
        m_conv = Conversion();
    return true;
}

// The row id of a module, inserted when it is new; 0 means failure, with m_error set. A cached id
// returns at once and does not touch last_ms, which is why modules() prefers the newest time in
// channel_latest.
qint64 HistoryStore::moduleId(quint32 ipv4, quint8 address, qint64 timeMs)
{
    const auto key = std::make_pair(ipv4, address);
    if (auto it = m_moduleIds.find(key); it != m_moduleIds.end())
        return it->second;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // DO UPDATE and not DO NOTHING, because RETURNING gives no row for an insert that did nothing.
    // The max() keeps an older reply from setting the time back.
    q.prepare(
        QStringLiteral("INSERT INTO module (ipv4, address, last_ms) VALUES (?, ?, ?)"
                       " ON CONFLICT (ipv4, address) DO UPDATE SET last_ms = max(last_ms, excluded.last_ms)"
                       " RETURNING id"));
    q.addBindValue(qint64(ipv4));
    q.addBindValue(int(address));
    q.addBindValue(timeMs);
    if (!q.exec() || !q.next()) {
        fail(q.lastError());
        return 0;
    }
    const qint64 id = q.value(0).toLongLong();
    // The row may still be undone with the transaction; rollback() clears this map so that no id
    // without a row survives.
    m_moduleIds[key] = id;
    return id;
}

// Throws away unwritten changes too. That is right after a rollback, and harmless between
// transactions, when flushCaches() has written everything.
void HistoryStore::dropCaches()
{
    m_minutes.clear();
    m_latest.clear();
    m_moduleIds.clear();
}

// From the cache, else from the file, else a new empty row, which reaches the file only once
// something is added. Null means the query failed. The pointer stays valid while other rows are
// added, since the map owns each row separately, but ends with flushCaches() or dropCaches().
HistoryStore::MinuteRow *HistoryStore::minuteRow(qint64 module, int channel, qint64 minute)
{
    const qint64 key = tierKey(module, channel, minute);
    auto it = m_minutes.find(key);
    if (it != m_minutes.end())
        return it->second.get();
    auto row = std::make_unique<MinuteRow>();
    row->module = module;
    row->channel = channel;
    row->minute = minute;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT data FROM channel_minute WHERE id = ?"));
    q.addBindValue(key);
    if (!q.exec()) {
        fail(q.lastError());
        return nullptr;
    }
    // A minute partly written before is continued, not overwritten, so replies after an earlier
    // commit or a restart extend its extremes.
    if (q.next())
        row->unpack(q.value(0).toByteArray());
    return m_minutes.emplace(key, std::move(row)).first->second.get();
}

// The same scheme as minuteRow(), but these rows stay cached after a flush, as the next reply of
// the channel needs its row again.
HistoryStore::LatestRow *HistoryStore::latestRow(qint64 module, int channel)
{
    const Channel key{module, channel};
    auto it = m_latest.find(key);
    if (it != m_latest.end())
        return it->second.get();
    auto row = std::make_unique<LatestRow>();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT data FROM channel_latest WHERE module = ? AND channel = ?"));
    q.addBindValue(module);
    q.addBindValue(channel);
    if (!q.exec()) {
        fail(q.lastError());
        return nullptr;
    }
    if (q.next())
        row->unpack(q.value(0).toByteArray());
    return m_latest.emplace(key, std::move(row)).first->second.get();
}

// Must run inside the caller's transaction. It writes the reply and its suspects at once, but the
// minute and newest rows only in the cache, so the caller has to run flushCaches() before COMMIT.
// A reply without readings leaves no trace and counts as success.
bool HistoryStore::writeReply(qint64 module, const ReplyRecord &r)
{
    if (r.readings.empty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Prepared once and kept until close(), since this statement runs for every reply.
    if (!m_insertReply) {
        m_insertReply = std::make_unique<QSqlQuery>(db);
        if (!m_insertReply->prepare(QStringLiteral(
                "INSERT OR REPLACE INTO reply (module, channel, time_ms, n, data) VALUES (?, ?, ?, ?, ?)"))) {
            const QSqlError e = m_insertReply->lastError();
            // Without this the next call would find the pointer set and run a statement that was
            // never prepared.
            m_insertReply.reset();
            return fail(e);
        }
    }
    // Bound by index in the order of the column list. A reply with the module, channel and
    // millisecond of an earlier one replaces that row.
    QSqlQuery &q = *m_insertReply;
    q.bindValue(0, module);
    q.bindValue(1, r.channel);
    q.bindValue(2, r.timeMs);
    q.bindValue(3, int(r.readings.size()));
    q.bindValue(4, packReply(r.readings));
    if (!q.exec())
        return fail(q.lastError());
    // Resets the statement, so it does not stay active until the next reply.
    q.finish();
    MinuteRow *minute = nullptr;
    LatestRow *latest = latestRow(module, r.channel);
    if (!latest)
        return false;
    // Room for the whole reply at once; this changes the capacity only, no entries appear.
    if (latest->entries.capacity() < r.readings.size())
        latest->entries.reserve(r.readings.size());
    // Rounds down also before 1970, where plain division would round towards zero: 120500 gives
    // minute 2, and -1 gives -60000 / 60000 = -1.
    const qint64 m = r.timeMs >= 0 ? r.timeMs / kMinuteMs : (r.timeMs - kMinuteMs + 1) / kMinuteMs;
    // Thanks to the rounding down this is 0 to 59999: for -1 it is -1 + 60000 = 59999.
    // MinuteRow::add() depends on that range.
    const int off = int(r.timeMs - m * kMinuteMs);
    for (const RecordedReading &x : r.readings) {
        // A position keeps the 16 bits the packed row has room for, here as in the file.
        const quint16 position = quint16(x.position);
        LatestRow::Entry &e = latest->at(position);
        // Position 0 marks an entry just made. Otherwise only a reading as new or newer replaces
        // the entry, so replies arriving late, or old ones moved by convertStep(), do not push out
        // newer values.
        if (e.position == 0 || e.timeMs <= r.timeMs) {
            e = {r.timeMs, x.state == Reading::State::Temperature ? x.hundredths : 0, position, x.state,
                 x.suspect};
            latest->dirty = true;
        }
        // "未接" and "未识" show in the reply and in the newest readings, but have no value for the
        // minute's extremes.
        if (x.state != Reading::State::Temperature)
            continue;
        // Fetched with the first temperature, so a reply without one makes no minute row.
        if (!minute) {
            if (!(minute = minuteRow(module, r.channel, m)))
                return false;
            // A row grows once to the reply's length, not by doubling as positions come.
            if (minute->entries.capacity() < r.readings.size())
                minute->entries.reserve(r.readings.size());
        }
        minute->add(x.position, x.hundredths, off);
        // A suspect value has already gone into the minute's extremes above; it is listed here in
        // addition.
        if (x.suspect != Suspicion::None) {
            QSqlQuery s(db);
            s.prepare(QStringLiteral(
                "INSERT OR REPLACE INTO suspect"
                " (module, channel, position, time_ms, hundredths, suspect) VALUES (?, ?, ?, ?, ?, ?)"));
            for (const QVariant &v :
                 {QVariant(module), QVariant(r.channel), QVariant(x.position), QVariant(r.timeMs),
                  QVariant(x.hundredths), QVariant(suspicionCode(x.suspect))})
                s.addBindValue(v);
            if (!s.exec())
                return fail(s.lastError());
        }
    }
    return true;
}

// Writes the changed rows and must run in the same transaction as the replies they come from. The
// dirty marks are cleared before COMMIT, so if that fails the rows must be dropped by rollback(),
// or the changes would be taken for written.
bool HistoryStore::flushCaches()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO channel_minute (id, data) VALUES (?, ?)"));
    // The newest minute of each channel stays in memory for the replies still to come.
    std::map<Channel, qint64> newest;
    for (auto &[key, row] : m_minutes) {
        // Clean rows count here as well, because the loop below decides by the newest minute
        // whether a row stays.
        auto [it, added] = newest.try_emplace(Channel{row->module, row->channel}, row->minute);
        if (!added)
            it->second = std::max(it->second, row->minute);
        if (!row->dirty)
            continue;
        q.bindValue(0, key);
        q.bindValue(1, row->pack());
        if (!q.exec())
            return fail(q.lastError());
        row->dirty = false;
    }
    // A second pass, since a channel's newest minute is known only when all rows have been seen.
    // Everything dropped here has been written above.
    for (auto it = m_minutes.begin(); it != m_minutes.end();) {
        if (newest[Channel{it->second->module, it->second->channel}] != it->second->minute)
            it = m_minutes.erase(it);
        else
            ++it;
    }
    QSqlQuery l(db);
    l.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO channel_latest (id, module, channel, time_ms, data) VALUES (?, ?, ?, ?, ?)"));
    for (auto &[key, row] : m_latest) {
        if (!row->dirty)
            continue;
        // Slot 0 gives each channel one fixed id, so the row is replaced in place.
        l.bindValue(0, tierKey(key.module, key.channel, 0));
        l.bindValue(1, key.module);
        l.bindValue(2, key.channel);
        // A copy of the newest time outside the blob, so that modules() can sort by it in SQL.
        l.bindValue(3, row->newest());
        l.bindValue(4, row->pack());
        if (!l.exec())
            return fail(l.lastError());
        row->dirty = false;
    }
    return true;
}

// All replies go in or none. Returns false with m_error set when the store is not open for writing
// or any step fails.
bool HistoryStore::record(std::span<const ReplyRecord> replies)
{
    if (!m_open || m_readOnly) {
        m_error = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "数据库未打开"));
        return false;
    }
    // Nothing has begun when this fails, so there is nothing to roll back.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    for (const ReplyRecord &r : replies) {
        const qint64 id = moduleId(r.ipv4, r.address, r.timeMs);
        if (id == 0 || !writeReply(id, r))
            return rollback();
    }
    // The cached rows go in before COMMIT, so the file never shows replies without their minutes
    // and newest readings.
    if (!flushCaches() || !exec(QStringLiteral("COMMIT")))
        return rollback();
    return true;
}

// One cutoff for both purposes: what is older is deleted, and no hour is folded into minutes.
int HistoryStore::pruneStep(qint64 cutoffMs, int batch)
{
    return pruneStep(cutoffMs, cutoffMs, batch);
}

// Folds one hour of a channel into its channel_hour row and deletes the hour's replies, suspects
// and minute rows. Returns the number of raw readings removed, or -1. Relies on the transaction of
// pruneStep(), because the new row and the deletions must stand or fall together.
int HistoryStore::ageHour(const Channel &c, qint64 hour)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    const qint64 key = tierKey(c.module, c.channel, hour);
    int m = 0;
    // Index is (position - 1) * 60 + minute, as in the stored row: position 3, minute 5 is 125.
    std::vector<HourEntry> entries; // [position][minute]
    q.prepare(QStringLiteral("SELECT data FROM channel_hour WHERE id = ?"));
    q.addBindValue(key);
    if (!q.exec()) {
        fail(q.lastError());
        return -1;
    }
    // The hour may have been folded before and received late replies since; what it holds is read
    // so that the new readings are merged into it.
    if (q.next()) {
        const QByteArray b = q.value(0).toByteArray();
        if (b.size() >= 3 && b[0] == 1) {
            // No more positions than the bytes really hold, as the loop below reads all of them.
            m = int(std::min<qsizetype>(get16(b.constData() + 1), (b.size() - 3) / kHourPosition));
            entries.resize(size_t(m) * 60);
            for (int k = 0; k < m * 60; ++k)
                entries[size_t(k)] = hourEntryAt(b.constData() + 3 + k * kHourEntry);
        }
    }
    // The hour's raw replies: count, sum and extremes of every position and minute.
    struct Acc {
        int count = 0;
        qint64 sum = 0;
        int lo = 0, hi = 0;
    };
    std::vector<Acc> acc; // [position][minute]
    q.prepare(QStringLiteral(
        "SELECT time_ms, data FROM reply WHERE module = ? AND channel = ? AND time_ms >= ? AND "
        "time_ms < ?"));
    for (const QVariant &v :
         {QVariant(c.module), QVariant(c.channel), QVariant(hour * kHourMs), QVariant((hour + 1) * kHourMs)})
        q.addBindValue(v);
    if (!q.exec()) {
        fail(q.lastError());
        return -1;
    }
    int removed = 0;
    while (q.next()) {
        const int minute = int((q.value(0).toLongLong() - hour * kHourMs) / kMinuteMs);
        const std::vector<RecordedReading> readings = unpackReply(q.value(1).toByteArray());
        // Counts each reading, also those without a temperature, since this number is set against
        // the caller's budget.
        removed += int(readings.size());
        for (const RecordedReading &r : readings) {
            if (r.state != Reading::State::Temperature || r.position < 1 || r.position > 0xffff ||
                minute < 0 || minute >= 60)
                continue;
            // Grows by whole positions of 60 minutes, so the size divided by 60 is the number of
            // positions.
            if (acc.size() < size_t(r.position) * 60)
                acc.resize(size_t(r.position) * 60);
            Acc &x = acc[size_t(r.position - 1) * 60 + size_t(minute)];
            // The value as a word can hold it, so mean and extremes are formed from what can be
            // stored.
            const int v = fromWord(wordOf(r.hundredths));
            // With a count of 0 the extremes are still the initial zeros and must not take part in
            // the comparison, or a minute of positive values would have the low 0. The count
            // therefore goes up only afterwards.
            x.lo = x.count ? std::min(x.lo, v) : v;
            x.hi = x.count ? std::max(x.hi, v) : v;
            ++x.count;
            x.sum += v;
        }
    }
    // Only ever grows, so positions known from the stored row alone are kept. The header's m has
    // to follow the new size.
    if (acc.size() > entries.size()) {
        entries.resize(acc.size());
        m = int(acc.size() / 60);
    }
    for (size_t k = 0; k < acc.size(); ++k) {
        const Acc &x = acc[k];
        if (x.count == 0)
            continue;
        HourEntry &h = entries[k];
        if (h.count == 0) {
            // The mean uses the true count; only the stored count is capped, to fit its byte.
            h = {std::min(x.count, 255), roundedMean(x.sum, x.count), x.lo, x.hi};
        } else {
            // Weighted by the counts: 3 readings of mean 2000 and one of 2400 give (6000 + 2400) /
            // 4 = 2100. This must come before the next line, which changes h.count.
            h.mean = roundedMean(qint64(h.mean) * h.count + x.sum, h.count + x.count);
            h.count = std::min(h.count + x.count, 255);
            h.lo = std::min(h.lo, x.lo);
            h.hi = std::max(h.hi, x.hi);
        }
    }
    QByteArray b;
    b.reserve(3 + qsizetype(entries.size()) * kHourEntry);
    b.append(char(1));
    put16(b, m);
    for (const HourEntry &h : entries) {
        b.append(char(h.count));
        put16(b, wordOf(h.mean));
        put16(b, wordOf(h.lo));
        put16(b, wordOf(h.hi));
    }
    // An hour of nothing but readings without a temperature has m = 0 and gets no row.
    if (m > 0) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO channel_hour (id, data) VALUES (?, ?)"));
        q.addBindValue(key);
        q.addBindValue(b);
        if (!q.exec()) {
            fail(q.lastError());
            return -1;
        }
    }
    // Both ends included: hour 10 covers the minutes 600 to 659. The hour row has their extremes
    // now.
    q.prepare(QStringLiteral("DELETE FROM channel_minute WHERE id >= ? AND id <= ?"));
    q.addBindValue(tierKey(c.module, c.channel, hour * 60));
    q.addBindValue(tierKey(c.module, c.channel, hour * 60 + 59));
    if (!q.exec()) {
        fail(q.lastError());
        return -1;
    }
    // A table name cannot be a bound value, so it is put into the text; it comes from this fixed
    // list.
    for (const char *table : {"reply", "suspect"}) {
        q.prepare(
            QStringLiteral("DELETE FROM %1 WHERE module = ? AND channel = ? AND time_ms >= ? AND time_ms < ?")
                .arg(QLatin1String(table)));
        for (const QVariant &v : {QVariant(c.module), QVariant(c.channel), QVariant(hour * kHourMs),
                                  QVariant((hour + 1) * kHourMs)})
            q.addBindValue(v);
        if (!q.exec()) {
            fail(q.lastError());
            return -1;
        }
    }
    return removed;
}

// Three stages for one channel: delete replies before the keep cutoff, fold whole hours before the
// raw cutoff, then clear old hours and sensors. Stops when the budget of readings is used up, with
// *done false, and is called again to go on; finished work is gone from the tables, so it needs no
// bookmark. Returns the readings removed, or -1. mayExceed lets a step begin with a reply larger
// than the budget, without which it could never get past it.
int HistoryStore::pruneChannel(const Channel &c, qint64 rawCutoffMs, qint64 keepCutoffMs, int budget,
                               bool mayExceed, bool *done)
{
    *done = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    int removed = 0;
    // The smallest possible time as the keep cutoff stands for keeping everything.
    const bool keepAll = keepCutoffMs == std::numeric_limits<qint64>::min();
    // Replies older than the keep cutoff, oldest first, whole, at most the budget unless the first
    // alone is more.
    if (!keepAll) {
        // Every stored reply has at least one reading, so more replies than the budget are of no
        // use; the one extra row shows whether some remain.
        q.prepare(
            QStringLiteral("SELECT time_ms, n FROM reply WHERE module = ? AND channel = ? AND time_ms < ?"
                           " ORDER BY time_ms LIMIT ?"));
        for (const QVariant &v :
             {QVariant(c.module), QVariant(c.channel), QVariant(keepCutoffMs), QVariant(budget + 1)})
            q.addBindValue(v);
        if (!q.exec()) {
            fail(q.lastError());
            return -1;
        }
        bool more = false, any = false;
        qint64 bound = 0;
        while (q.next()) {
            const int n = q.value(1).toInt();
            // With a budget of 500 and replies of 160 readings, three are taken (480), and the
            // fourth would make 640 and waits for the next step.
            if (removed + n > budget && (removed > 0 || !mayExceed)) {
                more = true;
                break;
            }
            removed += n;
            // Time of the last reply that fits. The deletes go up to and including it.
            bound = q.value(0).toLongLong();
            any = true;
            if (removed >= budget) {
                // The budget is met exactly, so one more row is looked at to learn whether this
                // stage is finished.
                more = q.next();
                break;
            }
        }
        q.finish();
        if (any) {
            // Suspects repeat readings of the replies and go with them, up to the same time.
            for (const char *table : {"reply", "suspect"}) {
                q.prepare(QStringLiteral("DELETE FROM %1 WHERE module = ? AND channel = ? AND time_ms <= ?")
                              .arg(QLatin1String(table)));
                for (const QVariant &v : {QVariant(c.module), QVariant(c.channel), QVariant(bound)})
                    q.addBindValue(v);
                if (!q.exec()) {
                    fail(q.lastError());
                    return -1;
                }
            }
        }
        // Replies before the cutoff remain, so the later stages wait and *done stays false.
        if (more)
            return removed;
        // Whole minutes before the cutoff; the minute it falls in keeps its extremes.
        if (keepCutoffMs > 0) {
            // The end is excluded: a cutoff 30 seconds into minute 100 deletes up to minute 99.
            q.prepare(QStringLiteral("DELETE FROM channel_minute WHERE id >= ? AND id < ?"));
            q.addBindValue(tierKey(c.module, c.channel, 0));
            q.addBindValue(tierKey(c.module, c.channel, keepCutoffMs / kMinuteMs));
            if (!q.exec()) {
                fail(q.lastError());
                return -1;
            }
        }
    }
    // Whole hours older than the raw cutoff keep their minutes only.
    if (rawCutoffMs > keepCutoffMs && rawCutoffMs > 0) {
        // Rounded down, so the hour the cutoff falls in stays raw: with a cutoff at 10:30, the
        // hour from 9 to 10 is the last one folded.
        const qint64 boundary = rawCutoffMs / kHourMs;
        const qint64 from = keepAll || keepCutoffMs < 0 ? 0 : keepCutoffMs;
        // Takes the oldest hour that still has a reply or a minute row. ageHour() deletes both
        // kinds for that hour, so every round makes progress and the loop ends.
        for (;;) {
            std::optional<qint64> hour;
            q.prepare(QStringLiteral("SELECT min(time_ms) FROM reply WHERE module = ? AND channel = ? AND "
                                     "time_ms >= ? AND time_ms < ?"));
            for (const QVariant &v :
                 {QVariant(c.module), QVariant(c.channel), QVariant(from), QVariant(boundary * kHourMs)})
                q.addBindValue(v);
            if (!q.exec() || !q.next()) {
                fail(q.lastError());
                return -1;
            }
            if (!q.value(0).isNull())
                hour = q.value(0).toLongLong() / kHourMs;
            q.prepare(QStringLiteral("SELECT min(id) FROM channel_minute WHERE id >= ? AND id < ?"));
            q.addBindValue(tierKey(c.module, c.channel, from / kMinuteMs));
            q.addBindValue(tierKey(c.module, c.channel, boundary * 60));
            if (!q.exec() || !q.next()) {
                fail(q.lastError());
                return -1;
            }
            if (!q.value(0).isNull()) {
                // The low 32 bits of the key are the minute; 60 of them make the hour.
                const qint64 h = (q.value(0).toLongLong() & 0xffffffffLL) / 60;
                hour = hour ? std::min(*hour, h) : h;
            }
            q.finish();
            if (!hour)
                break;
            // Tested only when another hour is known to exist, so a channel that has just been
            // finished is not reported as unfinished. An hour is folded whole, even when that goes
            // beyond the budget.
            if (removed >= budget)
                return removed;
            const int n = ageHour(c, *hour);
            if (n < 0)
                return -1;
            removed += n;
        }
    }
    if (!keepAll && keepCutoffMs > 0) {
        // Only hours that end before the cutoff; the one it falls in stays complete.
        q.prepare(QStringLiteral("DELETE FROM channel_hour WHERE id >= ? AND id < ?"));
        q.addBindValue(tierKey(c.module, c.channel, 0));
        q.addBindValue(tierKey(c.module, c.channel, keepCutoffMs / kHourMs));
        if (!q.exec()) {
            fail(q.lastError());
            return -1;
        }
        // Read from the file and not from the cache, which pruneStep() has emptied before.
        LatestRow latest;
        q.prepare(QStringLiteral("SELECT data FROM channel_latest WHERE module = ? AND channel = ?"));
        q.addBindValue(c.module);
        q.addBindValue(c.channel);
        if (!q.exec()) {
            fail(q.lastError());
            return -1;
        }
        if (q.next())
            latest.unpack(q.value(0).toByteArray());
        q.finish();
        const size_t before = latest.entries.size();
        // Drops the sensors not heard from since the cutoff, so they leave the map.
        std::erase_if(latest.entries, [&](const LatestRow::Entry &e) { return e.timeMs < keepCutoffMs; });
        if (latest.entries.empty()) {
            // Nothing of the channel is new enough: whatever is left of it goes.
            for (const char *table : {"reply", "suspect", "channel_latest"}) {
                q.prepare(QStringLiteral("DELETE FROM %1 WHERE module = ? AND channel = ?")
                              .arg(QLatin1String(table)));
                q.addBindValue(c.module);
                q.addBindValue(c.channel);
                if (!q.exec()) {
                    fail(q.lastError());
                    return -1;
                }
            }
            // These tables know the channel only through the key, so the range runs over all
            // possible slots of it.
            for (const char *table : {"channel_minute", "channel_hour"}) {
                q.prepare(
                    QStringLiteral("DELETE FROM %1 WHERE id >= ? AND id <= ?").arg(QLatin1String(table)));
                q.addBindValue(tierKey(c.module, c.channel, 0));
                q.addBindValue(tierKey(c.module, c.channel, 0xffffffffLL));
                if (!q.exec()) {
                    fail(q.lastError());
                    return -1;
                }
            }
        } else if (latest.entries.size() != before) {
            // Only when sensors were dropped. time_ms is set along with the blob, because
            // modules() reads that copy.
            q.prepare(QStringLiteral(
                "UPDATE channel_latest SET time_ms = ?, data = ? WHERE module = ? AND channel = ?"));
            q.addBindValue(latest.newest());
            q.addBindValue(latest.pack());
            q.addBindValue(c.module);
            q.addBindValue(c.channel);
            if (!q.exec()) {
                fail(q.lastError());
                return -1;
            }
        }
    }
    *done = true;
    return removed;
}

// One transaction of about `batch` readings, so that a long prune can be spread over many calls.
// The channel list and the place in it are kept between calls. Returns the readings removed, or
// -1; with a batch above 0, a 0 means every channel is through.
int HistoryStore::pruneStep(qint64 rawCutoffMs, qint64 keepCutoffMs, int batch)
{
    if (!m_open || m_readOnly) {
        m_error = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "数据库未打开"));
        return -1;
    }
    // Replies cannot be kept raw for longer than they are kept at all.
    rawCutoffMs = std::max(rawCutoffMs, keepCutoffMs);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Other cutoffs start a new round at the first channel. A caller that computes them from the
    // current time should therefore hold them fixed until the round is through.
    if (!m_pruning || m_pruneRaw != rawCutoffMs || m_pruneKeep != keepCutoffMs) {
        m_pruneChannels.clear();
        m_pruneNext = 0;
        m_pruneRaw = rawCutoffMs;
        m_pruneKeep = keepCutoffMs;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT module, channel FROM channel_latest ORDER BY module, channel"))) {
            fail(q.lastError());
            return -1;
        }
        while (q.next())
            m_pruneChannels.push_back({q.value(0).toLongLong(), q.value(1).toInt()});
        m_pruning = true;
    }
    // The rows a prune rewrites are read again by the next record.
    dropCaches();
    // The place in the list may have moved on for work that is now undone, so the next call has to
    // build the list again.
    auto failed = [this] {
        rollback();
        m_pruning = false;
        return -1;
    };
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return -1;
    int removed = 0;
    while (removed < batch && m_pruneNext < m_pruneChannels.size()) {
        bool done = false;
        // The channel gets what is left of the batch and may exceed it only as the first to remove
        // something in this call.
        const int n = pruneChannel(m_pruneChannels[m_pruneNext], rawCutoffMs, keepCutoffMs, batch - removed,
                                   removed == 0, &done);
        if (n < 0)
            return failed();
        removed += n;
        if (done)
            ++m_pruneNext;
        else if (n == 0)
            break;
    }
    // Every channel is through. A module without a channel_latest row has no data left and goes as
    // well.
    if (m_pruneNext >= m_pruneChannels.size()) {
        if (!exec(QStringLiteral("DELETE FROM module WHERE id NOT IN (SELECT module FROM channel_latest)")))
            return failed();
        m_pruning = false;
    }
    if (!exec(QStringLiteral("COMMIT")))
        return failed();
    return removed;
}

// Lists the channels that still have rows in the old table; convertStep() then works through them
// in this order.
bool HistoryStore::startConversion()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    m_conv = Conversion();
    // Each channel of the old table by a seek of its primary key, not a scan of every reading.
    qint64 module = std::numeric_limits<qint64>::min();
    int channel = std::numeric_limits<int>::min();
    for (;;) {
        // Compares the pair as a whole: after (1, 2) comes the first row of (1, 3) or, failing
        // that, of module 2. The smallest possible values at the start come before any row.
        q.prepare(QStringLiteral("SELECT module, channel FROM reading WHERE (module, channel) > (?, ?)"
                                 " ORDER BY module, channel LIMIT 1"));
        q.addBindValue(module);
        q.addBindValue(channel);
        if (!q.exec())
            return fail(q.lastError());
        if (!q.next())
            break;
        module = q.value(0).toLongLong();
        channel = q.value(1).toInt();
        m_conv.channels.push_back({module, channel});
    }
    m_conv.started = true;
    return true;
}

// From 0 to 1, and 1 when there is nothing to convert. Finished channels count whole and the
// current one by the time covered: with one of 4 done and half of the second, (1 + 0.5) / 4 =
// 0.375.
double HistoryStore::conversionProgress() const
{
    if (!m_converting)
        return 1;
    if (m_conv.channels.empty())
        return 0;
    double part = 0;
    if (m_conv.channelStarted && m_conv.last > m_conv.first)
        part =
            std::clamp(double(m_conv.cursor - m_conv.first) / double(m_conv.last - m_conv.first), 0.0, 1.0);
    return std::min((double(m_conv.next) + part) / double(m_conv.channels.size()), 1.0);
}

// Moves about `batch` readings of the old table in one transaction, window of time by window, and
// returns how many, or -1. A window is moved whole, so the number can be above the batch. Returns
// 0 when nothing is left to convert. The old tables go in the step that moves the last reading.
int HistoryStore::convertStep(int batch)
{
    if (!m_converting)
        return 0;
    if (!m_open || m_readOnly) {
        m_error = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "数据库未打开"));
        return -1;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return -1;
    // rollback() returns false, so this expression, here and below, gives -1.
    if (!m_conv.started && !startConversion())
        return rollback() ? 0 : -1;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    int moved = 0;
    // The time of a sensor's first reading from `from` on, or of its last one with `newest`; no
    // value when there is none.
    auto oneSensor = [&](const Channel &c, int position, qint64 from, bool newest) -> std::optional<qint64> {
        q.prepare(
            QStringLiteral("SELECT time_ms FROM reading WHERE module = ? AND channel = ? AND position = ?"
                           " AND time_ms >= ? ORDER BY time_ms %1 LIMIT 1")
                .arg(newest ? QStringLiteral("DESC") : QString()));
        for (const QVariant &v :
             {QVariant(c.module), QVariant(c.channel), QVariant(position), QVariant(from)})
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    };
    while (moved < batch && m_conv.next < m_conv.channels.size()) {
        const Channel c = m_conv.channels[m_conv.next];
        // Once per channel: finds its positions and the time from its first to its last reading.
        if (!m_conv.channelStarted) {
            m_conv.positions.clear();
            // Each query asks for the next larger position, so a sensor costs one lookup and not a
            // pass over its readings.
            int position = std::numeric_limits<int>::min();
            for (;;) {
                q.prepare(QStringLiteral(
                    "SELECT position FROM reading WHERE module = ? AND channel = ? AND position > ?"
                    " ORDER BY position LIMIT 1"));
                q.addBindValue(c.module);
                q.addBindValue(c.channel);
                q.addBindValue(position);
                if (!q.exec()) {
                    fail(q.lastError());
                    return rollback() ? 0 : -1;
                }
                if (!q.next())
                    break;
                position = q.value(0).toInt();
                m_conv.positions.push_back(position);
            }
            m_conv.first = std::numeric_limits<qint64>::max();
            m_conv.last = std::numeric_limits<qint64>::min();
            for (int p : m_conv.positions) {
                if (auto t = oneSensor(c, p, std::numeric_limits<qint64>::min(), false))
                    m_conv.first = std::min(m_conv.first, *t);
                if (auto t = oneSensor(c, p, std::numeric_limits<qint64>::min(), true))
                    m_conv.last = std::max(m_conv.last, *t);
            }
            m_conv.cursor = m_conv.first;
            // Begins with one minute and is adjusted below to how densely the channel was
            // recorded.
            m_conv.window = 60000;
            m_conv.channelStarted = true;
            if (m_conv.positions.empty() || m_conv.first > m_conv.last) {
                ++m_conv.next;
                m_conv.channelStarted = false;
                continue;
            }
        }
        const qint64 from = m_conv.cursor;
        // `to` is excluded, so the last window ends one past the last reading: last 100000, window
        // 60000 and from 50000 give 100001. The test subtracts instead of adding, so from + window
        // is formed only when it stays within the range.
        const qint64 to = from > m_conv.last - m_conv.window ? m_conv.last + 1 : from + m_conv.window;
        // One placeholder for each position. The SELECT and the DELETE share this condition and
        // the values of bind(), so exactly the rows that were read are deleted.
        QString in;
        for (size_t k = 0; k < m_conv.positions.size(); ++k)
            in += k == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        const QString where =
            QStringLiteral(
                " WHERE module = ? AND channel = ? AND position IN (%1) AND time_ms >= ? AND time_ms < ?")
                .arg(in);
        auto bind = [&] {
            q.addBindValue(c.module);
            q.addBindValue(c.channel);
            for (int p : m_conv.positions)
                q.addBindValue(p);
            q.addBindValue(from);
            q.addBindValue(to);
        };
        q.prepare(QStringLiteral("SELECT time_ms, position, state, hundredths, suspect FROM reading") +
                  where);
        bind();
        if (!q.exec()) {
            fail(q.lastError());
            return rollback() ? 0 : -1;
        }
        // The old table had a row for each reading; those of one channel and millisecond are put
        // together as a reply again.
        std::map<qint64, std::vector<RecordedReading>> replies;
        int rows = 0;
        while (q.next()) {
            RecordedReading r;
            r.position = q.value(1).toInt();
            r.state = stateOf(q.value(2).toInt());
            r.hundredths = r.state == Reading::State::Temperature ? q.value(3).toInt() : 0;
            r.suspect = suspicionOf(q.value(4).toInt());
            replies[q.value(0).toLongLong()].push_back(r);
            ++rows;
        }
        // next() is false at the end and also after an error. Without this test a broken read
        // would pass for a short window, and the DELETE below would remove rows nobody had read.
        if (q.lastError().isValid()) {
            fail(q.lastError());
            return rollback() ? 0 : -1;
        }
        for (auto &[t, readings] : replies) {
            // In order of position, so that packReply() can leave the position list out when they
            // run from 1 to n.
            std::sort(
                readings.begin(), readings.end(),
                [](const RecordedReading &a, const RecordedReading &b) { return a.position < b.position; });
            ReplyRecord r;
            r.timeMs = t;
            r.channel = c.channel;
            r.readings = std::move(readings);
            if (!writeReply(c.module, r))
                return rollback() ? 0 : -1;
        }
        q.prepare(QStringLiteral("DELETE FROM reading") + where);
        bind();
        if (!q.exec()) {
            fail(q.lastError());
            return rollback() ? 0 : -1;
        }
        moved += rows;
        m_conv.cursor = to;
        // Keeps a window near the batch size: with a batch of 4000, fewer than 1000 rows double
        // it, up to a day, and more than 4000 halve it, down to one second.
        if (rows < batch / 4)
            m_conv.window = std::min<qint64>(m_conv.window * 2, 24 * kHourMs);
        else if (rows > batch)
            m_conv.window = std::max<qint64>(m_conv.window / 2, 1000);
        // Beyond the last reading, so the next round sets up the next channel.
        if (m_conv.cursor > m_conv.last) {
            ++m_conv.next;
            m_conv.channelStarted = false;
        } else if (rows == 0) {
            // A gap: on from the next reading of any sensor of the channel.
            std::optional<qint64> next;
            for (int p : m_conv.positions)
                if (auto t = oneSensor(c, p, m_conv.cursor, false))
                    next = next ? std::min(*next, *t) : *t;
            if (next) {
                m_conv.cursor = *next;
            } else {
                ++m_conv.next;
                m_conv.channelStarted = false;
            }
        }
    }
    // An active statement on the old table would make DROP TABLE fail as locked.
    q = QSqlQuery();
    // The minutes and newest readings of the moved replies must be in the file before the old rows
    // are gone for good.
    if (!flushCaches())
        return rollback() ? 0 : -1;
    bool finished = false;
    if (m_conv.next >= m_conv.channels.size()) {
        // Every reading is in the new tables; the old ones held nothing else that is not derived.
        for (const char *sql :
             {"DROP TABLE reading", "DROP TABLE IF EXISTS minute", "DROP TABLE IF EXISTS latest"}) {
            if (!exec(QString::fromLatin1(sql)))
                return rollback() ? 0 : -1;
        }
        // In the same transaction as the drops, so the file carries the new number only when the
        // old table is really gone.
        if (!exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion)))
            return rollback() ? 0 : -1;
        finished = true;
    }
    if (!exec(QStringLiteral("COMMIT")))
        return rollback() ? 0 : -1;
    if (finished) {
        // Only after COMMIT, when the file has really changed its layout.
        m_converting = false;
        m_conv = Conversion();
        // The pages the old rows took are free now; give them back to the disk when they are many.
        QSqlQuery f(db);
        if (f.exec(QStringLiteral("PRAGMA freelist_count")) && f.next() && f.value(0).toLongLong() > 256) {
            // VACUUM refuses to run while a statement is active.
            f = QSqlQuery();
            exec(QStringLiteral("VACUUM"));
            // In WAL mode the rewritten pages are in the log first; this moves them into the file
            // and cuts the log to nothing.
            exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        // The conversion itself has succeeded. If VACUUM failed, the free pages merely stay in the
        // file, so its message is not passed on as an error.
        m_error.clear();
    }
    return moved;
}

// The module heard from last comes first, equal times by id. last_ms serves only for a module
// without newest readings. A failed query gives an empty list and sets m_error.
QList<ModuleEntry> HistoryStore::modules()
{
    QList<ModuleEntry> out;
    if (!m_open)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT m.id, m.ipv4, m.address, coalesce((SELECT max(l.time_ms) FROM channel_latest l"
            " WHERE l.module = m.id), m.last_ms) AS t"
            " FROM module m ORDER BY t DESC, m.id"))) {
        fail(q.lastError());
        return out;
    }
    while (q.next()) {
        ModuleEntry m;
        m.id = q.value(0).toLongLong();
        m.ipv4 = quint32(q.value(1).toLongLong());
        m.address = quint8(q.value(2).toInt());
        m.lastMs = q.value(3).toLongLong();
        out.append(m);
    }
    return out;
}

// The newest reading of each sensor, by channel and then by position, as LatestRow keeps them
// ascending.
QList<StoredReading> HistoryStore::latest(qint64 module)
{
    QList<StoredReading> out;
    if (!m_open)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT channel, data FROM channel_latest WHERE module = ? ORDER BY channel"));
    q.addBindValue(module);
    if (!q.exec()) {
        fail(q.lastError());
        return out;
    }
    while (q.next()) {
        LatestRow row;
        row.unpack(q.value(1).toByteArray());
        for (const LatestRow::Entry &e : row.entries) {
            StoredReading r;
            r.timeMs = e.timeMs;
            r.channel = q.value(0).toInt();
            r.position = e.position;
            r.state = e.state;
            r.hundredths = e.hundredths;
            r.suspect = e.suspect;
            out.append(r);
        }
    }
    return out;
}

namespace {

// The reading of one position in a packed reply, without unpacking the rest.
std::optional<RecordedReading> replyReadingAt(const QByteArray &b, int position)
{
    if (b.size() < kReplyHeader || (quint8(b[0]) & 0xf0) != 0x10)
        return std::nullopt;
    const char *p = b.constData();
    const bool listed = p[0] & 1;
    const int n = get16(p + 1), e = get16(p + 3);
    if (b.size() < kReplyHeader + qsizetype(n) * (listed ? 4 : 2) + qsizetype(e) * 3)
        return std::nullopt;
    // In a dense reply the position gives the index directly; in a listed one it has to be
    // searched for.
    int k = position - 1;
    if (listed) {
        k = -1;
        for (int j = 0; j < n; ++j)
            if (get16(p + kReplyHeader + 2 * j) == position) {
                k = j;
                break;
            }
    }
    if (k < 0 || k >= n)
        return std::nullopt;
    // Without exceptions the word is the exact, unsuspected temperature. This shortcut matters for
    // a chart, which reads one position out of very many replies.
    if (e == 0) {
        const char *words = p + kReplyHeader + (listed ? 2 * n : 0);
        return RecordedReading{position, Reading::State::Temperature, fromWord(get16(words + 2 * k)),
                               Suspicion::None};
    }
    // Some reading is an exception, perhaps this one, so the full decoder settles state, suspicion
    // and wide value.
    const std::vector<RecordedReading> all = unpackReply(b);
    if (size_t(k) >= all.size())
        return std::nullopt;
    return all[size_t(k)];
}

} // namespace

// The points of one sensor from fromMs up to but not including toMs, thinned out for a chart. Aged
// hours come from channel_hour, the rest from minute rows or raw replies depending on the zoom,
// and then at most two points remain for each of the `columns` slices. They are in order of time.
// A range or number that makes no sense gives an empty list.
QList<TrendPoint> HistoryStore::trend(qint64 module, int channel, int position, qint64 fromMs, qint64 toMs,
                                      int columns, TrendInfo *info)
{
    QList<TrendPoint> out;
    if (info)
        *info = TrendInfo();
    if (!m_open || toMs <= fromMs || columns <= 0 || position < 1)
        return out;
    const qint64 span = toMs - fromMs;
    // A week over 800 columns is 756000 ms for each column and uses the minute rows; six hours are
    // 27000 ms and read the raw replies.
    const bool byMinute = span / columns >= kMinuteMs;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    std::vector<TrendPoint> points;
    const qint64 firstMinute = (fromMs >= 0 ? fromMs : 0) / kMinuteMs;
    const qint64 lastMinute = (toMs - 1 >= 0 ? toMs - 1 : 0) / kMinuteMs;
    // The hour and minute rows are fetched whole and may reach beyond either end of the range, so
    // their points are tested one by one.
    auto keep = [&](qint64 t, int v) {
        if (t >= fromMs && t < toMs)
            points.push_back({t, v});
    };
    // Where only minutes are left: the lowest and the highest of each, a third and two thirds into it.
    q.prepare(QStringLiteral(
        "SELECT id, substr(data, 1, 3), substr(data, ?, ?) FROM channel_hour WHERE id >= ? AND id <= ?"));
    // substr() counts from 1 and the header has 3 bytes, so position 1 begins at byte 4 and
    // position 3 at 4 + 2 * 420 = 844. Only this position's part of a large row is handed over.
    q.addBindValue(4 + (position - 1) * kHourPosition);
    q.addBindValue(kHourPosition);
    q.addBindValue(tierKey(module, channel, firstMinute / 60));
    q.addBindValue(tierKey(module, channel, lastMinute / 60));
    if (!q.exec()) {
        fail(q.lastError());
        return {};
    }
    while (q.next()) {
        const QByteArray head = q.value(1).toByteArray();
        const QByteArray e = q.value(2).toByteArray();
        // A row may end before the position asked for; substr() then gives fewer bytes than
        // hourEntryAt() reads.
        if (head.size() < 3 || head[0] != 1 || get16(head.constData() + 1) < position ||
            e.size() < kHourPosition)
            continue;
        const qint64 hourStart = (q.value(0).toLongLong() & 0xffffffffLL) * kHourMs;
        for (int m = 0; m < 60; ++m) {
            const HourEntry h = hourEntryAt(e.constData() + m * kHourEntry);
            if (h.count == 0)
                continue;
            keep(hourStart + m * kMinuteMs + 20000, h.lo);
            keep(hourStart + m * kMinuteMs + 40000, h.hi);
        }
    }
    if (info) {
        // The end of the channel's last aged hour, reported when it lies after the start of the
        // range, so that the chart can tell up to where there may be minutes only.
        q.prepare(QStringLiteral("SELECT max(id) FROM channel_hour WHERE id >= ? AND id <= ?"));
        q.addBindValue(tierKey(module, channel, 0));
        q.addBindValue(tierKey(module, channel, 0xffffffffLL));
        if (q.exec() && q.next() && !q.value(0).isNull()) {
            const qint64 until = ((q.value(0).toLongLong() & 0xffffffffLL) + 1) * kHourMs;
            if (until > fromMs)
                info->minuteUntilMs = until;
        }
    }
    if (byMinute) {
        q.prepare(QStringLiteral("SELECT id, substr(data, 1, 3), substr(data, ?, ?) FROM channel_minute "
                                 "WHERE id >= ? AND id <= ?"));
        // The same arithmetic with 8 bytes for each position: position 3 begins at byte 20.
        q.addBindValue(4 + (position - 1) * MinuteRow::kEntry);
        q.addBindValue(MinuteRow::kEntry);
        q.addBindValue(tierKey(module, channel, firstMinute));
        q.addBindValue(tierKey(module, channel, lastMinute));
        if (!q.exec()) {
            fail(q.lastError());
            return {};
        }
        while (q.next()) {
            const QByteArray head = q.value(1).toByteArray();
            const QByteArray e = q.value(2).toByteArray();
            if (head.size() < 3 || head[0] != 1 || get16(head.constData() + 1) < position ||
                e.size() < MinuteRow::kEntry)
                continue;
            const MinuteRow::Entry m = MinuteRow::entryAt(e.constData());
            if (m.count == 0)
                continue;
            const qint64 start = (q.value(0).toLongLong() & 0xffffffffLL) * kMinuteMs;
            // Minute rows know when their extremes occurred, so these points have their true
            // times.
            keep(start + m.loOff, m.lo);
            keep(start + m.hiOff, m.hi);
        }
    } else {
        q.prepare(QStringLiteral("SELECT time_ms, data FROM reply WHERE module = ? AND channel = ? AND "
                                 "time_ms >= ? AND time_ms < ?"));
        for (const QVariant &v : {QVariant(module), QVariant(channel), QVariant(fromMs), QVariant(toMs)})
            q.addBindValue(v);
        if (!q.exec()) {
            fail(q.lastError());
            return {};
        }
        while (q.next()) {
            const auto r = replyReadingAt(q.value(1).toByteArray(), position);
            // A reading without a temperature gives no point.
            if (r && r->state == Reading::State::Temperature)
                points.push_back({q.value(0).toLongLong(), r->hundredths});
        }
    }
    // The lowest and the highest point of every slice; of equal ones the earliest.
    std::stable_sort(points.begin(), points.end(),
                     [](const TrendPoint &a, const TrendPoint &b) { return a.timeMs < b.timeMs; });
    struct Slice {
        TrendPoint lo, hi;
    };
    // Ordered by slice, so the result comes out in order of time; a slice without points has no
    // entry.
    std::map<qint64, Slice> slices;
    for (const TrendPoint &p : points) {
        // With a span of 1000 ms and 10 columns, a point 250 ms in falls into slice 2. As the time
        // is below toMs, the slice is below `columns`.
        const qint64 slice = (p.timeMs - fromMs) * columns / span;
        auto [it, added] = slices.try_emplace(slice, Slice{p, p});
        if (added)
            continue;
        // Strictly lower, on points sorted by time: that is what lets the earliest of equal ones
        // stay.
        if (p.hundredths < it->second.lo.hundredths)
            it->second.lo = p;
        if (p.hundredths > it->second.hi.hundredths)
            it->second.hi = p;
    }
    out.reserve(qsizetype(slices.size() * 2));
    for (const auto &[slice, s] : slices) {
        TrendPoint a = s.lo, b = s.hi;
        // The high may come before the low; the chart needs the two in order of time.
        if (b.timeMs < a.timeMs)
            std::swap(a, b);
        out.append(a);
        // A slice with a single point, or with equal ones only, has the same point twice and gives
        // it once.
        if (!(a == b))
            out.append(b);
    }
    return out;
}

// The earliest `limit` suspect readings of one sensor, the start of the range included and the end
// not. Aged hours have none, as ageHour() deletes them with the replies.
QList<StoredReading> HistoryStore::suspects(qint64 module, int channel, int position, qint64 fromMs,
                                            qint64 toMs, int limit)
{
    QList<StoredReading> out;
    if (!m_open)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // The constant 0 stands where storedFrom() expects a state: only temperatures are entered in
    // this table.
    q.prepare(QStringLiteral("SELECT time_ms, channel, position, 0, hundredths, suspect FROM suspect"
                             " WHERE module = ? AND channel = ? AND position = ?"
                             " AND time_ms >= ? AND time_ms < ? ORDER BY time_ms LIMIT ?"));
    q.addBindValue(module);
    q.addBindValue(channel);
    q.addBindValue(position);
    q.addBindValue(fromMs);
    q.addBindValue(toMs);
    q.addBindValue(limit);
    if (!q.exec()) {
        fail(q.lastError());
        return out;
    }
    while (q.next())
        out.append(storedFrom(q, 0));
    return out;
}

namespace {

// The channels a query reads: those asked for, or every one the module has.
QList<int> queryChannels(QSqlDatabase db, const HistoryQuery &q, bool *ok)
{
    *ok = true;
    // Ascending and without duplicates. forEach() takes the first of equal times, so the order
    // here decides the order of its rows, and a channel named twice would deliver everything
    // twice.
    if (!q.channels.isEmpty()) {
        QList<int> c = q.channels;
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        return c;
    }
    std::set<int> found;
    QSqlQuery s(db);
    // The first table is small and normally answers; the replies are searched only when it knows
    // nothing of the module.
    for (const char *sql : {"SELECT channel FROM channel_latest WHERE module = ?",
                            "SELECT DISTINCT channel FROM reply WHERE module = ?"}) {
        s.prepare(QString::fromLatin1(sql));
        s.addBindValue(q.module);
        if (!s.exec()) {
            *ok = false;
            return {};
        }
        while (s.next())
            found.insert(s.value(0).toInt());
        if (!found.empty())
            break;
    }
    // Adds channels that may have aged hours only. The channel is bits 32 to 39 of the key, and
    // the range runs over all keys of the module.
    s.prepare(QStringLiteral("SELECT DISTINCT (id >> 32) & 255 FROM channel_hour WHERE id >= ? AND id < ?"));
    s.addBindValue(q.module << 40);
    s.addBindValue((q.module + 1) << 40);
    if (s.exec())
        while (s.next())
            found.insert(s.value(0).toInt());
    return QList<int>(found.begin(), found.end());
}

// The two statements of a channel's cursor, prepared.
using CursorStatements = std::pair<QSqlQuery, QSqlQuery>;

// A channel's rows in time order: the minutes of aged hours, then the raw replies.
class ChannelCursor {
public:
    // Binds and runs the two prepared statements and goes to the first row at once. The statements
    // and the set of positions are held by reference and must outlive the cursor; after a failure
    // ok() is false and the cursor is of no use.
    ChannelCursor(CursorStatements &statements, const HistoryQuery &q, int channel,
                  const std::set<int> &positions)
        : m_hours(statements.first)
        , m_replies(statements.second)
        , m_channel(channel)
        , m_positions(positions)
        , m_from(q.fromMs)
        , m_to(q.toMs)
    {
        // Whole hours that touch the range; nextMinute() leaves out the minutes beyond its ends.
        const qint64 first = std::max<qint64>(q.fromMs, 0) / kHourMs;
        const qint64 last = std::max<qint64>(q.toMs - 1, 0) / kHourMs;
        m_hours.bindValue(0, tierKey(q.module, channel, first));
        m_hours.bindValue(1, tierKey(q.module, channel, last));
        m_replies.bindValue(0, q.module);
        m_replies.bindValue(1, channel);
        m_replies.bindValue(2, q.fromMs);
        m_replies.bindValue(3, q.toMs);
        m_ok = m_hours.exec() && m_replies.exec();
        if (m_ok)
            advance();
    }
    bool ok() const { return m_ok; }
    // Also to be asked after the end, since a read that breaks off looks like the last row.
    QSqlError error() const
    {
        return m_hours.lastError().isValid() ? m_hours.lastError() : m_replies.lastError();
    }
    bool atEnd() const { return m_done; }
    qint64 time() const { return m_time; }
    int channel() const { return m_channel; }
    // All readings of the current time, by position. They change with the next advance().
    const std::vector<StoredReading> &rows() const { return m_rows; }

    // On to the next time that has a row the query wants.
    void advance()
    {
        // Tries three sources in turn: the rest of the current hour, the next hour row, and the
        // replies once there are no more hours. It repeats until a source gives a wanted row, as
        // an hour or reply may hold none of the positions asked for.
        m_rows.clear();
        while (m_rows.empty() && !m_done) {
            if (nextMinute())
                continue;
            if (m_hours.isActive() && m_hours.next()) {
                m_hourStart = (m_hours.value(0).toLongLong() & 0xffffffffLL) * kHourMs;
                m_hour = m_hours.value(1).toByteArray();
                // nextMinute() counts up before it looks, so it begins at minute 0.
                m_minute = -1;
                // Stays 0 for a row of an unknown format, whose minutes then simply give nothing.
                m_hourPositions = 0;
                if (m_hour.size() >= 3 && m_hour[0] == 1)
                    m_hourPositions = int(std::min<qsizetype>(get16(m_hour.constData() + 1),
                                                              (m_hour.size() - 3) / kHourPosition));
                continue;
            }
            // Makes the statement inactive, so the test above skips it in later rounds.
            m_hours.finish();
            if (!m_replies.next()) {
                m_done = true;
                break;
            }
            m_time = m_replies.value(0).toLongLong();
            for (const RecordedReading &r : unpackReply(m_replies.value(1).toByteArray()))
                if (m_positions.empty() || m_positions.count(r.position))
                    m_rows.push_back(storedFrom(m_time, m_channel, r));
            // A listed reply may have its positions in any order.
            std::sort(m_rows.begin(), m_rows.end(),
                      [](const StoredReading &a, const StoredReading &b) { return a.position < b.position; });
        }
    }

private:
    // Puts the next minute that has wanted readings into m_rows and returns true. At the end of
    // the hour it clears the hour and returns false, which sends advance() to the next row.
    bool nextMinute()
    {
        if (m_hour.isEmpty())
            return false;
        while (++m_minute < 60) {
            const qint64 t = m_hourStart + m_minute * kMinuteMs;
            // The start of the minute decides: one that began before the range is left out even
            // when it reaches into it.
            if (t < m_from || t >= m_to)
                continue;
            for (int p = 1; p <= m_hourPositions; ++p) {
                if (!m_positions.empty() && !m_positions.count(p))
                    continue;
                // Header, then 420 bytes for each earlier position, then 7 for each earlier
                // minute: position 2, minute 5 is at 3 + 420 + 35 = 458.
                const HourEntry h =
                    hourEntryAt(m_hour.constData() + 3 + (p - 1) * kHourPosition + m_minute * kHourEntry);
                if (h.count == 0)
                    continue;
                StoredReading r;
                r.timeMs = t;
                r.channel = m_channel;
                r.position = p;
                // An aged minute is delivered as one reading with its mean as the value; count and
                // extremes travel beside it.
                r.hundredths = h.mean;
                r.minuteCount = h.count;
                r.minuteLow = h.lo;
                r.minuteHigh = h.hi;
                m_rows.push_back(r);
            }
            if (!m_rows.empty()) {
                m_time = t;
                return true;
            }
        }
        m_hour.clear();
        return false;
    }

    QSqlQuery &m_hours, &m_replies;
    int m_channel;
    const std::set<int> &m_positions;
    qint64 m_from, m_to;
    bool m_ok = false;
    bool m_done = false;
    qint64 m_time = 0;
    std::vector<StoredReading> m_rows;
    // The hour row being read, empty when there is none, as at the start; nextMinute() tests just
    // that.
    QByteArray m_hour;
    qint64 m_hourStart = 0;
    int m_minute = 60;
    int m_hourPositions = 0;
};

} // namespace

// Runs through all rows, because the readings are inside packed blobs that SQL cannot count by
// position. It costs as much as a full forEach(). An aged minute counts as one reading for each
// sensor, and -1 means failure.
qint64 HistoryStore::count(const HistoryQuery &q)
{
    if (!m_open)
        return -1;
    qint64 total = 0;
    const bool ok = forEach(q, [&](const StoredReading &) {
        ++total;
        return true;
    });
    return ok ? total : -1;
}

// Hands over the readings by time, then channel, then position, merging one cursor for each
// channel, so only the current row of each channel is decoded in memory. When `row` returns false
// the run ends early and still counts as success; false from here means an error, with m_error set
// unless the store was not open.
bool HistoryStore::forEach(const HistoryQuery &q, const std::function<bool(const StoredReading &)> &row)
{
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    bool ok = true;
    const QList<int> channels = queryChannels(db, q, &ok);
    if (!ok) {
        m_error = storeText(QT_TRANSLATE_NOOP("kx::HistoryStore", "查询失败"));
        return false;
    }
    const std::set<int> positions(q.positions.cbegin(), q.positions.cend());
    // The cursors' statements are prepared once and kept for the next query (the alarm checks
    // ask for a channel's readings of a day before, channel after channel): done with, they are
    // reset, so that no read stays open on the file, and kept, a few of them.
    std::vector<std::unique_ptr<CursorStatements>> taken;
    // Declared after `taken` and before `cursors`: it runs on every way out, once the cursors are
    // destroyed and while the statements still exist.
    const auto giveBack = qScopeGuard([&] {
        for (auto &t : taken) {
            t->first.finish();
            t->second.finish();
            // Beyond this number a pair stays in `taken` and is destroyed with it.
            if (m_cursorStatements.size() < kKeptCursorStatements)
                m_cursorStatements.push_back(std::move(t));
        }
    });
    std::vector<std::unique_ptr<ChannelCursor>> cursors;
    for (int c : channels) {
        if (m_cursorStatements.empty()) {
            auto fresh = std::make_unique<CursorStatements>(QSqlQuery(db), QSqlQuery(db));
            fresh->first.setForwardOnly(true);
            fresh->second.setForwardOnly(true);
            if (!fresh->first.prepare(
                    QStringLiteral("SELECT id, data FROM channel_hour WHERE id >= ? AND id <= ?")))
                return fail(fresh->first.lastError());
            if (!fresh->second.prepare(QStringLiteral("SELECT time_ms, data FROM reply WHERE module = ? AND "
                                                      "channel = ? AND time_ms >= ? AND time_ms < ?")))
                return fail(fresh->second.lastError());
            taken.push_back(std::move(fresh));
        } else {
            taken.push_back(std::move(m_cursorStatements.back()));
            m_cursorStatements.pop_back();
        }
        // The cursor refers to the pair itself. That works while `taken` grows only because the
        // vector holds pointers and the pairs do not move.
        auto cursor = std::make_unique<ChannelCursor>(*taken.back(), q, c, positions);
        if (!cursor->ok())
            return fail(cursor->error());
        cursors.push_back(std::move(cursor));
    }
    // By time, then channel: the cursors are in channel order, the first of equal times wins.
    for (;;) {
        ChannelCursor *next = nullptr;
        // The strict comparison leaves equal times to the cursor found first, which is the lower
        // channel.
        for (auto &c : cursors)
            if (!c->atEnd() && (!next || c->time() < next->time()))
                next = c.get();
        if (!next)
            break;
        for (const StoredReading &r : next->rows())
            if (!row(r))
                return true;
        next->advance();
    }
    // A cursor whose read broke off has ended like a finished one, so the errors are asked for
    // here; otherwise a shortened result would pass for a complete one.
    for (auto &c : cursors)
        if (c->error().isValid())
            return fail(c->error());
    return true;
}

} // namespace kx
