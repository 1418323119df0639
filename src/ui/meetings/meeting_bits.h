// Small pieces the meetings views share: glyphs by code point (the section uses a few the
// shared name table lacks) and the spinner of a running transcription.
#pragma once

#include "ui/theme.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>

namespace vexo::meetglyph {
inline constexpr char32_t kMic = 0xE029;
inline constexpr char32_t kMicNone = 0xE02A;
inline constexpr char32_t kPause = 0xE034;
inline constexpr char32_t kPlay = 0xE037;
inline constexpr char32_t kStop = 0xE047;
inline constexpr char32_t kDot = 0xE061;   // fiber_manual_record
inline constexpr char32_t kLines = 0xE8D2; // subject
inline constexpr char32_t kHourglass = 0xE88B;
inline constexpr char32_t kEdit = 0xE3C9;
inline constexpr char32_t kDelete = 0xE872;
inline constexpr char32_t kSparkle = 0xE65F; // auto_awesome

QString text(char32_t code);
// An icon drawn from the icon font in a palette colour at paint time.
QIcon icon(char32_t code, VColor color);
QIcon icon(char32_t code, const QColor &color);
} // namespace vexo::meetglyph

namespace vexo {

// An arc turning while visible; also paints into a delegate's rectangle at a given phase.
class MeetingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit MeetingSpinner(int size = 16, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }
    static void paintArc(QPainter &p, const QRectF &r, int phase, const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    int m_phase = 0;
    QTimer m_timer;
};

} // namespace vexo
