#include "sim/modulesimulator.h"

#include "protocol/codec.h"
#include "protocol/onewire.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <algorithm>
#include <cmath>

namespace kx::sim {

namespace {

constexpr uint8_t familyCode = 0x28;
constexpr int maxPosition = 255; // positions travel in one frame byte
constexpr uint8_t illegalDataValue = 0x03;

uint8_t byteAt(const QByteArray &frame, int i)
{
    return uint8_t(frame.at(i));
}

// Appends the CRC16 of everything so far, low byte first.
QByteArray &appendCrc(QByteArray &reply)
{
    const CrcBytes crc = Crc16(reply, int(reply.size()) - 1);
    reply.append(char(crc.low)).append(char(crc.high));
    return reply;
}

} // namespace

ModuleSimulator::ModuleSimulator(const SimConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_serialSeed(config.address)
    , m_socket(new QTcpSocket(this))
{
    m_clock.start();
    if (!m_config.emptyMemory) {
        for (int channel = 1; channel <= m_config.channels; ++channel)
            fillFromSensors(channel);
    }
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ModuleSimulator::dial);
    connect(m_socket, &QAbstractSocket::stateChanged, this, &ModuleSimulator::onStateChanged);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        if (!m_connected)
            emit dialFailed(m_socket->errorString());
    });
    connect(m_socket, &QIODevice::readyRead, this, &ModuleSimulator::onReadyRead);
}

ModuleSimulator::~ModuleSimulator()
{
    // The socket aborts in its destructor; its state change must not reach a half-destroyed
    // simulator.
    m_wanted = false;
    m_socket->disconnect(this);
}

void ModuleSimulator::connectTo(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
    m_wanted = true;
    m_retry.stop();
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_wanted = false; // the abort below must not schedule a redial of its own
        m_socket->abort();
        m_wanted = true;
    }
    dial();
}

void ModuleSimulator::stop()
{
    m_wanted = false;
    m_retry.stop();
    ++m_connectionId;
    m_buffer.clear();
    m_socket->abort();
}

bool ModuleSimulator::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

quint16 ModuleSimulator::localPort() const
{
    return m_socket->localPort();
}

