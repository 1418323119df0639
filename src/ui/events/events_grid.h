// The calendar's month grid: Monday-first weeks, each day a cell with its first four events as
// chips and, when the overlay is on, the day's mood and coloured dots of other sections' items.
// Everything a paint needs (texts cut to width, colours, rectangles) is prepared when the data or
// the size changes and drawn once into a picture, so a repaint only copies it.
#pragma once

#include "ui/events/events_state.h"
#include "ui/kit/kept_pictures.h"

#include <QPixmap>
#include <QWidget>

namespace vexo {

class EventsGrid : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QRect rect;
        QColor color;
        bool external = false;
        char32_t glyph = 0;
        QString time;          // "HH:mm", empty for an all-day event
        bool showTime = false; // false too when the cell is too narrow for it
        QString title;
        QString shown; // the title cut to the chip's width
        bool tickets = false;
        char32_t end = 0; // cloud, check-circle or hollow circle
        QColor endColor;
        EventItem event;
    };
    struct Cell {
        int day = 0; // 1..n, 0 for an empty cell
        QRect rect;
        bool today = false;
        QString number;
        QString mood;
        QString plus; // "+N" of events beyond three
        QList<Chip> chips;
        QList<QColor> dots;
        QString dotsPlus; // "+N" of items beyond six
    };

    explicit EventsGrid(QWidget *parent = nullptr);
    void setState(const cal::EventsState &state, const QDate &today);
    const QList<Cell> &cells() const { return m_cells; }
    int rows() const { return m_rows; }
    QSize minimumSizeHint() const override { return {280, 240}; }

Q_SIGNALS:
    void dayClicked(QDate day);
    void eventClicked(const vexo::EventItem &event);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void hideEvent(QHideEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void layoutCells();
    void drawCells(QPainter &p) const;
    void drawCell(QPainter &p, int i) const; // through its kept picture
    void drawCell(QPainter &p, const Cell &c) const;
    // All that a day's cell shows, for its kept picture.
    static QString cellKey(const Cell &c);

    // The cells drawn once per change of data, size or palette; a repaint only copies it.
    QPixmap m_cache;
    bool m_dirty = true;
    mutable KeptPictures m_kept; // each day, drawn again only when what it shows changed

    QDate m_month;
    int m_rows = 0;
    QList<Cell> m_cells;
    QStringList m_keys; // per cell, what its picture shows
    QList<int> m_stale; // cells to draw again into the kept grid
};

// Row of the seven weekday names, Monday first.
class WeekdayRow : public QWidget {
    Q_OBJECT
public:
    explicit WeekdayRow(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {280, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vexo
