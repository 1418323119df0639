// "EARLIER": the newest 30 entries before today, each with its mood, date, text, photo and a
// delete button.
#pragma once

#include "core/records/tracking.h"
#include "ui/journal/journal_data.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace vexo {

class JournalEarlier : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = kJournalEarlierShown;
    explicit JournalEarlier(QWidget *parent = nullptr);
    void setEntries(const QList<JournalEntry> &entries, const QString &todayKey, const QDate &today);
    int cardCount() const { return m_cards; }
    // The shown date of entry `id` ("Monday 14 December"), empty when it is not shown.
    QString dayOf(qint64 id) const { return m_days.value(id); }

Q_SIGNALS:
    void removeEntry(qint64 id);

protected:
    void leaveEvent(QEvent *event) override;

private:
    void build();
    // A deleted entry's card leaves an empty place of its height while the pointer stays on the
    // list, so that the next card's bin never slides under it.
    struct Gone {
        qint64 id;
        int index;
        int height;
    };
    QList<Gone> m_gone;
    QList<JournalEntry> m_entries;
    QString m_todayKey;
    QDate m_today;
    QHash<qint64, QString> m_days;
    QVBoxLayout *m_col;
    int m_cards = 0;
    bool m_built = false;
    QStringList m_shownKey; // what the cards show, to skip a rebuild that would change nothing
};

} // namespace vexo
