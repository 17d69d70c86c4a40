#pragma once
// The page "站点总览": the table of every module of the site.

#include <QWidget>

class QTableView;
class QLabel;

namespace kx {

class SitePage : public QWidget {
    Q_OBJECT
public:
    explicit SitePage(QWidget *parent = nullptr);
    QTableView *tblSite;
    QLabel *lblSiteSummary; // "模块 N，在线 N，无应答 N，已断开 N"
};

} // namespace kx
