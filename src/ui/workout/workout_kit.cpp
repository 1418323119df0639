/*
 * Makes the section's small widgets with a common look and holds its two calls to the desktop,
 * opening a link and picking a picture. The factories return widgets without a parent, so the
 * caller has to place them in a layout or give them one. Colours are set inside theme hooks where
 * a style sheet is needed. ToggleChip and ElideLabel keep their own state and derive what is shown
 * from it in restyle() and refit().
 */
#include "ui/workout/workout_kit.h"

#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/segmented_control.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>

namespace vexo::workout_kit {

// The static is built on the first call and returned by reference, so replacing one of its
// functions changes it for every later caller.
Platform &platform()
{
    static Platform p{[](const QUrl &u) { QDesktopServices::openUrl(u); },
                      [](QWidget *w) {
                          return pickFor(w, [&](QWidget *owner) {
                              // Blocks until the user chooses; cancelling gives an empty string.
                              // The dialog belongs to the widget that pickFor passes in, not
                              // directly to `w`.
                              return QFileDialog::getOpenFileName(owner, QStringLiteral("Choose a picture"), QString(),
                                                                  QStringLiteral("Images (*.png *.jpg *.jpeg *.webp "
                                                                                 "*.gif *.bmp)"));
                          });
                      }};
    return p;
}

QLabel *heading(const QString &t)
{
    auto *l = new QLabel(t);
    QFont f = vFont(9.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    onTheme(l, [l] { l->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::faint.name())); });
    return l;
}

QLabel *text(const QString &t, double px, VColor color, int weight)
{
    auto *l = new QLabel(t);
    l->setFont(vFont(px, weight));
    onTheme(l, [l, color] {
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(Vexo::color(color).name()));
    });
    return l;
}

QPushButton *button(const QString &label, ButtonKind kind, const QString &glyph)
{
    auto *b = new QPushButton(label);
    setButtonKind(b, kind);
    // Inside a dialog a push button is auto-default, so Enter in a text field could press it. Both
    // flags are cleared to prevent that.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    if (!glyph.isEmpty())
        b->setIcon(glyphIcon(glyph, kind == ButtonKind::filled ? VColor::text : VColor::lilac));
    return b;
}

QLineEdit *numField(const QString &label, int width, const QString &value)
{
    auto *f = new QLineEdit(value);
    // The placeholder vanishes once the field has text, so the label is also the tooltip and the
    // accessible name.
    f->setPlaceholderText(label);
    f->setToolTip(label);
    f->setAccessibleName(label);
    f->setFixedSize(width, 40);
    f->setFont(vFont(13));
    // Puts the cursor behind the value: for "82.5" at position 4, ready to type on.
    f->setCursorPosition(int(value.size()));
    return f;
}

SegmentedControl *segments(const QStringList &labels, int selected, std::function<void(int)> onPick)
{
    QList<SegmentedControl::Segment> list;
    // A segment's id is its position as text, so the first label gets "0".
    for (int i = 0; i < labels.size(); ++i)
        list.append({QString::number(i), labels.at(i)});
    auto *control =
        new SegmentedControl(list, {.height = 0, .fontPx = 12, .textInk = true, .padding = QStringLiteral("5px 12px")});
    control->setRepeatPicks(true);
    // The selection is set before the connection is made, so the initial choice can't reach
    // `onPick`.
    control->setIndex(selected);
    if (onPick)
        QObject::connect(control, &SegmentedControl::picked, control, std::move(onPick));
    return control;
}

ToggleChip::ToggleChip(const QString &label, bool on, double px, QWidget *parent) : QPushButton(label, parent), m_on(on)
{
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setFont(vFont(px));
    onTheme(this, [this] { restyle(); });
}

void ToggleChip::setOn(bool on)
{
    m_on = on;
    restyle();
}

void ToggleChip::setTodayMark(bool today)
{
    m_today = today;
    restyle();
}

void ToggleChip::restyle()
{
    QColor fill = m_on ? withAlphaF(Vexo::purple, 0.45) : Vexo::bg2;
    // The on state is tested first, so the today mark changes the border only of a chip that is
    // off.
    QColor border = m_on ? Vexo::purpleHi : (m_today ? withAlphaF(Vexo::purple, 0.5) : Vexo::line);
    auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                                 "padding:4px 10px;}")
                      .arg(rgba(fill), Vexo::text.name(), rgba(border)));
}

ElideLabel::ElideLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
{
    // Ignoring the width hint lets the layout make the label narrower than its text; otherwise a
    // long name would widen the whole row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
    refit();
}

void ElideLabel::setFullText(const QString &text)
{
    m_full = text;
    setToolTip(text);
    refit();
}

void ElideLabel::resizeEvent(QResizeEvent *e)
{
    // The new width changes how much text fits, so the shortening is worked out again.
    QLabel::resizeEvent(e);
    refit();
}

// Cuts from m_full, not from the shown text, so a label that grows again gets its missing words
// back. The full text stays readable in the tooltip.
void ElideLabel::refit() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width()))); }

} // namespace vexo::workout_kit
