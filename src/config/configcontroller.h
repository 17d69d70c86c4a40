#pragma once

#include <QObject>

namespace kx {

class Session;

// The page "仪器设置": reading and changing a module's address, saving ModSet.set.
class ConfigController : public QObject {
    Q_OBJECT
public:
    explicit ConfigController(Session &session, QObject *parent = nullptr);

    static constexpr qint16 kReadAddressCode = 16;
    static constexpr qint16 kChangeAddressCode = 15;

    // The steps of a click of cmdReadAdd and cmdChangeID; the clicks reach them through the
    // session, which runs one command at a time.
    void readAddress();
    void changeAddress();
    void saveSettings(); // Click of cmdSaveSet

private:
    bool onReadAddressReply(const QByteArray &reply);
    bool onChangeAddressReply(const QByteArray &reply);
    // False, with the operator told why, when txtObjChnid does not name a channel.
    bool channelBoxAccepted();
    void send(const QByteArray &frame);

    Session &m_session;
};

} // namespace kx
