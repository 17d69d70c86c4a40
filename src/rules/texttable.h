#pragma once
// Each distinct text once, named by a small number: for records that would otherwise carry a
// copy of the same module or operator name each. 0 names the null text, which stays apart from
// the empty one.

#include <QHash>
#include <QList>
#include <QString>

namespace kx {

class TextTable {
public:
    quint32 id(const QString &text)
    {
        if (text.isNull())
            return 0;
        // QHash takes a null and an empty text for the same key; the null one never goes in.
        const auto it = m_ids.constFind(text);
        if (it != m_ids.constEnd())
            return *it;
        const auto id = quint32(m_texts.size());
        m_texts.append(text);
        m_ids.insert(text, id);
        return id;
    }
    const QString &text(quint32 id) const { return m_texts[id]; }
    void clear()
    {
        m_texts = {QString()};
        m_ids.clear();
    }

private:
    QList<QString> m_texts{QString()};
    QHash<QString, quint32> m_ids;
};

} // namespace kx
