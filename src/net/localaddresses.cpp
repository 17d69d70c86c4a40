/*
 * Walks the network interfaces that are up and turns each IPv4 address into one address;mask text;
 * the second function cuts such texts back to bare addresses and drops 127.0.0.1.
 */
#include "net/localaddresses.h"

#include <QCoreApplication>
#include <QNetworkInterface>

namespace kx {

QStringList LocalAddressList(QString *error)
{
    QStringList list;
    const auto interfaces = QNetworkInterface::allInterfaces();
    // Interfaces that exist but are down, or carry no IPv4 address, give an empty list with *error
    // left untouched.
    if (interfaces.isEmpty() && error)
        *error = QCoreApplication::translate("kx::LocalAddresses", "未找到网络接口");
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            QString mask = entry.netmask().toString();
            // An entry without a netmask gets the single-host mask, so the part after the
            // semicolon is not empty.
            if (mask.isEmpty())
                mask = QStringLiteral("255.255.255.255");
            list << entry.ip().toString() + u';' + mask;
        }
    }
    return list;
}

QStringList offeredAddresses(const QStringList &localAddressList)
{
    QStringList offered;
    for (const QString &entry : localAddressList) {
        const QString address = entry.section(u';', 0, 0);
        if (address != QLatin1String("127.0.0.1"))
            offered << address;
    }
    return offered;
}

} // namespace kx
