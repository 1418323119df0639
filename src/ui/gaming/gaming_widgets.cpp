/*
 * Draws a three-way size switch and a turning arc. A click on a segment only announces the wanted
 * size through chosen(); the selection moves when the owner answers with setSize(), which checks
 * the matching segment and recolours all three through restyle(). The arc has no input: a timer
 * advances a phase while the widget is shown, and paintEvent() turns that phase into an angle.
 */
#include "ui/gaming/gaming_widgets.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace vexo {

namespace {
// These arrays and m_segments share one index, so entry i of each belongs to the same segment.
const char *const kSizes[3] = {"s", "m", "l"};
const char *const kGlyphs[3] = {"photo_size_select_small", "photo_size_select_large", "photo_size_select_actual"};
const char *const kTips[3] = {"Small covers", "Medium covers", "Large covers"};
} // namespace

CoverSizeSwitch::CoverSizeSwitch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverSizeSwitch"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("coverSize_%1").arg(QLatin1String(kSizes[i])));
        b->setCheckable(true);
        b->setToolTip(QString::fromLatin1(kTips[i]));
        b->setIconSize(QSize(18, 18));
        b->setFixedSize(38, 32);
        b->setCursor(Qt::PointingHandCursor);
        // A checkable button has already toggled itself when clicked arrives, so its check is put
        // back to match m_current before chosen() goes out.
        connect(b, &QToolButton::clicked, this, [this, i] {
            // The owner decides what is selected.
            m_segments[i]->setChecked(m_current == QLatin1String(kSizes[i]));
            Q_EMIT chosen(QString::fromLatin1(kSizes[i]));
        });
        m_segments[i] = b;
        row->addWidget(b);
    }
    onTheme(this, [this] { restyle(); });
}

void CoverSizeSwitch::restyle()
{
    for (int i = 0; i < 3; ++i) {
        QToolButton *b = m_segments[i];
        const bool on = b->isChecked();
        b->setIcon(glyphIcon(QString::fromLatin1(kGlyphs[i]), on ? QColor(Qt::white) : Vexo::muted));
        // Only the outer corners are rounded, so the three buttons read as one bar; the middle one
        // gets no radius.
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 8px; border-bottom-left-radius: 8px;")
                               : i == 2
                                   ? QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;")
                                   : QString();
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; %3 }")
                             .arg(on ? cssColor(Vexo::purple) : cssColor(Vexo::bg2), cssColor(Vexo::line), radius));
    }
}

void CoverSizeSwitch::setSize(const QString &size)
{
    // Stored even when no segment matches, because the click handler compares against it.
    m_current = size;
    for (int i = 0; i < 3; ++i)
        m_segments[i]->setChecked(size == QLatin1String(kSizes[i]));
    restyle();
}

QString CoverSizeSwitch::selected() const
{
    for (int i = 0; i < 3; ++i)
        if (m_segments[i]->isChecked())
            return QString::fromLatin1(kSizes[i]);
    return {};
}

GamingSpinner::GamingSpinner(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 24 steps of 50 ms make one turn in 1.2 seconds.
        m_phase = (m_phase + 1) % 24;
        update();
    });
}

void GamingSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the 2 pixel pen from being cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(Vexo::purpleHi, 2, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus sign turns the
    // arc clockwise: phase 6 starts at -90 degrees. The 270 degree span leaves a quarter open.
    p.drawArc(r, -m_phase * 15 * 16, 270 * 16);
}

// The timer runs between show and hide, so a hidden spinner causes no wake-ups.
void GamingSpinner::showEvent(QShowEvent *) { m_timer.start(); }
void GamingSpinner::hideEvent(QHideEvent *) { m_timer.stop(); }

} // namespace vexo
