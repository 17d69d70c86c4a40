#include "bridge/hadiscovery.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kx {

QString discoveryNodeId(const QString &moduleKey)
{
    QString id = QStringLiteral("kx90n_");
    for (const QChar c : moduleKey) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_';
        id += plain ? c : u'_';
    }
    return id;
}

QList<DiscoveryMessage> discoveryMessages(const QString &discoveryPrefix, const DiscoveryModule &module,
                                          const QByteArray &bridgeStatus)
{
    const QString node = discoveryNodeId(module.key);
    const QString base = QString::fromUtf8(module.topic);
    const QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{node}},
                             {QStringLiteral("name"), module.name},
                             {QStringLiteral("model"), QStringLiteral("KX90N")}};
    auto availability = [&](bool withModule) {
        QJsonArray a{QJsonObject{{QStringLiteral("topic"), QString::fromUtf8(bridgeStatus)},
                                 {QStringLiteral("payload_available"), QStringLiteral("online")},
                                 {QStringLiteral("payload_not_available"), QStringLiteral("offline")}}};
        if (withModule)
            a.append(QJsonObject{{QStringLiteral("topic"), base + QStringLiteral("/status")},
                                 {QStringLiteral("payload_available"), QStringLiteral("online")},
                                 {QStringLiteral("payload_not_available"), QStringLiteral("offline")}});
        return a;
    };
    auto message = [&](const QString &component, const QString &object, const QJsonObject &config) {
        return DiscoveryMessage{
            QStringLiteral("%1/%2/%3/%4/config").arg(discoveryPrefix, component, node, object).toUtf8(),
            QJsonDocument(config).toJson(QJsonDocument::Compact)};
    };

    QList<DiscoveryMessage> out;
    out << message(QStringLiteral("binary_sensor"), QStringLiteral("status"),
                   QJsonObject{{QStringLiteral("name"), QCoreApplication::translate("kx::HaDiscovery", "连接")},
                               {QStringLiteral("unique_id"), node + QStringLiteral("_status")},
                               {QStringLiteral("state_topic"), base + QStringLiteral("/status")},
                               {QStringLiteral("payload_on"), QStringLiteral("online")},
                               {QStringLiteral("payload_off"), QStringLiteral("offline")},
                               {QStringLiteral("device_class"), QStringLiteral("connectivity")},
                               {QStringLiteral("availability"), availability(false)},
                               {QStringLiteral("device"), device}});
    for (int c = 1; c <= module.channels; ++c) {
        const QString topic = base + u'/' + QString::number(c);
        // `readings` is 0-based and null where no temperature came; a failed read has no reading,
        // and the state is then unknown rather than a number.
        out << message(
            QStringLiteral("sensor"), QStringLiteral("ch%1").arg(c),
            QJsonObject{{QStringLiteral("name"), QCoreApplication::translate("kx::HaDiscovery", "通道%1 最高温度").arg(c)},
                        {QStringLiteral("unique_id"), node + QStringLiteral("_ch%1_max").arg(c)},
                        {QStringLiteral("state_topic"), topic},
                        {QStringLiteral("value_template"),
                         QStringLiteral("{{ value_json.readings | reject('none') | max | default(none) }}")},
                        {QStringLiteral("json_attributes_topic"), topic},
                        {QStringLiteral("unit_of_measurement"), QStringLiteral("°C")},
                        {QStringLiteral("device_class"), QStringLiteral("temperature")},
                        {QStringLiteral("state_class"), QStringLiteral("measurement")},
                        {QStringLiteral("availability"), availability(true)},
                        {QStringLiteral("availability_mode"), QStringLiteral("all")},
                        {QStringLiteral("device"), device}});
    }
    return out;
}

} // namespace kx
