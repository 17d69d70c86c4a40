#pragma once
// What the programs that set up a window for its pictures share: waiting with the event loop
// running, writing their settings files, and the file that tells the picture script "drawn".

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>

namespace kx::showcase {

inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The FILE of "--ready FILE", or empty.
inline QString readyPath(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--ready")
            return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

inline void tellReady(const QString &path)
{
    if (!path.isEmpty())
        writeFile(path, "ready\n");
}

} // namespace kx::showcase
