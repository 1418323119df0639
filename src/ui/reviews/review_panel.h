// The month and year review: a Month / Year switch, arrows around the period's caption and a
// grid of totals. It reads when shown and on every step, and does not follow the write counter.
#pragma once

#include "ui/reviews/review_data.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vexo {

class ReviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReviewPanel(QWidget *parent = nullptr);

    ReviewMode mode() const { return m_mode; }
    QDate anchor() const { return m_anchor; }
    bool busy() const { return m_busy; }
    const ReviewRows &rows() const { return m_rows; }
    QLabel *caption() const { return m_caption; }
    QToolButton *next() const { return m_next; }
    int tileCount() const;

    void shift(int step);
    void setMode(ReviewMode mode);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<> compute();
    void layoutTiles();

    ReviewMode m_mode = ReviewMode::month;
    QDate m_anchor;
    ReviewRows m_rows;
    bool m_busy = true;
    quint64 m_generation = 0;
    int m_columns = 0;
    QPushButton *m_monthBtn;
    QPushButton *m_yearBtn;
    QToolButton *m_prev;
    QToolButton *m_next;
    QLabel *m_caption;
    QStackedWidget *m_body;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
};

} // namespace vexo
