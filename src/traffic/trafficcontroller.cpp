#include "traffic/trafficcontroller.h"

#include "protocol/errortext.h"
#include "protocol/settingsformat.h"
#include "session/outputfile.h"
#include "session/session.h"
#include "traffic/trafficformat.h"
#include "traffic/trafficpage.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

namespace kx {

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

TrafficType typeOf(ReplyEvent::Kind kind)
{
    switch (kind) {
    case ReplyEvent::Kind::Whole:
        return TrafficType::Reply;
    case ReplyEvent::Kind::BadCrc:
        return TrafficType::BadCrc;
    case ReplyEvent::Kind::Incomplete:
        return TrafficType::Incomplete;
    case ReplyEvent::Kind::OverCap:
        return TrafficType::OverCap;
    case ReplyEvent::Kind::Text:
        break;
    }
    return TrafficType::TextReceived;
}

} // namespace

TrafficController::TrafficController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_model(new TrafficModel(m_store, this))
    , m_countersModel(new TrafficCountersModel(m_store, m_counters, this))
    , m_capture(QDir(session.settingsDir).filePath(QStringLiteral("traffic")))
{
    connect(&session, &Session::frameSent, this, &TrafficController::recordFrame);
    connect(&session, &Session::textSent, this, &TrafficController::recordTextSent);
    connect(&session, &Session::received, this, &TrafficController::recordReply);
    connect(&session, &Session::commandTimedOut, this,
            [this](const CommandRecord &c) { recordTimeout(c, now()); });
    ModuleServer &server = session.server();
    connect(&server, &ModuleServer::listening, this, [this](const QString &address, quint16 port) {
        recordEvent(TrafficType::Listening, {}, address + u':' + QString::number(port), now());
    });
    connect(&server, &ModuleServer::listeningStopped, this,
            [this] { recordEvent(TrafficType::ListeningStopped, {}, {}, now()); });
    connect(&server, &ModuleServer::connected, this, [this](int, const QString &endpoint) {
        recordEvent(TrafficType::Connected, endpoint, {}, now());
    });
    connect(&server, &ModuleServer::closed, this,
            [this](int, const QString &endpoint) { recordEvent(TrafficType::Closed, endpoint, {}, now()); });
    connect(&server, &ModuleServer::errorOccurred, this,
            [this](int, const QString &endpoint, const QString &description) {
                recordEvent(TrafficType::Error, endpoint, description, now());
            });

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kTrafficRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &TrafficController::refresh);
}

void TrafficController::attachPage(TrafficPage &page)
{
    if (m_page)
        return;
    m_page = &page;
    QTableView *table = page.tblTraffic;
    table->setModel(m_model);
    QHeaderView *h = table->horizontalHeader();
    const int em = table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const std::pair<TrafficColumn, int> widths[] = {
        {TrafficColumn::Time, 14},   {TrafficColumn::Module, 22}, {TrafficColumn::Direction, 5},
        {TrafficColumn::Length, 7},  {TrafficColumn::Result, 22}, {TrafficColumn::Command, 26},
        {TrafficColumn::Latency, 10}};
    // Wide enough for the column's reading and for its caption, in every language.
    const QFontMetrics headerMetrics(h->font());
    for (const auto &[column, chars] : widths) {
        const QString caption = m_model->headerData(int(column), Qt::Horizontal, Qt::DisplayRole).toString();
        h->resizeSection(int(column), std::max(chars * em, headerMetrics.horizontalAdvance(caption) + em));
    }
    h->setSectionResizeMode(int(TrafficColumn::Bytes), QHeaderView::Stretch);
    page.tblTrafficCounters->setModel(m_countersModel);
    page.tblTrafficCounters->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // What ran before the page came: a capture started, the last status.
    {
        const QSignalBlocker block(page.chkTrafficCapture);
        page.chkTrafficCapture->setChecked(m_capture.isOn());
    }
    page.lblTrafficStatus->setText(m_status);

    connect(page.cboTrafficModule, &QComboBox::currentIndexChanged, this, &TrafficController::applyFilter);
    connect(page.cboTrafficDirection, &QComboBox::currentIndexChanged, this, &TrafficController::applyFilter);
    connect(page.chkTrafficProblems, &QCheckBox::toggled, this, &TrafficController::applyFilter);
    connect(page.cmdTrafficPause, &QPushButton::toggled, this, [this](bool paused) {
        if (!paused) {
            refresh();
            m_page->tblTraffic->scrollToBottom();
        }
    });
    connect(page.cmdTrafficClear, &QPushButton::clicked, this, &TrafficController::clear);
    connect(page.cmdTrafficExport, &QPushButton::clicked, this, &TrafficController::exportShown);
    connect(page.chkTrafficCapture, &QCheckBox::toggled, this, &TrafficController::setCapture);
    // The modules seen so far join the module list; the table opens at its end.
    refresh();
    table->scrollToBottom();
}

