#pragma once
// The sensor serial-number commands: search, read-in, read-back and save, import of a serial
// list file, and the write-out of that list position by position.

#include "serials/knownserials.h"
#include "serials/outstanding.h"
#include "serials/writeacks.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

class QLineEdit;

namespace kx {

class Session;
struct CommandRecord;
struct ReplyEvent;

class SerialsController : public QObject {
    Q_OBJECT
public:
    // Serial texts of the last read-back; the count box may not ask for more.
    static constexpr int kSerialTextCount = 65;
    // Entries 1 to 128 of the imported list; entry 0 stays unused.
    static constexpr int kSerialListSize = 129;
    // A serial list file larger than this is refused unread: 128 entries take a few KiB.
    static constexpr qint64 kMaxListFileBytes = 1 << 20;

    explicit SerialsController(Session &session, QObject *parent = nullptr);

    const std::array<QString, kSerialTextCount> &serialTexts() const { return m_serialTexts; }
    const std::array<QString, kSerialListSize> &serialList() const { return m_serialList; }
    qint16 importCount() const { return m_importCount; }
    // The module's serial numbers as the tool knows them (see KnownSerials).
    const KnownSerials &knownSerials() const { return m_known; }
    // How long a sent command waits for its answer before the tool gives up on it.
    void setAnswerWait(int ms);
    // How long after a write an answer that does not name its position is taken for it: the
    // walk's interval, at most this.
    static constexpr int kWriteWindowMs = 1000;

    // The steps of the clicks; the clicks of the commands that send reach them through the
    // session, which runs one command at a time.
    void autoSearch();
    void readIn();
    void readSerials();
    void saveSerials();
    void clearStatus();
    void importList();
    void writeFirst();
    void writeNext();
    void startWalk();
    void stopWalk();
    // One step of the automatic walk (tick of Timer5).
    void walkStep();

    // Sends the read-back frame for the address, channel and count boxes.
    void ReadSensorID();
    // Sends the write frame for the address, channel and position boxes and the check
    // window. Refuses (nothing changed, nothing sent) when a box does not hold its field;
    // with `tell` the operator gets the box message.
    bool WriteSensorID(bool tell = true);

private:
    // A write sent and not yet acknowledged: where it went, as the boxes said when it went.
    struct WriteSent {
        ModuleChannel target;
        QString channelText;
        QString positionText;
        int position = 0;
        SerialBytes serial{};
    };
    struct ReadInSent {
        ModuleChannel target;
        int position = 0;
    };

    bool onSearchReply(const QByteArray &reply);
    bool onReadInReply(const QByteArray &reply);
    bool onReadBackReply(const QByteArray &reply);
    bool onWriteAck(const QByteArray &reply);
    // What any page's commands tell of a module's memory: a search refills the channels it
    // searches, an answered read-back says what a channel holds.
    void onFrameSent(const CommandRecord &command);
    void onReceived(const ReplyEvent &event);

    void markGroupOneRed();
    QString listDirectory() const;
    void failImport();
    // Puts the groups of list entry `entry` into the check window; false (window untouched)
    // when there is no such entry or it has fewer than eight groups.
    bool loadCheckWindow(int entry);
    std::optional<QByteArray> writeFrame(bool tell);
    void endWalk();
    // Whether a tick can send to the selected module; tells the operator once when not.
    bool walkCanSend();
    // Asks before a walk overwrites serials the module is known to hold; false: not to start.
    bool walkMayOverwrite();
    void setPosition(int position);
    // The module and channel a command goes to; nothing when no socket matches the selection
    // or the boxes do not hold bytes.
    std::optional<ModuleChannel> target(const QLineEdit *addressBox, const QLineEdit *channelBox) const;
    // The checks over the entries just listed, as one line after the list (behind `lead` on the
    // last line when that line has no end of its own).
    void appendCheckLine(const QList<SerialEntry> &entries, int firstPosition, int expected, bool complete,
                         const QString &lead = {});
    std::optional<int> boxByte(QLineEdit *box, const QString &label, bool tell);

    Session &m_session;
    std::array<QString, kSerialTextCount> m_serialTexts;
    std::array<QString, kSerialListSize> m_serialList;
    qint16 m_importCount = 0;
    KnownSerials m_known;
    WriteAcks<WriteSent> m_writes;
    quint64 m_walkConnection = 0; // the connection the automatic walk started on
    Outstanding<ReadInSent> m_readIns;
};

} // namespace kx
