/*
 * Frames a body widget that can be folded away to a single title line, with both changes animated.
 * The chevron's button only emits toggleRequested(); the owner decides and calls setOpen(), which
 * swaps body and line inside m_clip. There, one animation drives the height of m_clip and another
 * the veil that covers the new content with a picture of the old. The body may come from a
 * function that runs once, on first need.
 */
#include "ui/settings/settings_card.h"

#include "ui/kit/fade_veil.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <utility>

namespace vexo {

namespace {
constexpr int kPad = 18;
constexpr int kToggle = 18;
constexpr int kWideRight = 26;
constexpr int kNarrowTop = 22;

// Keeps the chevron in the top right corner whatever the card's size.
class CornerKeeper : public QObject {
public:
    // The card is the parent, so the keeper is deleted with it and needs no owner.
    CornerKeeper(QWidget *card, QWidget *chevron) : QObject(card), m_card(card), m_chevron(chevron)
    {
        card->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // For a card 400 px wide x is 400 - 18 - 18 + 4 = 368 and y is 14. The chevron is 26 px
        // wide, so it ends 6 px from the right edge.
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            m_chevron->move(m_card->width() - kPad - kToggle + 4, kPad - 4);
        // The events are only watched; the card still has to handle them itself.
        return false;
    }

private:
    QWidget *m_card;
    QWidget *m_chevron;
};
} // namespace

// ---- chevron ----

SettingsChevron::SettingsChevron(QWidget *parent) : QWidget(parent), m_turn(new QVariantAnimation(this))
{
    // The transparent button fills the whole widget and takes the clicks, while paintEvent() draws
    // the glyph beneath it.
    setFixedSize(kToggle + 8, kToggle + 8);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("settingsCardToggle"));
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    m_button->setGeometry(rect());
    m_turn->setDuration(SettingsCard::kSizeMs);
    m_turn->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
}

void SettingsChevron::turnTo(double angle, bool animate)
{
    m_turn->stop();
    if (!animate) {
        m_angle = angle;
        update();
        return;
    }
    // Starts from the angle now on screen, so a turn reversed halfway goes back without a jump.
    m_turn->setStartValue(m_angle);
    m_turn->setEndValue(angle);
    m_turn->start();
}

void SettingsChevron::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The origin moves to the middle first, so the glyph turns about its own centre.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_angle);
    p.setFont(iconFont(kToggle));
    p.setPen(Vexo::faint);
    p.drawText(QRectF(-kToggle / 2.0 - 2, -kToggle / 2.0 - 2, kToggle + 4, kToggle + 4), Qt::AlignCenter,
               glyphText(QStringLiteral("expand_more")));
}

// ---- card ----

SettingsCard::SettingsCard(const QString &key, const QString &icon, const QString &title, QWidget *body,
                           QWidget *parent)
    : SettingsCard(key, icon, title, std::function<QWidget *()>([body] { return body; }), parent)
{
    // A ready body is wrapped in a function and fetched at once, after build() has made the layout
    // it goes into.
    ensureBody();
}

SettingsCard::SettingsCard(const QString &key, const QString &icon, const QString &title,
                           std::function<QWidget *()> make, QWidget *parent)
    : QFrame(parent), m_key(key), m_title(title), m_clip(new QWidget(this)), m_make(std::move(make)),
      m_size(new QVariantAnimation(this)), m_fade(new QVariantAnimation(this))
{
    build(icon, title);
}

QWidget *SettingsCard::body()
{
    ensureBody();
    return m_body;
}

void SettingsCard::ensureBody()
{
    if (m_body || !m_make)
        return;
    // m_make is emptied before the function runs, so it runs at most once, even if it calls back
    // into this card.
    m_body = std::exchange(m_make, nullptr)();
    m_body->setParent(m_clip);
    // The body goes above the title line in the layout; only one of the two is shown at a time.
    m_clipLayout->insertWidget(0, m_body);
    m_body->setVisible(m_open);
}

