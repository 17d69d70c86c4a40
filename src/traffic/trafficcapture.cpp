#include "traffic/trafficcapture.h"

#include "traffic/trafficformat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TrafficCapture::TrafficCapture(const QString &directory)
    : m_directory(directory)
{
}

TrafficCapture::~TrafficCapture()
{
    closeFile();
}

bool TrafficCapture::start(quint64 from, QString *error)
{
    const QByteArray name = QFile::encodeName(m_directory);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(name.constData(), 0700) != 0 || ::lstat(name.constData(), &st) != 0) {
            *error = systemText(errno);
            return false;
        }
    }
    // The files land where the operator expects them, not where a link sends them.
    if (!S_ISDIR(st.st_mode)) {
        *error = S_ISLNK(st.st_mode) ? QCoreApplication::translate("kx::TrafficCapture", "目录是符号链接，不写入")
                                     : systemText(ENOTDIR);
        return false;
    }
    m_on = true;
    m_next = from;
    m_directoryBytes = -1;
    keepWithinBound();
    return true;
}

namespace {

struct CaptureFile {
    QString name;
    QDate day;
    int part = 1;
    qint64 size = 0;
};

// The directory's capture files, oldest first: by day, then by part.
QList<CaptureFile> captureFiles(const QString &directory)
{
    static const QRegularExpression pattern(
        QStringLiteral("^traffic-(\\d{4}-\\d{2}-\\d{2})(?:-(\\d+))?\\.csv$"));
    QList<CaptureFile> files;
    const QDir dir(directory);
    for (const QString &name : dir.entryList({QStringLiteral("traffic-*.csv")}, QDir::Files | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(name);
        struct stat st {};
        if (!m.hasMatch() || ::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        CaptureFile f{name, QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd")),
                      m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), qint64(st.st_size)};
        if (f.day.isValid())
            files.append(f);
    }
    std::sort(files.begin(), files.end(), [](const CaptureFile &a, const CaptureFile &b) {
        return a.day != b.day ? a.day < b.day : a.part < b.part;
    });
    return files;
}

} // namespace

void TrafficCapture::keepWithinBound()
{
    if (m_directoryBytes >= 0 && m_directoryBytes <= m_boundBytes)
        return;
    const QList<CaptureFile> files = captureFiles(m_directory);
    qint64 total = 0;
    for (const CaptureFile &f : files)
        total += f.size;
    const QString current = QFileInfo(m_path).fileName();
    for (const CaptureFile &f : files) {
        if (total <= m_boundBytes)
            break;
        if (f.name == current)
            continue;
        if (QFile::remove(QDir(m_directory).filePath(f.name)))
            total -= f.size;
    }
    m_directoryBytes = total;
}

void TrafficCapture::stop()
{
    m_on = false;
    closeFile();
}

void TrafficCapture::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_day = {};
}

QString TrafficCapture::partPath(const QDate &day, int part) const
{
    QString name = QStringLiteral("traffic-") + day.toString(QStringLiteral("yyyy-MM-dd"));
    if (part > 1)
        name += QStringLiteral("-%1").arg(part);
    return QDir(m_directory).filePath(name + QStringLiteral(".csv"));
}

bool TrafficCapture::open(const QDate &day, QString *error)
{
    int part = 1;
    if (day == m_day) {
        part = m_part + 1;
    } else {
        // Carry on in the day's last part, as a restart the same day should.
        while (QFileInfo::exists(partPath(day, part + 1)) || QFileInfo(partPath(day, part + 1)).isSymLink())
            ++part;
    }
    closeFile();
    for (;; ++part) {
        const QString path = partPath(day, part);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0) {
            const int e = errno;
            *error = e == ELOOP ? QCoreApplication::translate("kx::TrafficCapture", "文件是符号链接，不写入")
                                : systemText(e);
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int e = errno;
            ::close(fd);
            *error = S_ISREG(st.st_mode) ? systemText(e)
                                         : QCoreApplication::translate("kx::TrafficCapture", "这不是普通文件");
            return false;
        }
        // A file cut in the middle of a row (the disk was full, the program was killed) is left
        // as it is: a row appended to it would be joined to the half one.
        char last = '\n';
        if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1)
            last = 0;
        if (st.st_size >= m_rotateAt || last != '\n') {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = path;
        m_day = day;
        m_part = part;
        m_size = st.st_size;
        return true;
    }
}

bool TrafficCapture::flush(QByteArray &buffer, QString *error)
{
    qsizetype done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::write(m_fd, buffer.constData() + done, size_t(buffer.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            // The buffer begins at a row's start: what of it got in goes again, and the file
            // ends with its last whole row.
            if (done > 0 && ::ftruncate(m_fd, m_size) != 0)
                *error = QCoreApplication::translate("kx::TrafficCapture", "%1；文件末尾留有不完整的一行")
                             .arg(systemText(e));
            else
                *error = systemText(e);
            return false;
        }
        done += n;
    }
    m_size += buffer.size();
    if (m_directoryBytes >= 0)
        m_directoryBytes += buffer.size();
    buffer.clear();
    keepWithinBound();
    return true;
}

bool TrafficCapture::write(const TrafficStore &store, QString *error)
{
    if (!m_on)
        return true;
    QByteArray buffer;
    const QByteArray head = csvHead();
    const quint64 end = store.endSeq();
    bool ok = true;
    for (quint64 s = std::max(m_next, store.firstSeq()); ok && s < end; ++s) {
        const TrafficEntry e = store.entry(s);
        const QByteArray line = csvLine(e);
        const QDate day = QDateTime::fromMSecsSinceEpoch(e.timeMs).date();
        const qint64 pending = m_size + buffer.size();
        const bool full =
            pending > 0 && pending + line.size() > m_rotateAt && pending > qint64(head.size());
        if (m_fd < 0 || day != m_day || full) {
            ok = (m_fd < 0 || flush(buffer, error)) && open(day, error);
            if (ok && m_size == 0)
                buffer = head;
        }
        if (ok) {
            buffer += line;
            if (buffer.size() >= 256 * 1024)
                ok = flush(buffer, error);
        }
    }
    m_next = end;
    if (ok && !buffer.isEmpty())
        ok = flush(buffer, error);
    if (!ok)
        stop();
    return ok;
}

} // namespace kx
