/*
 * Draws one section's rule and passes the user's clicks on as signals, without changing the rule
 * itself. showRule() is the way in for data: it sets the badge, switch and window buttons from a
 * rule and a time. It also keeps the availability in m_availableNow, so the theme handler can
 * recolour the badge without the rule. No timer runs here, so the caller has to call showRule()
 * again for the badge to follow the clock.
 */
#include "ui/settings/section_row.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/nav_model.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_switch.h"
#include "ui/widgets/section_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

SectionRow::SectionRow(PortalSection section, QWidget *parent) : QFrame(parent), m_section(section)
{
    setObjectName(QStringLiteral("sectionRow"));
    setContentsMargins(1, 1, 1, 1); // inside the painted border
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);

    auto *first = new QHBoxLayout;
    first->setSpacing(0);
    first->addWidget(new VIcon(sectionIcon(section), 20, VColor::purpleHi));
    first->addSpacing(10);
    auto *title = new QLabel(sectionLabel(section));
    title->setFont(vFont(15, QFont::Bold));
    // Lets the layout squeeze a long title below its natural width, down to 20 pixels, when the
    // row is narrow.
    title->setMinimumWidth(20);
    first->addWidget(title, 0);
    first->addSpacing(10);
    m_available = new QLabel;
    m_available->setObjectName(QStringLiteral("sectionAvailability"));
    m_available->setFont(vFont(10.5));
    first->addWidget(m_available, 0, Qt::AlignVCenter);
    first->addStretch(1);
    m_switch = new SettingsSwitch;
    first->addWidget(m_switch, 0, Qt::AlignVCenter);
    col->addLayout(first);
    col->addSpacing(8);

    auto *label = new QLabel(QStringLiteral("Time window:"));
    label->setFont(vFont(13));
    setTextRole(label, TextRole::muted);
    m_window = new QPushButton(kAlwaysAvailable);
    m_window->setObjectName(QStringLiteral("windowButton"));
    m_window->setAutoDefault(false);
    m_window->setCursor(Qt::PointingHandCursor);
    setButtonKind(m_window, ButtonKind::outlined);
    m_clear = new QPushButton(QStringLiteral("Clear window"));
    m_clear->setFont(vFont(12.5));
    m_clear->setAutoDefault(false);
    m_clear->setCursor(Qt::PointingHandCursor);
    setButtonKind(m_clear, ButtonKind::text);
    QList<QWidget *> second = {label, m_window, m_clear};
    // Only the gaming row gets a hint. In the others m_hint stays null, which setNarrow() checks
    // for.
    if (section == PortalSection::gaming) {
        m_hint = new QLabel(QStringLiteral("e.g. 18:00\u201323:00 keeps gaming out of work hours"));
        m_hint->setFont(vFont(11));
        setTextRole(m_hint, TextRole::faint);
        second << vSpacer() << m_hint;
    }
    col->addWidget(vHeader(second));

    // The badge's colours are written into its sheet as text, so a theme change has to build the
    // sheet again. The frame needs only a repaint, because paintEvent() reads its colours each
    // time.
    onTheme(this, [this] {
        update();
        const QColor c = m_availableNow ? Vexo::ok : Vexo::err;
        m_available->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 8px; }")
                .arg(cssColor(c), cssColor(withAlphaF(c, 0.12))));
    });
    // clicked comes from the user alone, so setChecked() in showRule() does not send switched back
    // to the owner.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { Q_EMIT switched(on); });
    connect(m_window, &QPushButton::clicked, this, &SectionRow::windowPressed);
    connect(m_clear, &QPushButton::clicked, this, &SectionRow::clearPressed);
}

// The card is painted, not a sheet of the row's own: a widget with a sheet polishes its whole tree
// again each time it moves to another parent, as the rows do while their card is built.
void SectionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFramedBox(p, rect(), 14, Vexo::panel, Vexo::line);
}

void SectionRow::showRule(const SectionRule &rule, const QTime &now)
{
    // Stored before the colours are chosen, so a later theme change picks the same one of the two.
    m_availableNow = rule.availableAt(now);
    m_available->setText(m_availableNow ? kAvailableNow : kHiddenNow);
    const QColor c = m_availableNow ? Vexo::ok : Vexo::err;
    const QString sheet = QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 8px; }")
                              .arg(cssColor(c), cssColor(withAlphaF(c, 0.12)));
    setSheet(m_available, sheet);
    m_switch->setChecked(rule.enabled);
    // A window needs both ends. With only one of them set the button reads "Always available" and
    // "Clear window" is hidden.
    const bool window = rule.from && rule.to;
    m_window->setText(window ? rule.windowLabel() : kAlwaysAvailable);
    // A section that is switched off cannot have its window picked, but a window it already has
    // can still be cleared.
    m_window->setEnabled(rule.enabled);
    m_clear->setVisible(window);
}

void SectionRow::setNarrow(bool narrow)
{
    if (m_hint)
        m_hint->setVisible(!narrow);
}

} // namespace vexo