void SettingsCard::build(const QString &icon, const QString &title)
{
    setProperty("vcard", true);
    setObjectName(QStringLiteral("settingsCard_") + m_key);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPad, kPad, kPad, kPad);
    outer->setSpacing(0);
    outer->addWidget(m_clip);

    m_clipLayout = new QVBoxLayout(m_clip);
    m_clipLayout->setSpacing(0);

    m_line = new QWidget(m_clip);
    m_line->setObjectName(QStringLiteral("settingsCardLine"));
    auto *row = new QHBoxLayout(m_line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new VIcon(icon, 16, VColor::purpleHi));
    auto *caption = new QLabel(title.toUpper());
    QFont f = vFont(10.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    caption->setFont(f);
    setTextRole(caption, TextRole::faint);
    caption->setObjectName(QStringLiteral("settingsCardTitle"));
    row->addWidget(caption);
    row->addStretch(1);
    m_line->hide();
    m_clipLayout->addWidget(m_line);

    m_veil = new FadeVeil(m_clip);

    m_chevron = new SettingsChevron(this);
    // The chevron is in no layout and overlaps m_clip, so it has to lie on top to get clicks.
    m_chevron->raise();
    new CornerKeeper(this, m_chevron);
    connect(m_chevron->button(), &QToolButton::clicked, this, [this] { Q_EMIT toggleRequested(m_key); });

    m_size->setDuration(kSizeMs);
    m_size->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_size, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_clip->setFixedHeight(v.toInt()); });
    // Lifts the fixed height of the animation, so the body can grow or shrink again by itself.
    // stop() does not emit finished, so setOpen() has to do this on its own when it jumps.
    connect(m_size, &QVariantAnimation::finished, this, [this] {
        m_clip->setMinimumHeight(0);
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // The two levels add up to 1: a quarter of the way through they are 0.25 and 0.75.
        m_veil->setLevels(t, 1.0 - t);
    });
    connect(m_fade, &QVariantAnimation::finished, this, &SettingsCard::endFade);
    placeContent();
}

QToolButton *SettingsCard::toggleButton() const { return m_chevron->button(); }

bool SettingsCard::animating() const
{
    return m_size->state() == QAbstractAnimation::Running || m_fade->state() == QAbstractAnimation::Running;
}

void SettingsCard::endFade() { m_veil->clear(); }

void SettingsCard::placeContent()
{
    // An open narrow card gives its body the full width and starts it 22 px lower: with kPad that
    // is 40 px down, where the chevron ends (14 + 26).
    const int right = (m_open && m_narrow) ? 0 : kWideRight;
    const int top = (m_open && m_narrow) ? kNarrowTop : 0;
    m_clipLayout->setContentsMargins(0, top, right, 0);
}

void SettingsCard::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    placeContent();
}

int SettingsCard::contentHeight(int width) const
{
    QLayout *l = m_clip->layout();
    // Wrapped text gets taller as it gets narrower, so the height is asked for this width when the
    // layout supports that.
    return l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
}

void SettingsCard::setOpen(bool open, bool animate)
{
    if (open == m_open)
        return;
    // An opening card shows its body, so that body is built now; a closing one without a body
    // has nothing to fade out.
    if (open)
        ensureBody();
    // Stopping first leaves m_clip at the height it had reached, and `from` below picks that up,
    // so a reversed change carries on from there.
    m_size->stop();
    m_fade->stop();
    endFade();
    const bool live = animate && isVisible() && m_clip->width() > 0;
    const int from = m_clip->height();
    QWidget *old = m_open ? m_body : m_line;
    // The old content fades out as a picture while the new fades in under the veil.
    if (live && old)
        m_veil->setPicture(old->grab(), old->pos());
    m_open = open;
    placeContent();
    if (m_body)
        m_body->setVisible(open);
    m_line->setVisible(!open);
    m_chevron->turnTo(open ? 0.0 : -90.0, live);
    if (!live) {
        // A stopped animation may have left m_clip at a fixed height, which would cut off the
        // content now shown.
        m_clip->setMinimumHeight(0);
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Measured only now, because the height depends on the new margins and on which of body and
    // line is visible.
    const int to = contentHeight(m_clip->width());
    m_veil->setGround(Vexo::panel); // the card's fill
    m_veil->setLevels(0.0, 1.0);
    // Tall enough for the start, the end and the old content: closing from 300 to 20 px keeps the
    // veil at 300.
    m_veil->setGeometry(0, 0, m_clip->width(), std::max({from, to, old ? old->height() : 0}));
    m_veil->show();
    m_veil->raise();
    // Holds the old height until the first animation step; otherwise the layout would jump to the
    // new one.
    m_clip->setFixedHeight(from);
    m_size->setStartValue(from);
    m_size->setEndValue(to);
    m_size->start();
    m_fade->start();
}

} // namespace vexo
