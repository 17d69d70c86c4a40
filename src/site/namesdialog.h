#pragma once
// The dialog "编辑名称" of page "站点总览": the name of one module, the cables of its channels and
// the labels of its positions (the layer or depth), as names.ini keeps them. The dialog only
// holds the texts; the controller reads the file again, puts in what changed and writes it, so
// that lines typed by hand meanwhile stay.

#include <QDialog>
#include <QList>

class QLineEdit;
class QDialogButtonBox;
class QTableWidget;

namespace kx {

class NamesDialog : public QDialog {
    Q_OBJECT
public:
    // A position's label as it applies now. sharedSection names the section it comes from when
    // that is not the module's own ("default", "module address 7"): such a label is shown grey.
    struct Place {
        QString text;
        QString sharedSection;
    };

    // `module` says which module ("192.168.1.20-1"); channels 1..channelNames.size().
    // places[p - 1] holds position p: [0] the label every channel shares, [c] channel c's own
    // (empty: the shared one applies).
    NamesDialog(const QString &module, const QString &name, const QStringList &channelNames,
                const QList<QList<Place>> &places = {}, QWidget *parent = nullptr);
    QString moduleName() const;
    QStringList channelNames() const;
    // As places: [p - 1][0] shared, [p - 1][c] channel c.
    QList<QStringList> positionNames() const;

    QLineEdit *txtModuleName;
    QList<QLineEdit *> txtChannelNames;
    // A row per position, the column "所有通道" and one per channel.
    QTableWidget *tblPositionNames;
    QDialogButtonBox *buttons;
};

} // namespace kx