TrafficController::~TrafficController()
{
    QString error;
    writeCapture(&error);
}

void TrafficController::add(const TrafficEntry &entry)
{
    const TrafficStore::Added added = m_store.append(entry);
    // Before the count: an index given up may name this entry's module already.
    foldRetired();
    if (added == TrafficStore::Added::New) {
        const TrafficStore::Record &r = m_store.record(m_store.endSeq() - 1);
        m_counters.count(r);
        if (r.module && !m_moduleItems.contains(r.module - 1))
            m_newModules.insert(r.module - 1);
    } else {
        m_model->noteChanged(m_store.endSeq() - 1);
    }
    if (!m_refresh.isActive())
        m_refresh.start();
}

void TrafficController::recordFrame(const CommandRecord &c)
{
    recordSent(c, TrafficType::Frame);
}

void TrafficController::recordTextSent(const CommandRecord &c)
{
    recordSent(c, TrafficType::TextSent);
}

void TrafficController::recordSent(const CommandRecord &c, TrafficType type)
{
    TrafficEntry e;
    e.timeMs = c.sentMs;
    e.type = type;
    e.module = c.endpoint;
    e.bytes = c.frame;
    e.byteCount = c.frame.size();
    e.command = c.name;
    add(e);
}

void TrafficController::recordReply(const ReplyEvent &r)
{
    TrafficEntry e;
    e.timeMs = r.timeMs;
    e.type = typeOf(r.kind);
    e.verdict = r.verdict;
    e.module = r.endpoint;
    e.bytes = r.bytes;
    e.byteCount = r.byteCount;
    if (r.command) {
        e.command = r.command->name;
        if (r.verdict == ReplyEvent::Verdict::OtherModule)
            e.detail = r.command->endpoint;
    }
    e.latencyMs = r.latencyMs;
    add(e);
}

void TrafficController::recordTimeout(const CommandRecord &c, qint64 timeMs)
{
    TrafficEntry e;
    e.timeMs = timeMs;
    e.type = TrafficType::Timeout;
    e.module = c.endpoint;
    e.command = c.name;
    e.latencyMs = c.waitMs;
    add(e);
}

void TrafficController::recordEvent(TrafficType type, const QString &module, const QString &detail,
                                    qint64 timeMs)
{
    TrafficEntry e;
    e.timeMs = timeMs;
    e.type = type;
    e.module = module;
    e.detail = detail;
    add(e);
}

void TrafficController::refresh()
{
    m_refresh.stop();
    QTableView *table = m_page ? m_page->tblTraffic : nullptr;
    const bool paused = m_page && m_page->cmdTrafficPause->isChecked();
    // Paused, the rows in view stay in view while older ones fall out above them.
    const int top = paused ? table->rowAt(0) : -1;
    const quint64 topSeq = top >= 0 ? m_model->seqAt(top) : 0;
    const TrafficModel::Change change = m_model->sync();
    m_countersModel->refresh();
    if (table) {
        updateModuleList();
        if (!paused) {
            if (change.inserted > 0 || change.removed > 0)
                table->scrollToBottom();
        } else if (change.removed > 0 && top >= 0) {
            int row = m_model->rowOf(topSeq);
            for (quint64 s = topSeq; row < 0 && s < m_store.endSeq(); ++s)
                row = m_model->rowOf(s);
            table->scrollTo(m_model->index(std::max(row, 0), 0), QAbstractItemView::PositionAtTop);
        }
    }
    QString error;
    if (!writeCapture(&error))
        captureFailed(error);
    else if (m_capture.isOn())
        showCaptureFile();
}

bool TrafficController::writeCapture(QString *error)
{
    if (!m_capture.isOn())
        return true;
    // An entry written out takes no more pieces: the file holds it as it stands.
    m_store.seal();
    return m_capture.write(m_store, error);
}

void TrafficController::captureFailed(const QString &error)
{
    if (m_page) {
        const QSignalBlocker block(m_page->chkTrafficCapture);
        m_page->chkTrafficCapture->setChecked(false);
    }
    setStatus(tr("记录到文件已停止"));
    m_session.dialogs.message(tr("软件提示"), tr("记录到文件失败：%1").arg(failureText(error)));
}

void TrafficController::showCaptureFile()
{
    const QString file = m_capture.currentFile();
    setStatus(tr("正在记录到 %1").arg(QDir::toNativeSeparators(file.isEmpty() ? m_capture.directory() : file)));
}

