#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// One text per interface address: the IPv4 address and its mask in dotted decimal joined by
// ";" (192.168.1.5;255.255.255.0), in the order the system reports them. Every address is
// listed, however many interfaces there are.
// On failure the list is empty and *error holds the system's description.
QStringList LocalAddressList(QString *error = nullptr);

// The addresses Combo1 offers: the part before ";" of every entry except 127.0.0.1.
QStringList offeredAddresses(const QStringList &localAddressList);

} // namespace kx
