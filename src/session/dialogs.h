#pragma once
// Message boxes and file dialogs go through this seam, so tests can script the operator.

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

class QWidget;

namespace kx {

// Caption of a message box that names no title of its own.
inline const QString kAppTitle = QStringLiteral("KX80B");

enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgButtons { Ok, OkCancel };
enum class MsgAnswer { Ok, Cancel };

// One choice of a file dialog's type list: the caption the operator reads and the patterns it
// shows ("所有文件（*）" showing "*").
struct NameFilter {
    QString caption;
    QString patterns;
    bool operator==(const NameFilter &) const = default;
};

struct FileDialogRequest {
    QString title;
    QString directory;
    QList<NameFilter> filters;
    bool confirmOverwrite = true;
};

class OperatorDialogs {
public:
    virtual ~OperatorDialogs() = default;
    virtual MsgAnswer message(const QString &title, const QString &text, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // Empty when the operator cancels.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
};

// QMessageBox and QFileDialog. A modal box runs its own event loop, so sockets and timers go
// on while it is open.
class QtDialogs : public OperatorDialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    MsgAnswer message(const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;

private:
    QWidget *m_parent;
};

// Records every message and answers from queues; for tests.
class ScriptedDialogs : public OperatorDialogs {
public:
    struct Message {
        QString title;
        QString text;
        MsgIcon icon;
        MsgButtons buttons;
    };
    struct FileRequest {
        bool save;
        FileDialogRequest request;
    };

    MsgAnswer message(const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;

    QList<Message> messages;
    QList<FileRequest> fileRequests;
    QQueue<MsgAnswer> answers;   // default Ok when empty
    QQueue<QString> fileAnswers; // default cancel (empty) when empty

    QStringList texts() const;
    void clear() { messages.clear(); fileRequests.clear(); }
};

} // namespace kx
