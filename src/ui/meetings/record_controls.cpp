/*
 * Paints the recording pill and builds the row of buttons around it. RecordControls keeps no
 * recording state of its own: setState switches between the lone record button and the running
 * group, and passes the time and the paused flag on to the pill. Clicks only go out as signals, so
 * the look stays as it is until the owner calls setState again.
 */
#include "ui/meetings/record_controls.h"

#include "ui/kit/theme.h"
#include "ui/meetings/meeting_glyphs.h"
#include "ui/meetings/meetings_data.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vexo {

const QColor RecordingPill::kRed = QColor(0xFF, 0x52, 0x52);

namespace {
QFont clockFont() { return vFont(14, QFont::Bold); }
// The pill is as wide as its widest digits, so it does not twitch while the clock runs.
QString widest(const QString &text)
{
    // Each digit becomes 0 and the rest stays, so "12:47" gives "00:00"; sizeHint counts the zeros
    // to learn how many digits need room.
    QString out = text;
    for (QChar &c : out)
        if (c.isDigit())
            c = QLatin1Char('0');
    return out;
}
constexpr int kPillH = 34;
} // namespace

RecordingPill::RecordingPill(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recordingPill"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void RecordingPill::setState(qint64 seconds, bool paused)
{
    m_text = meetings::clockLabel(seconds);
    m_paused = paused;
    // A label with more digits changes sizeHint, so the layout has to ask for it again; update()
    // alone would repaint at the old width.
    updateGeometry();
    update();
}

// The width is left margin, glyph, gap, digits, colon and right margin. With a widest digit of 9
// px and a colon of 4 px, "12:47" needs 12 + 18 + 8 + 4 * 9 + 4 + 16 = 94.
QSize RecordingPill::sizeHint() const
{
    const QFontMetrics fm(clockFont());
    int digits = 0;
    for (QChar d = QLatin1Char('0'); d <= QLatin1Char('9'); d = QChar(d.unicode() + 1))
        digits = std::max(digits, fm.horizontalAdvance(d));
    return {12 + 18 + 8 + digits * int(widest(m_text).count(QLatin1Char('0'))) +
                fm.horizontalAdvance(QLatin1Char(':')) + 16,
            kPillH};
}

void RecordingPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge inside the widget. At a height of 34 the shape
    // is 33 high with a radius of 16.5, so both ends are half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, withAlphaF(kRed, 0.15));
    const QRect glyph(12, (height() - 18) / 2, 18, 18);
    meetglyph::icon(m_paused ? meetglyph::kPause : meetglyph::kDot, kRed).paint(&p, glyph);
    p.setPen(kRed);
    p.setFont(clockFont());
    // QRect::right() is the last pixel inside, 12 + 18 - 1 = 29, so the text starts at x = 37.
    p.drawText(QRect(glyph.right() + 8, 0, width() - glyph.right() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
               m_text);
}

RecordControls::RecordControls(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recordControls"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_record = new QPushButton(meetglyph::icon(meetglyph::kMic, VColor::bg), QStringLiteral("Record"));
    m_record->setObjectName(QStringLiteral("meetingRecord"));
    row->addWidget(m_record);

    // One container for everything shown while recording, so that setState can show or hide it in
    // one call.
    m_running = new QWidget;
    auto *flow = new FlowLayout(8, 8, false, m_running);
    m_pill = new RecordingPill;
    m_pause = new QPushButton;
    m_pause->setObjectName(QStringLiteral("meetingPause"));
    setButtonKind(m_pause, ButtonKind::outlined);
    // The doubled ampersand shows as one; a single one would be taken as a keyboard mnemonic.
    m_stop = new QPushButton(meetglyph::icon(meetglyph::kStop, VColor::bg), QStringLiteral("Stop && transcribe"));
    m_stop->setObjectName(QStringLiteral("meetingStop"));
    m_discard = new QPushButton(QStringLiteral("Discard"));
    m_discard->setObjectName(QStringLiteral("meetingDiscard"));
    setButtonKind(m_discard, ButtonKind::text);
    flow->addWidget(m_pill);
    flow->addWidget(m_pause);
    flow->addWidget(m_stop);
    flow->addWidget(m_discard);
    row->addWidget(m_running);
    onTheme(this, [this] {
        m_discard->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(cssColor(Vexo::muted)));
    });
    for (QPushButton *b : {m_record, m_pause, m_stop, m_discard}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
    }
    connect(m_record, &QPushButton::clicked, this, &RecordControls::recordAsked);
    connect(m_pause, &QPushButton::clicked, this, &RecordControls::pauseAsked);
    connect(m_stop, &QPushButton::clicked, this, &RecordControls::stopAsked);
    connect(m_discard, &QPushButton::clicked, this, &RecordControls::discardAsked);
    // Starts idle. Until this call the pause button has neither text nor icon.
    setState(false, false, 0);
}

void RecordControls::setState(bool recording, bool paused, qint64 seconds)
{
    m_record->setVisible(!recording);
    m_running->setVisible(recording);
    // The pill and the pause button are updated even while hidden, so the group is already right
    // when it appears.
    m_pill->setState(seconds, paused);
    m_pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_pause->setIcon(meetglyph::icon(paused ? meetglyph::kPlay : meetglyph::kPause, VColor::purpleHi));
}

} // namespace vexo