void TrafficController::setStatus(const QString &text)
{
    m_status = text;
    if (m_page)
        m_page->lblTrafficStatus->setText(text);
}

void TrafficController::setCapture(bool on)
{
    QString error;
    if (!on) {
        const bool ok = writeCapture(&error);
        m_capture.stop();
        if (!ok) {
            captureFailed(error);
            return;
        }
        setStatus(tr("记录到文件已停止"));
        return;
    }
    if (!m_capture.start(m_store.endSeq(), &error)) {
        captureFailed(error);
        return;
    }
    showCaptureFile();
}

void TrafficController::clear()
{
    // What the capture has not written yet is written before it goes from the table.
    QString error;
    const bool ok = writeCapture(&error);
    m_store.clear();
    foldRetired();
    m_counters.clear();
    m_model->reset();
    m_countersModel->refresh();
    if (!ok)
        captureFailed(error);
}

void TrafficController::applyFilter()
{
    if (!m_page)
        return;
    TrafficFilter f;
    const QVariant module = m_page->cboTrafficModule->currentData();
    f.module = module.isValid() ? module.toLongLong() : -1;
    // The module chosen keeps its index while it is chosen, so that the filter goes on naming it.
    m_store.setPinned(f.module);
    foldRetired();
    f.direction = TrafficFilter::Direction(std::max(0, m_page->cboTrafficDirection->currentIndex()));
    f.problemsOnly = m_page->chkTrafficProblems->isChecked();
    m_model->setFilter(f);
    if (!m_page->cmdTrafficPause->isChecked())
        m_page->tblTraffic->scrollToBottom();
}

void TrafficController::foldRetired()
{
    // Without the page the module list is empty: its modules wait in m_newModules.
    for (const quint32 module : m_store.takeRetired()) {
        m_counters.fold(module);
        m_newModules.remove(module);
        if (QStandardItem *item = m_moduleItems.take(module))
            qobject_cast<QStandardItemModel *>(m_page->cboTrafficModule->model())->removeRow(item->row());
    }
}

void TrafficController::setModuleNamer(TrafficModuleNamer namer)
{
    m_namer = namer;
    m_model->setModuleNamer(namer);
    m_countersModel->setModuleNamer(std::move(namer));
}

void TrafficController::updateModuleList()
{
    QComboBox *box = m_page->cboTrafficModule;
    QList<quint32> fresh(m_newModules.begin(), m_newModules.end());
    m_newModules.clear();
    std::sort(fresh.begin(), fresh.end());
    auto *items = qobject_cast<QStandardItemModel *>(box->model());
    for (const quint32 module : std::as_const(fresh)) {
        if (!m_store.holdsModule(module) || m_moduleItems.contains(module))
            continue;
        box->addItem(m_store.moduleName(module), qint64(module));
        m_moduleItems.insert(module, items->item(box->count() - 1));
    }
    // A name learnt since (the module told its address) joins its entry.
    for (auto it = m_moduleItems.cbegin(); it != m_moduleItems.cend(); ++it) {
        const QString label = trafficModuleLabel(m_namer, m_store.moduleName(it.key()));
        if (it.value()->text() != label)
            it.value()->setText(label);
    }
}

void TrafficController::exportShown()
{
    refresh();
    OperatorDialogs &d = m_session.dialogs;
    QString name = d.saveFileName({tr("导出通信记录"),
                                   m_session.settingsDir,
                                   {{tr("CSV文件"), QStringLiteral("*.csv")}},
                                   true});
    if (name.isEmpty())
        return;
    // The dialog asked about the name without the extension, not about one with it added.
    const bool asked = name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (!asked)
        name += QLatin1String(".csv");
    if (!outputFileAllowed(d, tr("软件提示"), name, asked))
        return;
    QByteArray csv = csvExportHead();
    int rows = 0;
    // Asked once for each module the rows name.
    QHash<QString, QString> names;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const quint64 seq = m_model->seqAt(r);
        if (!m_store.holds(seq))
            continue;
        const TrafficEntry entry = m_store.entry(seq);
        auto name = names.constFind(entry.module);
        if (name == names.cend())
            name = names.insert(entry.module, moduleNameOf(entry.module));
        csv += csvExportLine(entry, *name);
        ++rows;
    }
    QString error;
    if (!writeOutputFile(name, csv, &error)) {
        d.message(tr("软件提示"), tr("导出失败：%1").arg(failureText(error)));
        return;
    }
    setStatus(tr("已导出%1条记录到 %2").arg(rows).arg(QDir::toNativeSeparators(name)));
}

QString TrafficController::moduleNameOf(const QString &endpoint) const
{
    return m_namer && !endpoint.isEmpty() ? m_namer(endpoint) : QString();
}

} // namespace kx
