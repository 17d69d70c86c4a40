#pragma once
// Temperature acquisition: the value grid, the one-channel and all-channel reads with their
// polling timers, and the handler that writes a read's reply into a value group.

#include <QObject>
#include <QStringList>
#include <optional>

namespace kx {

class Session;

class AcquisitionController : public QObject {
    Q_OBJECT
public:
    // How long a read waits after its frame: a one-channel read, and each channel of a run over
    // all channels.
    static constexpr int kSingleWaitMs = 500;
    static constexpr int kChannelWaitMs = 300;

    explicit AcquisitionController(Session &session, QObject *parent = nullptr);

    // Lays out the value grid inside Frame3 once, from the settings read at start-up.
    void buildValueGrid();

    // The reads themselves; a click reaches them through the session, which runs one command at
    // a time.
    void ReadOneChannel();
    void ReadAllChannels();

    // The ticks of Timer2 and Timer7. A tick that falls due while a read is still in its wait
    // starts the next read as soon as that one ends; one such read waits at most.
    void onTimer2();
    void onTimer7();

    // Reads running now, nested ones counted.
    int readsInProgress() const { return m_reads; }

    // The handler of pendingCommand 1: the reply's texts into the group txtChannel names.
    void showTemperatures(const QByteArray &inx);
    // The texts into the boxes of value group 1..10 from box 0 on, in black; any other group
    // shows nothing.
    void writeGroup(int group, const QStringList &texts);

private:
    struct FrameBoxes {
        uint8_t address;
        uint8_t function;
        uint8_t channel;
        uint8_t start;
        uint8_t count;
    };
    std::optional<FrameBoxes> frameBoxes(bool withChannel);
    void clearGroup(int channel);
    void readOneChannel();
    void readAllChannels();
    enum class Tick { One, All };
    void tick(Tick which);
    void startSingleCycle();
    void startAllCycle();

    Session &m_session;
    uint8_t currentChannel = 0;
    int m_reads = 0;
};

} // namespace kx
