// The settings record reader on bytes as a file: every settings file start-up reads, and the
// user table.

#include "app/startupfiles.h"
#include "protocol/settingsformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {
QTemporaryDir *scratch()
{
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    return &dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir *dir = scratch();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *name : {"ModSet.set", "comm.set", "login.set"}) {
        QFile f(dir->filePath(QLatin1String(name)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    QStringList problems;
    const kx::ModuleSettings m = kx::readModuleSettings(dir->path(), &problems);
    if (m.channelCount < 0 || m.channelCount > 10 || m.sensorsPerChannel < 0 || m.sensorsPerChannel > 160)
        __builtin_trap();
    kx::readCommSettings(dir->path(), &problems);
    const kx::UserTable t = kx::readUserTable(dir->filePath(QStringLiteral("login.set")), &problems);
    if (t.records < 0 || t.records > kx::kUserTableSize)
        __builtin_trap();
    // What is written reads back as the same fields.
    const QList<kx::SettingsField> fields = kx::parseSettingsFields(bytes);
    kx::SettingsRecord texts;
    for (const kx::SettingsField &fl : fields) {
        if (fl.text.contains(u'"') || fl.text.contains(u'\r') || fl.text.contains(u'\n'))
            continue;
        texts.append(kx::SettingsField::textField(fl.text));
    }
    if (!texts.isEmpty() && kx::parseSettingsFields(kx::formatSettingsRecord(texts)) != QList<kx::SettingsField>(texts))
        __builtin_trap();
    return 0;
}
