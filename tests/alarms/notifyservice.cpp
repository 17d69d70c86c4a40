// A desktop notification service for tests: owns org.freedesktop.Notifications on the session
// bus and appends every Notify call to the file named on its command line, one JSON object per
// line ({"id", "replacesId", "app", "summary", "body", "urgency"}). Prints "ready" once the name
// is owned.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

// Answers the notification calls just far enough for a client to work, and keeps a log of them.
// The slots are exported over D-Bus, so their names and signatures are the interface.
class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Notifications(const QString &path) : m_file(path) {}

public slots:
    // A replacement keeps the id it names; any other call takes the next one. A new call, one
    // replacing 1 and another new call thus return 1, 1 and 2.
    uint Notify(const QString &app, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(icon)
        Q_UNUSED(actions)
        Q_UNUSED(timeout)
        const uint id = replacesId != 0 ? replacesId : ++m_last;
        // The ids are cast because QJsonValue has no unsigned constructor. A missing urgency hint
        // is logged as 0.
        QJsonObject o{{QStringLiteral("id"), qint64(id)},
                      {QStringLiteral("replacesId"), qint64(replacesId)},
                      {QStringLiteral("app"), app},
                      {QStringLiteral("summary"), summary},
                      {QStringLiteral("body"), body},
                      {QStringLiteral("urgency"), hints.value(QStringLiteral("urgency")).toInt()}};
        // The file is opened by the first call and stays open. If opening fails, the caller still
        // gets its id and the next call tries again.
        if (m_file.isOpen() || m_file.open(QIODevice::Append)) {
            m_file.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
            // Flushed per call, so a reader can see the line once the caller has its answer.
            m_file.flush();
        }
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    void CloseNotification(uint) {}
    // The return value is the first D-Bus output, the name; the reference parameters follow in
    // order.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notifyservice");
    }

private:
    QFile m_file;
    uint m_last = 0;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: notifyservice LOG-FILE\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Notifications service(QString::fromLocal8Bit(argv[1]));
    // The object is registered before the name, so a client that sees the name finds the object
    // there.
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notifyservice: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting parent would not see the line.
    std::fflush(stdout);
    return app.exec();
}

#include "notifyservice.moc"
