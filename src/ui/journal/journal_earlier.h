// "EARLIER": the newest 30 entries before today, each with its mood, date, text, photo and a
// delete button.
#pragma once

#include "core/records/tracking.h"
#include "ui/journal/journal_data.h"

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

Q_SIGNALS:
    void removeEntry(qint64 id);

private:
    QVBoxLayout *m_col;
    int m_cards = 0;
};

} // namespace vexo
