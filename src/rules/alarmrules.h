#pragma once
// alarms.ini: the limits the alarm engine checks readings against, for every module, one module
// or one channel of it. docs/alarms.md describes the file.
//
//   [default]
//   high=35
//   [module 3号仓]                 by its name in the names file, or "[module 192.168.1.20-1]"
//   high=30
//   [module 3号仓 channel 2]
//   high=28
//
// A key a section does not give comes from the next wider one; what [default] does not give
// comes from the values above (kDefaultAlarmLimits).

#include "rules/inifile.h"
#include "rules/moduleid.h"

#include <QCoreApplication>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kx {

inline const QString kAlarmsFile = QStringLiteral("alarms.ini");

enum class AlarmKind : uint8_t { High, HighHigh, Rise24h, SensorLost, Unrecognised, CommLoss };
inline constexpr int kAlarmKindCount = 6;

// "高温", "超高温", "温升过快", "传感器丢失", "未识别", "通信中断".
QString alarmKindText(AlarmKind kind);
// The key of its rule: "high", "highHigh", "rise24h", "sensorLost", "unrecognised", "commLoss".
QLatin1String alarmKindKey(AlarmKind kind);
// Sensor kinds are raised per position; CommLoss per module.
inline bool isTemperatureKind(AlarmKind k)
{
    return k == AlarmKind::High || k == AlarmKind::HighHigh || k == AlarmKind::Rise24h;
}

struct AlarmLimits {
    std::optional<double> high = 35;     // °C; none: "off"
    std::optional<double> highHigh = 45; // °C
    std::optional<double> rise24h = 3;   // °C over the reading of about a day before
    double deadband = 0.5;               // °C below a limit before its alarm clears
    int delayReadings = 2;               // consecutive readings past a limit before it is raised
    bool sensorLost = true;
    bool unrecognised = true;
    std::optional<int> commLossMinutes = 10; // a module with no whole reply for that long
    bool operator==(const AlarmLimits &) const = default;
};

class AlarmRules {
    Q_DECLARE_TR_FUNCTIONS(kx::AlarmRules)

public:
    // Lines that cannot be taken are problems (by line number); the rest is read.
    static AlarmRules parse(const QString &text, QList<FileProblem> *problems = nullptr);
    // A missing file gives the defaults. A file that cannot be read gives nothing, with the reason
    // (naming the file) in *error; links are read only with followLinks.
    static std::optional<AlarmRules> load(const QString &path, QList<FileProblem> *problems = nullptr,
                                          QString *error = nullptr, bool followLinks = false);
    // The file a first start writes: [default] with every key and its built-in value.
    static QString defaultText();

    // The limits of one channel of a module known by its name (may be empty) and its id.
    AlarmLimits limitsFor(const QString &moduleName, const ModuleId &module, int channel) const;
    // What applies to the module as a whole (commLossMinutes).
    AlarmLimits moduleLimits(const QString &moduleName, const ModuleId &module) const;

private:
    struct Overrides {
        AlarmLimits values;
        unsigned given = 0; // one bit per key of AlarmLimits, in its order
        void applyTo(AlarmLimits &limits) const;
    };
    static QString moduleSectionKey(const QString &name);

    Overrides m_default;
    QHash<QString, Overrides> m_modules;                  // by name or "IP-ADDRESS"
    QHash<std::pair<QString, int>, Overrides> m_channels; // by module and channel
};

} // namespace kx
