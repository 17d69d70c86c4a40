#include "site/sitepage.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kx {

SitePage::SitePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SitePage"));
    auto *layout = new QVBoxLayout(this);
    lblSiteSummary = new QLabel(this);
    lblSiteSummary->setObjectName(QStringLiteral("lblSiteSummary"));
    auto *bar = new QHBoxLayout;
    cmdStartPatrol = new QPushButton(tr("开始巡检"), this);
    cmdStartPatrol->setObjectName(QStringLiteral("cmdStartPatrol"));
    cmdStopPatrol = new QPushButton(tr("停止巡检"), this);
    cmdStopPatrol->setObjectName(QStringLiteral("cmdStopPatrol"));
    cmdStopPatrol->setEnabled(false);
    cmdEditNames = new QPushButton(tr("编辑名称"), this);
    cmdEditNames->setObjectName(QStringLiteral("cmdEditNames"));
    cmdEditNames->setToolTip(tr("为表中选中的模块及其通道命名，写入names.ini"));
    bar->addWidget(cmdStartPatrol);
    bar->addWidget(cmdStopPatrol);
    bar->addWidget(cmdEditNames);
    bar->addWidget(lblSiteSummary, 1);
    layout->addLayout(bar);
    tblSite = new QTableView(this);
    tblSite->setObjectName(QStringLiteral("tblSite"));
    tblSite->setAccessibleName(tr("站点总览"));
    tblSite->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblSite->setSelectionMode(QAbstractItemView::SingleSelection);
    tblSite->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSite->verticalHeader()->setVisible(false);
    tblSite->horizontalHeader()->setStretchLastSection(true);
    tblSite->setToolTip(tr("双击一行，在“客户端”列表中选中该模块"));
    layout->addWidget(tblSite);
}

} // namespace kx
