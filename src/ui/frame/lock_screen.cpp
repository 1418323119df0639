/*
 * Shows either a passcode screen or the application's content, and animates the change from locked
 * to unlocked. LockGate follows LockService's `locked` value: locking hides the content and the
 * other windows, unlocking brings the content back under a cover with a growing round hole.
 * LockScreen waits for a passcode check or a biometric result, plays the opening animation, and
 * calls unlock() when that has finished. The gate then removes the screen, builds the content if
 * there is none yet, and shows the other windows again after the reveal.
 */
#include "ui/frame/lock_screen.h"

#include "services/lock_service.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/role_label.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace vexo {

namespace {
double easeOutCubic(double v) { return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(qBound(0.0, v, 1.0)); }
// OutBack runs past its end to about 1.1 before settling at 1, so the result may exceed 1 although
// the input is clamped.
double easeOutBack(double v) { return QEasingCurve(QEasingCurve::OutBack).valueForProgress(qBound(0.0, v, 1.0)); }
} // namespace

// ---- padlock ----

Padlock::Padlock(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Padlock::setValue(double v)
{
    m_v = v;
    update();
}

void Padlock::paintEvent(QPaintEvent *)
{
    // The lift and tilt finish at m_v = 1 / 2.6, about 0.38, and the cross-fade at 0.25, so the
    // lock looks open well before the animation ends. At m_v = 0.1, c is 0.4: the closed glyph is
    // drawn at 0.6 and the open one at 0.4.
    const double s = easeOutBack(std::min(1.0, 2.6 * m_v));
    const double c = std::min(1.0, 4.0 * m_v);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Moving the origin to the icon's centre first makes the glyph turn about itself. The tilt of
    // 0.12 radians, about 6.9 degrees, is converted because QPainter::rotate() takes degrees.
    p.translate(centre.x(), centre.y() - 6.0 * s);
    p.rotate(0.12 * s * 180.0 / M_PI);
    const QRectF box(-22, -22, 44, 44);
    p.setFont(iconFont(44));
    p.setPen(Vexo::purpleHi);
    p.setOpacity(1.0 - c);
    p.drawText(box, Qt::AlignCenter, glyphText(QStringLiteral("lock_rounded")));
    p.setOpacity(c);
    p.drawText(box, Qt::AlignCenter, glyphText(QStringLiteral("lock_open_rounded")));
}

// ---- opening effect: the content fades and grows about its centre ----

class OpenEffect : public QGraphicsEffect {
public:
    explicit OpenEffect(QObject *parent) : QGraphicsEffect(parent) {}
    void setT(double t)
    {
        m_t = t;
        update();
    }
    // Reports the area that draw() may paint; it must cover the enlarged pixmap or the edges are
    // cut off. A source 320 wide gets 320 * 0.066 / 2 = 10.56 more on each side, while the scale
    // is 1.06 at m_t = 1.
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        const double grow = 0.06 * 1.1; // room for the easing's overshoot
        return rect.adjusted(-rect.width() * grow / 2, -rect.height() * grow / 2, rect.width() * grow / 2,
                             rect.height() * grow / 2);
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        // The content stays opaque until m_t passes 0.35, then fades evenly to nothing at 1: m_t =
        // 0.675 gives f = 0.5.
        const double f = std::max(0.0, m_t - 0.35) / 0.65;
        const QRectF target(offset, pm.deviceIndependentSize());
        const QPointF centre = target.center();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(1.0 - f);
        painter->translate(centre);
        painter->scale(1.0 + 0.06 * m_t, 1.0 + 0.06 * m_t);
        painter->translate(-centre);
        painter->drawPixmap(offset, pm);
        painter->restore();
    }

private:
    double m_t = 0;
};

// ---- lock screen ----

