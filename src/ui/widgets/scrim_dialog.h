// A modal dialog drawn as a card over a dimmed copy of its window, closed without a result by
// Escape or by a press outside the card.
#pragma once

#include <QDialog>
#include <qcoro/qcorotask.h>

class QFrame;

namespace vexo {

class ScrimDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScrimDialog(QWidget *parent = nullptr);

    // The card the content goes into (give it a layout).
    QFrame *card() const { return m_card; }
    void setCardWidth(int width);
    void setCardMaxHeight(int height);
    // Where the card sits between the top (-1) and the bottom (1) of the window; centred is 0.
    void setVerticalAlignment(double a);
    QRect cardRect() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void coverWindow();
    void placeCard();

    QFrame *m_card;
    int m_cardWidth = 440;
    int m_maxHeight = QWIDGETSIZE_MAX;
    double m_align = 0;
};

// Completes once `o` is destroyed (at once when it is null). Awaiting the object's own signal
// would never resume: its queued call dies with the object.
QCoro::Task<> untilDestroyed(QObject *o);

} // namespace vexo
