#include "site/namesdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {
// Set on a cell whose label comes from a shared section, until the operator changes it.
constexpr int kSharedRole = Qt::UserRole + 1;

// One line of names.ini each: a line break pasted in would start another.
QString oneLine(const QString &text)
{
    return text.simplified();
}
} // namespace

NamesDialog::NamesDialog(const QString &module, const QString &name, const QStringList &channelNames,
                         const QList<QList<Place>> &places, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSiteNames"));
    setWindowTitle(tr("编辑名称"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("模块 %1").arg(module), this));

    auto *columns = new QHBoxLayout;
    auto *namesBox = new QGroupBox(tr("名称"), this);
    auto *form = new QFormLayout(namesBox);
    txtModuleName = new QLineEdit(name, namesBox);
    txtModuleName->setObjectName(QStringLiteral("txtModuleName"));
    form->addRow(tr("模块名称"), txtModuleName);
    for (int c = 0; c < channelNames.size(); ++c) {
        auto *box = new QLineEdit(channelNames[c], namesBox);
        box->setObjectName(QStringLiteral("txtChannelName%1").arg(c + 1));
        form->addRow(tr("通道%1").arg(c + 1), box);
        txtChannelNames.append(box);
    }
    columns->addWidget(namesBox, 0, Qt::AlignTop);

    auto *placesBox = new QGroupBox(tr("位置名称"), this);
    auto *placesLayout = new QVBoxLayout(placesBox);
    auto *hint = new QLabel(tr("“所有通道”的名称用于本模块的每个通道；某个通道的位置另有名称时填在该通道一列，"
                               "空白则用“所有通道”的名称。灰色的名称来自共用的节（如[default]），"
                               "改动后写入本模块的节。"),
                            placesBox);
    hint->setWordWrap(true);
    placesLayout->addWidget(hint);
    const int channels = int(channelNames.size());
    tblPositionNames = new QTableWidget(int(places.size()), channels + 1, placesBox);
    tblPositionNames->setObjectName(QStringLiteral("tblPositionNames"));
    tblPositionNames->setAccessibleName(tr("位置名称"));
    QStringList headers{tr("所有通道")};
    for (int c = 1; c <= channels; ++c)
        headers << tr("通道%1").arg(c);
    tblPositionNames->setHorizontalHeaderLabels(headers);
    QStringList rows;
    for (int p = 1; p <= places.size(); ++p)
        rows << tr("位置%1").arg(p);
    tblPositionNames->setVerticalHeaderLabels(rows);
    QFont sharedFont = tblPositionNames->font();
    sharedFont.setItalic(true);
    const QColor sharedColour = palette().color(QPalette::Disabled, QPalette::Text);
    for (int r = 0; r < places.size(); ++r) {
        for (int c = 0; c <= channels; ++c) {
            const Place place = places[r].value(c);
            auto *item = new QTableWidgetItem(place.text);
            if (!place.text.isEmpty() && !place.sharedSection.isEmpty()) {
                item->setData(kSharedRole, true);
                item->setForeground(sharedColour);
                item->setFont(sharedFont);
                item->setToolTip(tr("来自共用的节[%1]").arg(place.sharedSection));
            }
            tblPositionNames->setItem(r, c, item);
        }
    }
    // A label the operator changes is the module's own from then on.
    connect(tblPositionNames, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!item->data(kSharedRole).toBool())
            return;
        item->setData(kSharedRole, false);
        item->setData(Qt::ForegroundRole, QVariant());
        item->setData(Qt::FontRole, QVariant());
        item->setToolTip(QString());
    });
    // Every column in sight at 1366 x 768 with ten channels: the shared column (the one most
    // used) as wide as a long label, a channel's as wide as a layer's.
    const QFontMetrics metrics(tblPositionNames->font());
    // untranslated: labels of the length a site uses, to measure the columns by
    const QString longLabel = QStringLiteral("第10层 2.5m");
    const QString shortLabel = QStringLiteral("第10层"); // untranslated, as above
    tblPositionNames->setColumnWidth(
        0, std::max(metrics.horizontalAdvance(longLabel), metrics.horizontalAdvance(headers.value(0))) + 16);
    int tableWidth = tblPositionNames->columnWidth(0);
    for (int c = 1; c <= channels; ++c) {
        tblPositionNames->setColumnWidth(
            c, std::max(metrics.horizontalAdvance(shortLabel), metrics.horizontalAdvance(headers.value(c))) + 16);
        tableWidth += tblPositionNames->columnWidth(c);
    }
    tblPositionNames->horizontalHeader()->setStretchLastSection(true);
    tableWidth += tblPositionNames->verticalHeader()->sizeHint().width() +
              tblPositionNames->verticalScrollBar()->sizeHint().width() + 2 * tblPositionNames->frameWidth();
    // On a narrower screen the table scrolls sideways rather than the dialog leaving the screen.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int roomForTable = screen ? screen->availableGeometry().width() - 480 : 900;
    tblPositionNames->setMinimumWidth(std::min(tableWidth, roomForTable));
    placesLayout->addWidget(tblPositionNames, 1);
    columns->addWidget(placesBox, 1);
    layout->addLayout(columns, 1);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // As large as its contents ask, within the screen (1366 x 768 and up).
    const QSize room = screen ? screen->availableGeometry().size() - QSize(40, 60) : QSize(1300, 700);
    const QSize wanted = sizeHint().expandedTo(QSize(0, 640));
    resize(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height()));
}

QString NamesDialog::moduleName() const
{
    return oneLine(txtModuleName->text());
}

QStringList NamesDialog::channelNames() const
{
    QStringList out;
    for (const QLineEdit *box : txtChannelNames)
        out << oneLine(box->text());
    return out;
}

QList<QStringList> NamesDialog::positionNames() const
{
    QList<QStringList> out;
    for (int r = 0; r < tblPositionNames->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < tblPositionNames->columnCount(); ++c) {
            const QTableWidgetItem *item = tblPositionNames->item(r, c);
            row << (item ? oneLine(item->text()) : QString());
        }
        out << row;
    }
    return out;
}

} // namespace kx
