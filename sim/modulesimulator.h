#pragma once
// A simulated KX90N module: a TCP client that dials in to the tool's server and answers every
// command frame the way a module does. One instance is one QTcpSocket and one idle QTimer, so
// that hundreds can run in one process.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

class QTcpSocket;

namespace kx::sim {

struct SimConfig {
    uint8_t address = 1;                 // answers frames for this address and for 250
    int channels = 10;                   // channels 1..channels exist
    int sensorsPerChannel = 40;          // positions 1..sensorsPerChannel carry sensors
    double baseTemperature = 25.0;       // degrees; each position reads a distinct value around it
    double driftPerSecond = 0.0;         // slow drift, degrees per second (0 = fixed values)
    QSet<QPair<int, int>> notConnected;  // (channel, position), 1-based: answer 0xBAD2 "未接"
    QSet<QPair<int, int>> notRecognised; // answer 0xB492 "未识"; read-in gives family 0x00
    QSet<QPair<int, int>> badSerials;    // these sensors' serials carry a wrong check byte
    int replyDelayMs = 0;
    bool emptyMemory = false; // serial-number memory starts all zero instead of filled; read once
    // faults, for tests
    bool splitReplies = false;   // every reply goes out in two writes, a pause between
    int dropEvery = 0;           // n > 0: every n-th reply is not sent
    QSet<quint64> dropReplies;   // these replies (counted from 1 over the instance) are not sent
    QSet<quint64> badCrcReplies; // these replies go out with a wrong CRC
    bool garbage = false;        // answers every frame with random bytes instead
    int closeAfterFrames = -1;   // n >= 0: closes the connection after n frames
    int retryIntervalMs = 1000;  // dial retry and redial interval
    QString localAddress;        // the address to dial from (empty: the system's choice)
    int splitPauseMs = 20;       // pause between the two writes of a split reply
};

class ModuleSimulator : public QObject {
    Q_OBJECT
public:
    static constexpr uint8_t wildcardAddress = 250;
    static constexpr quint16 notConnectedWord = 0xBAD2;
    static constexpr quint16 notRecognisedWord = 0xB492;

    explicit ModuleSimulator(const SimConfig &config = {}, QObject *parent = nullptr);
    ~ModuleSimulator() override;

    void connectTo(const QString &host, quint16 port); // dials; retries; redials after a close
    void stop();                                       // closes and stops redialling
    bool isConnected() const;
    quint16 localPort() const; // the endpoint the tool lists is "127.0.0.1:<localPort()>"
    SimConfig &config() { return m_config; }
    const SimConfig &config() const { return m_config; }
    uint8_t address() const { return m_config.address; } // changes with the address-change command

    // Serial-number memory: 8 bytes per (channel, position), 1-based; zero bytes where nothing
    // was stored. setSerial ignores positions outside 1..255 and data that is not 8 bytes.
    QByteArray serial(int channel, int position) const;
    void setSerial(int channel, int position, const QByteArray &eightBytes);
    // The serial of the sensor attached at a position, as a read-in reports it: 0x28 first,
    // CRC8 last (inverted for badSerials); eight zero bytes where no sensor is or it is not
    // recognised. It depends on the
    // address the module had when it was built, so re-addressing keeps the sensors' serials.
    QByteArray sensorSerial(int channel, int position) const;
    // The 16-bit reading word a read would report for a position right now.
    quint16 readingWord(int channel, int position) const;
    // Pure: the reply a frame gets (empty: no answer). Used by connectTo's socket too.
    QByteArray respond(const QByteArray &frame);

    // Length of the frame that starts at data[0] as its function code and sub-function tell:
    // 0 while too few bytes are there to tell.
    static int frameLength(const char *data, qsizetype available);
    // Whether data[0..available) starts with a whole frame of good CRC; *length gets its size.
    static bool frameAt(const char *data, qsizetype available, int *length);

signals:
    void connected();
    void disconnected();
    void frameReceived(const QByteArray &frame);
    void replied(const QByteArray &reply);
    // A dial that did not connect; the next one follows retryIntervalMs later.
    void dialFailed(const QString &description);

private:
    using Serial = std::array<uint8_t, 8>;

    void dial();
    void onStateChanged();
    void onReadyRead();
    void handleFrame(const QByteArray &frame);
    void sendReply(QByteArray reply, bool closeAfter);
    void writeReply(const QByteArray &reply, bool closeAfter);
    void closeConnection();

    QByteArray readTemperatures(const QByteArray &frame) const;
    QByteArray changeAddress(const QByteArray &frame);
    QByteArray search(const QByteArray &frame);
    QByteArray serialCommand(const QByteArray &frame);
    bool inRange(int channel, int position) const;
    void fillFromSensors(int channel);
    Serial sensorSerialBytes(int channel, int position) const;
    void store(int channel, int position, const Serial &bytes);

    SimConfig m_config;
    uint8_t m_serialSeed;
    QElapsedTimer m_clock;
    // m_memory[channel - 1][position - 1]; each channel's row grows as positions are stored.
    std::vector<std::vector<Serial>> m_memory;

    QTcpSocket *m_socket;
    QTimer m_retry;
    QString m_host;
    quint16 m_port = 0;
    bool m_wanted = false;
    bool m_connected = false;
    quint64 m_connectionId = 0; // changes with every connection; delayed writes check it
    QByteArray m_buffer;
    int m_framesThisConnection = 0;
    quint64 m_replyCount = 0;
};

} // namespace kx::sim
