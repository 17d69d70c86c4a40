#include "app/settingsdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace kx {

QString chooseSettingsDir(const QString &given, const QString &programDir, const QProcessEnvironment &env)
{
    if (!given.isNull())
        return QDir::cleanPath(QDir(given).absolutePath());
    const QFileInfo program(programDir);
    // Writing a file in a directory takes both write and search permission on it.
    if (!isInstalledProgramDir(programDir) && program.isDir() && program.isWritable() &&
        program.isExecutable())
        return QDir::cleanPath(program.absoluteFilePath());
    QString configHome = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        QString home = env.value(QStringLiteral("HOME"));
        if (home.isEmpty())
            home = QDir::homePath();
        configHome = QDir(home).filePath(QStringLiteral(".config"));
    }
    return QDir::cleanPath(QDir(configHome).filePath(QStringLiteral("kx90n")));
}

bool isInstalledProgramDir(const QString &dir)
{
    const QFileInfo info(dir);
    QString path = info.canonicalFilePath(); // empty when dir does not exist
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QString name = QFileInfo(path).fileName();
    if (name == QLatin1String("bin") || name == QLatin1String("sbin"))
        return true;
    static const QStringList systemTops = {
        QStringLiteral("usr"), QStringLiteral("bin"),   QStringLiteral("sbin"),  QStringLiteral("opt"),
        QStringLiteral("lib"), QStringLiteral("lib32"), QStringLiteral("lib64"), QStringLiteral("libx32")};
    return systemTops.contains(path.section(u'/', 1, 1));
}

namespace {

// Creates path and every missing directory above it, each readable by its owner only: the
// settings directory holds the user table. Ends at the first that can not be created.
std::error_code makeOwnerOnlyPath(const std::filesystem::path &path)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path p = path; !p.empty() && !fs::exists(fs::symlink_status(p, error)); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return std::error_code(errno, std::generic_category());
    const bool isDir = fs::is_directory(path, error);
    if (!error && !isDir)
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
}

} // namespace

QString prepareSettingsDir(const QString &dir)
{
    const std::filesystem::path path(QFile::encodeName(dir).toStdString());
    if (const std::error_code error = makeOwnerOnlyPath(path))
        return QString::fromLocal8Bit(error.message());
    // Serial lists are the operator's files, made with the usual permissions.
    std::error_code ignored;
    std::filesystem::create_directory(path / QFile::encodeName(kSerialListFolder).toStdString(), ignored);
    return {};
}

} // namespace kx
