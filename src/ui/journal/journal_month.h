// The month view: chevrons around "MMMM yyyy", the weekday initials and a painted grid whose
// days are coloured by the mood of their entry.
#pragma once

#include "core/records/tracking.h"
#include "ui/kit/kept_pictures.h"

#include <QColor>
#include <QHash>
#include <QWidget>

class QLabel;
class QToolButton;

namespace vexo {

// A mood's colour (1 .. 5) on the month's days and the editor's mood buttons; a panel's for none.
QColor journalMoodColor(int mood);

class JournalMonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit JournalMonthGrid(QWidget *parent = nullptr);
    void setData(const QDate &month, const QDate &today, QHash<QString, JournalEntry> byDay);
    // The cell of slot `i` (leading empty slots included).
    QRect cellRect(int i) const;
    int emptySlots() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {280, heightForWidth(280)}; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *e) override;

private:
    void paintCells(QPainter &p, const QPointF &origin) const;

    QList<std::optional<QDate>> m_cells;
    QDate m_today;
    QHash<QString, JournalEntry> m_byDay;
    QString m_painted; // what the cells show, as one text
    KeptPictures m_kept;
};

class JournalMonthView : public QWidget {
    Q_OBJECT
public:
    explicit JournalMonthView(QWidget *parent = nullptr);
    void setData(const QDate &month, const QDate &today, const QList<JournalEntry> &entries);
    JournalMonthGrid *grid() const { return m_grid; }
    QLabel *caption() const { return m_caption; }
    QToolButton *next() const { return m_next; }

Q_SIGNALS:
    void step(int months);

private:
    QToolButton *m_prev;
    QToolButton *m_next;
    QLabel *m_caption;
    JournalMonthGrid *m_grid;
};

} // namespace vexo
