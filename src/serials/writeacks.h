#pragma once
// Which write a module's answer to a serial write acknowledges. The walk does not wait for
// answers, so several writes may be out at once, and an answer can be lost or garbled on the way.
//
// A module answers a write with  a 22 0C st p crc  (7 bytes): st is its status, p the position
// the frame wrote. Such an answer names its write: it belongs to the newest write to p not yet
// answered, for as long as answers are taken at all (the answer wait). An answer of any other
// form names nothing; it belongs to the newest write sent before it whose reply window it falls
// in (the walk's interval, at most 1 s), or, when that write has its answer already, to an older
// write whose window it also falls in. An answer that no write explains is nobody's.

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <deque>
#include <optional>

namespace kx {

// The position a write's answer names; nothing when the answer is not of the named form.
std::optional<int> answeredPosition(const QByteArray &reply);

template <typename T> class WriteAcks {
public:
    // How long an answer that names its write is taken, in milliseconds.
    static constexpr int kDefaultAnswerWaitMs = 3000;
    // Writes remembered at most; a module that answers nothing must not make the list grow.
    static constexpr size_t kMaxKept = 256;

    WriteAcks() { m_clock.start(); }

    void setAnswerWait(int ms) { m_answerWaitMs = ms; }
    void setClock(const QElapsedTimer &clock) { m_clock = clock; }
    qint64 now() const { return m_clock.elapsed(); }

    // A write to `position` went out now; a nameless answer is taken for it within windowMs.
    void sent(int position, int windowMs, T value) { sentAt(now(), position, windowMs, std::move(value)); }
    void sentAt(qint64 atMs, int position, int windowMs, T value)
    {
        forget(atMs);
        m_writes.push_back({atMs, position, std::min(windowMs, m_answerWaitMs), false, std::move(value)});
        if (m_writes.size() > kMaxKept)
            m_writes.pop_front();
    }

    // The write the answer that came now acknowledges, marked answered; nothing when the answer
    // explains no write.
    std::optional<T> answer(const QByteArray &reply) { return answerAt(now(), reply); }
    std::optional<T> answerAt(qint64 atMs, const QByteArray &reply)
    {
        forget(atMs);
        if (const auto position = answeredPosition(reply)) {
            const auto named = [&](const Write &w) { return w.position == *position; };
            if (std::any_of(m_writes.begin(), m_writes.end(), named)) {
                for (auto it = m_writes.rbegin(); it != m_writes.rend(); ++it) {
                    if (named(*it) && !it->answered && atMs - it->sentMs <= m_answerWaitMs)
                        return take(*it);
                }
                return std::nullopt; // its write has its answer, or was given up
            }
            // A position no write went to: the byte means something else to this module.
        }
        for (auto it = m_writes.rbegin(); it != m_writes.rend(); ++it) {
            const bool inWindow = it->sentMs <= atMs && atMs - it->sentMs <= it->windowMs;
            if (inWindow && !it->answered)
                return take(*it);
        }
        return std::nullopt;
    }
    void clear() { m_writes.clear(); }
    // The write sent last, answered or not.
    const T *newest() const { return m_writes.empty() ? nullptr : &m_writes.back().value; }

private:
    struct Write {
        qint64 sentMs;
        int position;
        int windowMs;
        bool answered;
        T value;
    };
    static std::optional<T> take(Write &w)
    {
        w.answered = true;
        return w.value;
    }
    // Writes past every wait are no use to any answer.
    void forget(qint64 atMs)
    {
        const qint64 keep = std::max(m_answerWaitMs, 1000);
        while (!m_writes.empty() && atMs - m_writes.front().sentMs > keep)
            m_writes.pop_front();
    }

    QElapsedTimer m_clock;
    int m_answerWaitMs = kDefaultAnswerWaitMs;
    std::deque<Write> m_writes;
};

} // namespace kx
