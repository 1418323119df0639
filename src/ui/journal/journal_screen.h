// The journal section: today's editor, the streak chip, the month statistics and month view,
// and the earlier entries. While the editor holds unsaved changes, writes elsewhere reload
// nothing, so what was typed stays as it is until "Save today". An edit of a stored entry is
// saved to that entry, under its own day, whatever the clock says. For a new entry the date line
// follows the day: after midnight it shows the new day, also while unsaved text waits, and a
// save stores the entry under the day the line shows.
#pragma once

#include "ui/journal/journal_data.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class JournalEditor;
class JournalEarlier;
class JournalMonthView;

class JournalScreen : public QWidget {
    Q_OBJECT
public:
    explicit JournalScreen(QWidget *parent = nullptr);

    void apply(JournalSnapshotPtr snapshot);
    QCoro::Task<> save();
    QCoro::Task<> pickPhoto();
    // The file picker; tests put a fake in its place.
    std::function<QString(QWidget *)> pickFile;

    bool dirty() const { return m_dirty; }
    QDate day() const { return m_day; } // the day the editor shows and saves to
    int applied() const { return m_applied; }
    int streak() const;
    ScreenBinding *binding() const { return m_binding; }
    JournalEditor *editor() const { return m_editor; }
    QLabel *statValue(int i) const { return m_stats.value(i); } // entries, avg mood, streak
    void showMonth(const QDate &month);

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void refresh();
    void relayout();

    ScreenBinding *m_binding = nullptr;
    JournalSnapshotPtr m_snap;
    QDate m_shownMonth;
    QDate m_day;
    std::optional<JournalEntry> m_entry; // the stored entry the editor was filled from
    bool m_dirty = false;
    int m_applied = 0;
    bool m_narrow = false;
    QLabel *m_title;
    QLabel *m_chip;
    QLabel *m_status;
    JournalEditor *m_editor;
    JournalEarlier *m_earlier;
    JournalMonthView *m_month;
    QWidget *m_statsRow;
    QList<QLabel *> m_stats;
    QScrollArea *m_leftScroll;
    QScrollArea *m_rightScroll;
    QVBoxLayout *m_leftCol;
    QVBoxLayout *m_rightCol;
};

} // namespace vexo
