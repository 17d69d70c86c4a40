#pragma once
// The bridge's messages against docs/bridge-messages.schema.json, checked by python3-jsonschema.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace kx::test {

// One verdict per message, "ok" or "bad: <why>"; a single "<...>" line when the check could not run.
inline QStringList schemaVerdicts(const QList<QByteArray> &messages)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(KX_SCHEMA_CHECK), QStringLiteral(KX_SCHEMA_FILE)});
    if (!p.waitForStarted(10000))
        return {QStringLiteral("<python3 did not start>")};
    for (const QByteArray &m : messages)
        p.write(m + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("<the check failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()))};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace kx::test