LockScreen::LockScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lockScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    page->addStretch(1);

    m_content = new QWidget(this);
    m_content->setMaximumWidth(320);
    m_content->setMinimumWidth(260);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_padlock = new Padlock(m_content);
    col->addWidget(m_padlock, 0, Qt::AlignHCenter);
    col->addSpacing(12);
    auto *title = vLabel(QStringLiteral("VeXo Portal is locked"), TextRole::titleLarge, m_content);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(6);
    auto *sub = vLabel(QStringLiteral("Enter your passcode to continue."), TextRole::muted, m_content);
    sub->setFont(vFont(12.5));
    sub->setAlignment(Qt::AlignCenter);
    col->addWidget(sub);
    col->addSpacing(20);

    m_field = new QLineEdit(m_content);
    m_field->setObjectName(QStringLiteral("passcode"));
    m_field->setPlaceholderText(QStringLiteral("Passcode"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; padding: 7px 12px; }"
                                          "QLineEdit:focus { padding: 6px 11px; }"));
    connect(m_field, &QLineEdit::returnPressed, this, &LockScreen::submit);
    col->addWidget(m_field);

    m_error = new QLabel(m_content);
    m_error->setObjectName(QStringLiteral("passcodeError"));
    m_error->setFont(vFont(12));
    m_error->setAlignment(Qt::AlignLeft);
    m_error->setContentsMargins(12, 6, 12, 0);
    m_error->hide();
    onTheme(m_error, [this] { m_error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::err))); });
    col->addWidget(m_error);
    col->addSpacing(14);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    m_button = new QPushButton(QStringLiteral("Unlock"), m_content);
    m_button->setObjectName(QStringLiteral("unlock"));
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, &LockScreen::submit);
    row->addWidget(m_button);
    row->addStretch(1);
    col->addLayout(row);

    page->addWidget(m_content, 0, Qt::AlignHCenter);
    page->addStretch(1);

    m_open = new QVariantAnimation(this);
    m_open->setStartValue(0.0);
    m_open->setEndValue(1.0);
    m_open->setDuration(kOpenMs);
    connect(m_open, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double x = v.toDouble();
        m_padlock->setValue(x);
        if (m_effect)
            m_effect->setT(easeOutCubic(x));
    });
    // Unlocking waits for the end of the animation because the gate removes this screen as soon as
    // `locked` turns false.
    connect(m_open, &QVariantAnimation::finished, this, [] { LockService::instance().unlock(); });
    setFocusProxy(m_field);
}

QString LockScreen::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

void LockScreen::showEvent(QShowEvent *)
{
    m_field->setFocus();
    if (m_askedBiometric)
        return;
    // Asked once per screen; the gate makes a new LockScreen for each lock, so the next lock asks
    // again. A failed attempt changes nothing and leaves the passcode field in use.
    m_askedBiometric = true;
    QTimer::singleShot(0, this, [this] {
        QCoro::connect(LockService::instance().tryBiometric(), this, [this](bool ok) {
            if (ok)
                release();
        });
    });
}

void LockScreen::setBusy(bool busy)
{
    m_busy = busy;
    // Once the opening has begun the inputs stay disabled, whatever a late passcode result passes
    // in. A disabled field loses the focus, so it is given back on enabling.
    const bool enabled = !m_busy && !m_opening;
    m_field->setEnabled(enabled);
    m_button->setEnabled(enabled);
    if (enabled)
        m_field->setFocus();
}

void LockScreen::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_field->setProperty("verror", !text.isEmpty());
    // Style sheet rules that test a property are not applied again when it changes; unpolish and
    // polish make the style read `verror` anew.
    m_field->style()->unpolish(m_field);
    m_field->style()->polish(m_field);
}

void LockScreen::submit()
{
    // Enter and the button both lead here, so a second press during a check is dropped and
    // m_checks counts just the checks started.
    if (m_busy || m_opening)
        return;
    ++m_checks;
    setError({});
    setBusy(true);
    // The callback runs only while this screen still exists.
    QCoro::connect(LockService::instance().verifyPasscode(m_field->text()), this, [this](bool ok) {
        if (ok) {
            release();
            return;
        }
        setError(QStringLiteral("That code does not match."));
        m_field->clear();
        setBusy(false);
    });
}

void LockScreen::release()
{
    // Passcode and biometric can both succeed; the first starts the opening and the later one
    // returns here.
    if (m_opening)
        return;
    m_opening = true;
    // Called with the unchanged flag so that the inputs are disabled now that m_opening is set.
    setBusy(m_busy);
    m_effect = new OpenEffect(m_content);
    m_content->setGraphicsEffect(m_effect);
    m_open->start();
}

// ---- reveal ----

RevealCover::RevealCover(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lock-reveal-cover"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Clicks and wheel turns stop here; the shell below cannot be touched during the reveal.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setDuration(kRevealMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = easeOutCubic(v.toDouble());
        update();
    });
}

void RevealCover::start(std::function<void()> onDone)
{
    connect(m_anim, &QVariantAnimation::finished, this, [onDone = std::move(onDone)] { onDone(); });
    // After the first frame of the shell below.
    QTimer::singleShot(0, m_anim, [a = m_anim] { a->start(); });
}

