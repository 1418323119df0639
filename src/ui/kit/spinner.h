// The one busy indicator: an arc turning while it is visible. Delegates that draw a busy row
// themselves paint the same arc at their own phase with Spinner::paint.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace vexo {

class Spinner : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        Arc,  // a three-quarter arc, 2 px, round ends
        Ring, // a faint full ring under a short arc whose width follows the size
    };
    explicit Spinner(int size, QWidget *parent = nullptr, Look look = Look::Arc);
    void setColor(const QColor &c);
    QSize sizeHint() const override { return {m_size, m_size}; }
    int phase() const { return m_phase; }

    // The degrees the arc turns per step of a widget's timer (and a delegate's, for Ring).
    static int stepDegrees(Look look) { return look == Look::Arc ? 12 : 10; }
    static constexpr int kStepMs = 30;
    static void paint(QPainter &p, const QRectF &r, int degrees, const QColor &color, Look look);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    Look m_look;
    int m_phase = 0; // degrees
    QColor m_color;
    QTimer m_timer;
};

} // namespace vexo
