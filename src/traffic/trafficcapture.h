#pragma once
// "记录到文件": every entry of the traffic log, as it comes, appended to a CSV file in the
// traffic directory: one file per day, a further part whenever one would pass the rotation size.
//   traffic-2024-05-01.csv, traffic-2024-05-01-2.csv, ...
// A file holds whole rows only: a write cut short (a full disk) is taken back to the last whole
// row, and a file that does not end in a line end is left as it is for the next part. The
// directory's capture files are kept within a bound; the oldest go first.

#include "traffic/trafficstore.h"

#include <QDate>
#include <QString>

namespace kx {

inline constexpr qint64 kTrafficFileBytes = 10 * 1024 * 1024;
inline constexpr int kTrafficCaptureDefaultMB = 500;

class TrafficCapture {
public:
    explicit TrafficCapture(const QString &directory);
    ~TrafficCapture();
    TrafficCapture(const TrafficCapture &) = delete;
    TrafficCapture &operator=(const TrafficCapture &) = delete;

    // Starts with the entries from `from` on; false, with the reason, when the directory cannot
    // be made or is a link.
    bool start(quint64 from, QString *error);
    void stop();
    bool isOn() const { return m_on; }

    // Appends the entries the store gained since the last call. On a failure the capture stops.
    bool write(const TrafficStore &store, QString *error);

    const QString &directory() const { return m_directory; }
    QString currentFile() const { return m_path; }
    void setRotationBytes(qint64 bytes) { m_rotateAt = bytes; }
    // What the directory's capture files may take together.
    void setBoundBytes(qint64 bytes) { m_boundBytes = bytes; }
    qint64 boundBytes() const { return m_boundBytes; }

private:
    bool open(const QDate &day, QString *error);
    bool flush(QByteArray &buffer, QString *error);
    void closeFile();
    QString partPath(const QDate &day, int part) const;
    // Removes the oldest capture files but the one in use while the directory is over the bound.
    void keepWithinBound();

    QString m_directory;
    qint64 m_rotateAt = kTrafficFileBytes;
    bool m_on = false;
    quint64 m_next = 0; // the first entry not yet written
    int m_fd = -1;
    QString m_path;
    QDate m_day;
    int m_part = 0;
    qint64 m_size = 0; // of the open file, whole rows only
    qint64 m_boundBytes = qint64(kTrafficCaptureDefaultMB) * 1024 * 1024;
    qint64 m_directoryBytes = -1; // the capture files together; -1: not yet counted
};

} // namespace kx
