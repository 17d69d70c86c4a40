#pragma once
// The page "站点总览": the table of every module of the site.

#include <QWidget>

class QTableView;
class QLabel;
class QPushButton;

namespace kx {

class SitePage : public QWidget {
    Q_OBJECT
public:
    explicit SitePage(QWidget *parent = nullptr);
    QTableView *tblSite;
    QPushButton *cmdStartPatrol; // "开始巡检"
    QPushButton *cmdStopPatrol;  // "停止巡检"
    QPushButton *cmdEditNames;   // "编辑名称": of the module chosen in the table
    QLabel *lblSiteSummary; // "模块 N，在线 N，无应答 N，已断开 N"
};

} // namespace kx