// The radius is half the diagonal at t = 1, so the circle then reaches the corners. For 800 x 600
// and t = 0.5 it is 0.5 * 500 = 250.
double RevealCover::radiusFor(double t, const QSizeF &size)
{
    return t * std::sqrt(std::pow(size.width() / 2, 2) + std::pow(size.height() / 2, 2));
}

void RevealCover::paintEvent(QPaintEvent *)
{
    if (m_t >= 1.0)
        return;
    const double alpha = m_t < 0.66 ? 1.0 : 1.0 - (m_t - 0.66) / 0.34;
    const QSizeF s = size();
    const double r = radiusFor(m_t, s);
    QPainterPath path;
    // Odd-even filling leaves the circle unpainted where it overlaps the rectangle; any part of it
    // beyond the rectangle falls outside the widget.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), s));
    path.addEllipse(QPointF(s.width() / 2, s.height() / 2), r, r);
    QColor c = Vexo::bg;
    c.setAlphaF(qBound(0.0, alpha, 1.0));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, c);
}

// ---- gate ----

LockGate::LockGate(Factory child, QWidget *parent)
    : QWidget(parent), m_factory(std::move(child)), m_locked(LockService::instance().isLocked())
{
    setObjectName(QStringLiteral("lockGate"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    connect(&LockService::instance().locked, &ObservableValue::valueChanged, this,
            [this](const QVariant &v) { onLocked(v.toBool()); });
    rebuild();
}

void LockGate::onLocked(bool locked)
{
    if (locked == m_locked)
        return;
    // Worked out before m_locked is overwritten: true just for locked to unlocked, and a new lock
    // resets it.
    m_revealing = m_locked && !locked;
    m_locked = locked;
    rebuild();
}

void LockGate::rebuild()
{
    if (m_locked) {
        // Nothing of the shell can be seen or used behind the lock screen, but it is kept (hidden)
        // so that an editor open at the lock comes back with what was typed in it.
        // Deferred: a change of the lock may come from inside one of these views' own handlers.
        if (m_cover) {
            m_cover->deleteLater();
            m_cover = nullptr;
        }
        hideOtherWindows();
        if (m_child)
            m_child->hide();
        if (!m_lock) {
            m_lock = new LockScreen(this);
            layout()->addWidget(m_lock);
        }
        m_lock->show();
        m_lock->setFocus();
        return;
    }
    if (m_lock) {
        m_lock->hide();
        m_lock->deleteLater();
        m_lock = nullptr;
    }
    if (!m_child) {
        // Built on the first unlocked pass and then reused, so starting locked creates no content
        // before the unlock.
        m_child = m_factory(this);
        layout()->addWidget(m_child);
    }
    m_child->show();
    if (m_revealing && !m_cover) {
        m_cover = new RevealCover(this);
        // The cover is outside the layout, so its size is set by hand here and in resizeEvent().
        m_cover->setGeometry(rect());
        m_cover->show();
        m_cover->raise();
        m_cover->start([this] {
            m_revealing = false;
            if (m_cover) {
                m_cover->deleteLater();
                m_cover = nullptr;
            }
            restoreOtherWindows();
        });
    } else if (!m_revealing) {
        restoreOtherWindows();
    }
}

// Windows are hidden rather than closed, which keeps their contents. The limit of 16 rounds ends
// the loop if a pop-up refuses to close.
void LockGate::hideOtherWindows()
{
    // Menus and pop-ups close; they hold nothing typed.
    for (int guard = 0; guard < 16 && QApplication::activePopupWidget(); ++guard)
        QApplication::activePopupWidget()->close();
    QWidget *own = window();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == own || !w->isVisible() || w->windowType() == Qt::ToolTip)
            continue;
        // Appended rather than replaced: a lock during the reveal drops the cover before its
        // callback has run, and the windows still hidden from before must stay listed. They are
        // not visible, so they are not added twice.
        m_hiddenWindows << QPointer<QWidget>(w);
        w->hide();
    }
}

void LockGate::restoreOtherWindows()
{
    // The list is emptied before any window is shown, so a nested call made while showing one
    // finds nothing left to restore.
    const auto windows = std::exchange(m_hiddenWindows, {});
    for (const QPointer<QWidget> &w : windows)
        if (w)
            w->show();
}

void LockGate::resizeEvent(QResizeEvent *)
{
    if (m_cover)
        m_cover->setGeometry(rect());
}

} // namespace vexo