void ModuleSimulator::dial()
{
    if (!m_wanted || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    // A loopback address other than 127.0.0.1 lets many modules with the same device address
    // dial in from distinct addresses on one machine.
    if (!m_config.localAddress.isEmpty() && !m_socket->bind(QHostAddress(m_config.localAddress), 0)) {
        emit dialFailed(m_socket->errorString());
        m_retry.start(std::max(0, m_config.retryIntervalMs));
        return;
    }
    // An address dials at once; only a name needs a lookup (which runs on a pool thread).
    const QHostAddress address(m_host);
    if (!address.isNull())
        m_socket->connectToHost(address, m_port);
    else
        m_socket->connectToHost(m_host, m_port);
}

void ModuleSimulator::onStateChanged()
{
    const auto state = m_socket->state();
    if (state == QAbstractSocket::ConnectedState) {
        m_connected = true;
        ++m_connectionId;
        m_buffer.clear();
        m_framesThisConnection = 0;
        // Each reply goes out as it is written, not held back to be merged with the next one.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        emit connected();
        if (m_config.closeAfterFrames == 0)
            closeConnection();
    } else if (state == QAbstractSocket::UnconnectedState) {
        ++m_connectionId;
        m_buffer.clear();
        if (m_connected) {
            m_connected = false;
            emit disconnected();
        }
        if (m_wanted)
            m_retry.start(std::max(0, m_config.retryIntervalMs));
    }
}

void ModuleSimulator::closeConnection()
{
    ++m_connectionId; // replies still waiting to go out belong to this connection
    m_buffer.clear();
    m_socket->disconnectFromHost(); // writes what is buffered, then closes
}

int ModuleSimulator::frameLength(const char *data, qsizetype available)
{
    if (available < 2)
        return 0;
    const uint8_t function = uint8_t(data[1]);
    if (function == 0x06 || function == 0x22) {
        if (available < 3)
            return 0;
        const uint8_t sub = uint8_t(data[2]);
        if (function == 0x06 && sub == 0x0C)
            return 9; // the search frame carries one byte 0x00 behind its CRC
        if (function == 0x22 && sub == 0x0C)
            return 15;
    }
    return 8;
}

bool ModuleSimulator::frameAt(const char *data, qsizetype available, int *length)
{
    const int len = frameLength(data, available);
    if (len == 0 || available < len)
        return false;
    const int crcAt = len == 9 ? 6 : len - 2;
    if (len == 9 && data[8] != 0)
        return false;
    const CrcBytes crc = Crc16(std::span(reinterpret_cast<const uint8_t *>(data), size_t(crcAt)), crcAt - 1);
    if (uint8_t(data[crcAt]) != crc.low || uint8_t(data[crcAt + 1]) != crc.high)
        return false;
    if (length)
        *length = len;
    return true;
}

void ModuleSimulator::onReadyRead()
{
    m_buffer.append(m_socket->readAll());
    const quint64 connection = m_connectionId;
    while (!m_buffer.isEmpty() && connection == m_connectionId) {
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        const int len = frameLength(data, size);
        if (len == 0 || size < len) {
            // Not whole yet, unless these bytes are junk in front of a frame that is whole.
            qsizetype skip = 1;
            while (skip < size && !frameAt(data + skip, size - skip, nullptr))
                ++skip;
            if (skip == size)
                break;
            m_buffer.remove(0, skip);
            continue;
        }
        int frameLen = 0;
        if (!frameAt(data, size, &frameLen)) {
            m_buffer.remove(0, 1);
            continue;
        }
        const QByteArray frame = m_buffer.left(frameLen);
        m_buffer.remove(0, frameLen);
        handleFrame(frame);
    }
}

void ModuleSimulator::handleFrame(const QByteArray &frame)
{
    const quint64 connection = m_connectionId;
    emit frameReceived(frame);
    if (connection != m_connectionId)
        return; // closed or stopped from the signal
    ++m_framesThisConnection;
    const bool closeAfter =
        m_config.closeAfterFrames >= 0 && m_framesThisConnection >= m_config.closeAfterFrames;
    const QByteArray reply = respond(frame);
    if (!reply.isEmpty())
        sendReply(reply, closeAfter);
    else if (closeAfter)
        closeConnection();
}

void ModuleSimulator::sendReply(QByteArray reply, bool closeAfter)
{
    ++m_replyCount;
    if (m_config.badCrcReplies.contains(m_replyCount))
        reply[reply.size() - 1] = char(reply[reply.size() - 1] ^ 0x5A);
    if ((m_config.dropEvery > 0 && m_replyCount % quint64(m_config.dropEvery) == 0) ||
        m_config.dropReplies.contains(m_replyCount)) {
        if (closeAfter)
            closeConnection();
        return;
    }
    if (m_config.garbage) {
        for (auto &c : reply)
            c = char(QRandomGenerator::global()->bounded(256));
    }
    if (m_config.replyDelayMs > 0) {
        const quint64 connection = m_connectionId;
        QTimer::singleShot(m_config.replyDelayMs, this, [this, reply, closeAfter, connection] {
            if (connection == m_connectionId)
                writeReply(reply, closeAfter);
        });
    } else {
        writeReply(reply, closeAfter);
    }
}

void ModuleSimulator::writeReply(const QByteArray &reply, bool closeAfter)
{
    if (m_config.splitReplies && reply.size() >= 2) {
        const qsizetype half = reply.size() / 2;
        m_socket->write(reply.left(half));
        m_socket->flush();
        const quint64 connection = m_connectionId;
        QTimer::singleShot(std::max(0, m_config.splitPauseMs), this,
                           [this, reply, half, closeAfter, connection] {
                               if (connection != m_connectionId)
                                   return;
                               m_socket->write(reply.mid(half));
                               m_socket->flush();
                               emit replied(reply);
                               if (closeAfter)
                                   closeConnection();
                           });
        return;
    }
    m_socket->write(reply);
    m_socket->flush();
    emit replied(reply);
    if (closeAfter)
        closeConnection();
}

QByteArray ModuleSimulator::respond(const QByteArray &frame)
{
    int len = 0;
    if (!frameAt(frame.constData(), frame.size(), &len) || len != frame.size())
        return {};
    const uint8_t to = byteAt(frame, 0);
    if (to != m_config.address && to != wildcardAddress)
        return {};
    switch (byteAt(frame, 1)) {
    case 0x03:
        return readTemperatures(frame);
    case 0x25: {
        QByteArray reply;
        reply.append(char(m_config.address)).append(char(0x25)).append(char(0x02));
        reply.append(char(m_config.address)).append(char(0x00));
        return appendCrc(reply);
    }
    case 0x06:
        if (byteAt(frame, 2) == 0x0B)
            return changeAddress(frame);
        if (byteAt(frame, 2) == 0x0C)
            return search(frame);
        return {};
    case 0x22:
        return serialCommand(frame);
    default:
        return {};
    }
}

// addr 03 channel start 00 N -> addr 03 2N, N words high byte first.
QByteArray ModuleSimulator::readTemperatures(const QByteArray &frame) const
{
    const int channel = byteAt(frame, 2);
    const int start = byteAt(frame, 3);
    const int count = byteAt(frame, 5);
    QByteArray reply;
    reply.reserve(3 + 2 * count + 2);
    reply.append(char(m_config.address)).append(char(0x03)).append(char((2 * count) & 0xFF));
    for (int k = 0; k < count; ++k) {
        const quint16 word = readingWord(channel, start + k);
        reply.append(char(word >> 8)).append(char(word & 0xFF));
    }
    return appendCrc(reply);
}

// old 06 0B 00 00 new -> old 06 0B new 00; afterwards the module answers at new.
QByteArray ModuleSimulator::changeAddress(const QByteArray &frame)
{
    const uint8_t old = m_config.address;
    const uint8_t wanted = byteAt(frame, 5);
    QByteArray reply;
    reply.append(char(old));
    if (wanted < 1 || wanted >= wildcardAddress) {
        // Only 1..249 are module addresses: refused with an exception answer, address kept.
        reply.append(char(0x86)).append(char(illegalDataValue));
        return appendCrc(reply);
    }
    m_config.address = wanted;
    reply.append(char(0x06)).append(char(0x0B)).append(char(wanted)).append(char(0x00));
    return appendCrc(reply);
}

// addr 06 0C first 01 count (crc) 00 -> addr 06 count, one count of sensors per channel.
QByteArray ModuleSimulator::search(const QByteArray &frame)
{
    const int first = byteAt(frame, 3);
    const int count = byteAt(frame, 5);
    QByteArray reply;
    reply.append(char(m_config.address)).append(char(0x06)).append(char(count));
    for (int channel = first; channel < first + count; ++channel) {
        int found = 0;
        if (channel >= 1 && channel <= m_config.channels) {
            fillFromSensors(channel);
            for (int position = 1; position <= std::min(m_config.sensorsPerChannel, maxPosition);
                 ++position) {
                if (!m_config.notConnected.contains({channel, position}))
                    ++found;
            }
        }
        reply.append(char(found));
    }
    return appendCrc(reply);
}

QByteArray ModuleSimulator::serialCommand(const QByteArray &frame)
{
    const uint8_t sub = byteAt(frame, 2);
    const int channel = byteAt(frame, 3);
    QByteArray reply;
    reply.append(char(m_config.address)).append(char(0x22));
    if (sub == 0x01) {
        // addr 22 01 channel position 04 -> addr 22 08, the eight serial bytes.
        const int position = byteAt(frame, 4);
        const Serial bytes = sensorSerialBytes(channel, position);
        if (inRange(channel, position))
            store(channel, position, bytes);
        reply.append(char(0x08));
        reply.append(reinterpret_cast<const char *>(bytes.data()), 8);
        return appendCrc(reply);
    }
    if (sub == 0x02) {
        // addr 22 02 channel 00 count -> addr 22 8*count, positions 1..count from memory.
        const int count = byteAt(frame, 5);
        reply.append(char((8 * count) & 0xFF));
        for (int position = 1; position <= count; ++position)
            reply.append(serial(channel, position));
        return appendCrc(reply);
    }
    if (sub == 0x0C) {
        // addr 22 0C channel position s0..s7 -> addr 22 0C status position.
        const int position = byteAt(frame, 4);
        uint8_t status = 0xFF;
        if (inRange(channel, position)) {
            Serial bytes;
            for (int i = 0; i < 8; ++i)
                bytes[size_t(i)] = byteAt(frame, 5 + i);
            store(channel, position, bytes);
            status = bytes[0];
        }
        reply.append(char(0x0C)).append(char(status)).append(char(position));
        return appendCrc(reply);
    }
    return {};
}

bool ModuleSimulator::inRange(int channel, int position) const
{
    return channel >= 1 && channel <= m_config.channels && position >= 1 &&
           position <= std::min(m_config.sensorsPerChannel, maxPosition);
}

quint16 ModuleSimulator::readingWord(int channel, int position) const
{
    if (!inRange(channel, position) || m_config.notConnected.contains({channel, position}))
        return notConnectedWord;
    if (m_config.notRecognised.contains({channel, position}))
        return notRecognisedWord;
    // Two degrees between channels and a hundredth between positions keep every position of
    // every channel apart for up to 199 positions.
    const double t = m_config.baseTemperature + 2.0 * channel + position / 100.0 +
                     m_config.driftPerSecond * double(m_clock.elapsed()) / 1000.0;
    const double hundredths = std::clamp(t * 100.0, -25535.0, 40000.0);
    long v = std::isnan(hundredths) ? 0 : std::lround(hundredths);
    // A temperature must not read back as one of the two state codes.
    if (v == -17710 || v == -19310)
        ++v;
    return quint16(v >= 0 ? v : 65536 + v);
}

ModuleSimulator::Serial ModuleSimulator::sensorSerialBytes(int channel, int position) const
{
    Serial s{};
    if (!inRange(channel, position) || m_config.notConnected.contains({channel, position}) ||
        m_config.notRecognised.contains({channel, position}))
        return s;
    s[0] = familyCode;
    s[1] = uint8_t(position); // never 0 within range, so bytes 1 and 2 are never both 0
    s[2] = uint8_t(channel);
    s[3] = m_serialSeed;
    s[4] = uint8_t(position * 29 + channel * 13 + m_serialSeed * 7 + 0x5A);
    s[5] = 0x00;
    s[6] = 0x00;
    s[7] = oneWireCrc8(std::span(s.data(), 7));
    if (m_config.badSerials.contains({channel, position}))
        s[7] = uint8_t(~s[7]);
    return s;
}

QByteArray ModuleSimulator::sensorSerial(int channel, int position) const
{
    const Serial s = sensorSerialBytes(channel, position);
    return QByteArray(reinterpret_cast<const char *>(s.data()), 8);
}

void ModuleSimulator::fillFromSensors(int channel)
{
    if (channel < 1 || channel > maxPosition)
        return;
    const int positions = std::clamp(m_config.sensorsPerChannel, 0, maxPosition);
    if (m_memory.size() < size_t(channel))
        m_memory.resize(size_t(channel));
    auto &row = m_memory[size_t(channel - 1)];
    row.assign(size_t(positions), Serial{});
    for (int position = 1; position <= positions; ++position)
        row[size_t(position - 1)] = sensorSerialBytes(channel, position);
}

void ModuleSimulator::store(int channel, int position, const Serial &bytes)
{
    if (channel < 1 || channel > maxPosition || position < 1 || position > maxPosition)
        return;
    if (m_memory.size() < size_t(channel))
        m_memory.resize(size_t(channel));
    auto &row = m_memory[size_t(channel - 1)];
    if (row.size() < size_t(position))
        row.resize(size_t(position), Serial{});
    row[size_t(position - 1)] = bytes;
}

QByteArray ModuleSimulator::serial(int channel, int position) const
{
    Serial s{};
    if (channel >= 1 && size_t(channel) <= m_memory.size() && position >= 1 &&
        size_t(position) <= m_memory[size_t(channel - 1)].size())
        s = m_memory[size_t(channel - 1)][size_t(position - 1)];
    return QByteArray(reinterpret_cast<const char *>(s.data()), 8);
}

void ModuleSimulator::setSerial(int channel, int position, const QByteArray &eightBytes)
{
    if (eightBytes.size() != 8)
        return;
    Serial s;
    for (int i = 0; i < 8; ++i)
        s[size_t(i)] = uint8_t(eightBytes.at(i));
    store(channel, position, s);
}

} // namespace kx::sim
