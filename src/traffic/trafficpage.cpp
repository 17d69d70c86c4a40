#include "traffic/trafficpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace kx {

namespace {

template <typename T> T *named(T *widget, const char *name, const QString &accessible)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

QTableView *makeTable(QWidget *parent, const char *name, const QString &accessible)
{
    auto *t = named(new QTableView(parent), name, accessible);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    t->setWordWrap(false);
    t->verticalHeader()->hide();
    // Rows of one height: the view then never measures rows, whatever their number.
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setHighlightSections(false);
    return t;
}

} // namespace

TrafficPage::TrafficPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageTraffic"));
    auto *top = new QHBoxLayout;
    auto *moduleLabel = new QLabel(tr("模块"), this);
    cboTrafficModule = named(new QComboBox(this), "cboTrafficModule", tr("模块"));
    cboTrafficModule->addItem(tr("全部模块"));
    // Wide enough for "255.255.255.255:65535" whatever it lists: sizing to the contents would
    // measure every entry again with each one added.
    cboTrafficModule->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboTrafficModule->setMinimumContentsLength(21);
    moduleLabel->setBuddy(cboTrafficModule);
    auto *directionLabel = new QLabel(tr("方向"), this);
    cboTrafficDirection = named(new QComboBox(this), "cboTrafficDirection", tr("方向"));
    cboTrafficDirection->addItems(
        {tr("全部"), tr("发送 →"), tr("接收 ←")});
    directionLabel->setBuddy(cboTrafficDirection);
    chkTrafficProblems = named(new QCheckBox(tr("只看问题"), this), "chkTrafficProblems",
                               tr("只看问题"));
    cmdTrafficPause =
        named(new QPushButton(tr("暂停"), this), "cmdTrafficPause", tr("暂停"));
    cmdTrafficPause->setCheckable(true);
    cmdTrafficClear =
        named(new QPushButton(tr("清空"), this), "cmdTrafficClear", tr("清空"));
    cmdTrafficExport =
        named(new QPushButton(tr("导出"), this), "cmdTrafficExport", tr("导出"));
    chkTrafficCapture = named(new QCheckBox(tr("记录到文件"), this), "chkTrafficCapture",
                              tr("记录到文件"));
    top->addWidget(moduleLabel);
    top->addWidget(cboTrafficModule);
    top->addSpacing(12);
    top->addWidget(directionLabel);
    top->addWidget(cboTrafficDirection);
    top->addSpacing(12);
    top->addWidget(chkTrafficProblems);
    top->addSpacing(24);
    top->addWidget(cmdTrafficPause);
    top->addWidget(cmdTrafficClear);
    top->addWidget(cmdTrafficExport);
    top->addSpacing(24);
    top->addWidget(chkTrafficCapture);
    top->addStretch(1);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    tblTraffic = makeTable(split, "tblTraffic", tr("通信记录"));
    tblTrafficCounters = makeTable(split, "tblTrafficCounters", tr("模块计数"));
    split->addWidget(tblTraffic);
    split->addWidget(tblTrafficCounters);
    split->setStretchFactor(0, 8);
    split->setStretchFactor(1, 1);
    tblTrafficCounters->setMinimumHeight(4 * tblTrafficCounters->verticalHeader()->defaultSectionSize());

    lblTrafficStatus = named(new QLabel(this), "lblTrafficStatus", tr("状态"));
    lblTrafficStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(split, 1);
    page->addWidget(lblTrafficStatus);
}

} // namespace kx
