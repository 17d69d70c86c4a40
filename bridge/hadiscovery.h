#pragma once
// Home Assistant's MQTT discovery: retained config messages under the discovery prefix that make
// a module and its channels appear as a device with sensors, without configuring them by hand.
// Per module a connectivity sensor from its status topic; per channel a temperature sensor (the
// channel's highest reading) that carries the whole channel message as its attributes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kx {

struct DiscoveryMessage {
    QByteArray topic;
    QByteArray payload;
};

struct DiscoveryModule {
    QString key;      // "<ip>-<address>": the device's identity, whatever its name
    QByteArray topic; // "<prefix>/<module>": its status and channel topics lie beneath
    QString name;     // the module's name, or its key
    int channels = 1;
};

// "10.0.0.7-3" -> "kx90n_10_0_0_7-3": the node and identifier form discovery takes.
QString discoveryNodeId(const QString &moduleKey);

// The config messages of one module, to be published retained: the module's first, then one per
// channel from 1. `bridgeStatus` is the bridge's status topic: a sensor is available while both
// the bridge and its module are online.
QList<DiscoveryMessage> discoveryMessages(const QString &discoveryPrefix, const DiscoveryModule &module,
                                          const QByteArray &bridgeStatus);

} // namespace kx
