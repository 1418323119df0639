#include "ui/habits/habit_dialog.h"

#include "ui/habits/habits_data.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

HabitDialog::HabitDialog(QWidget *parent, const QString &name, const QList<int> &schedule)
    : VexoModal(parent), m_schedule(schedule)
{
    setObjectName(QStringLiteral("habitDialog"));
    setCardWidth(420);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    col->addWidget(vLabel(QStringLiteral("Edit habit"), TextRole::titleLarge));
    col->addWidget(vLabel(QStringLiteral("Name"), TextRole::muted));
    m_name = new QLineEdit(name);
    m_name->setObjectName(QStringLiteral("habitName"));
    col->addWidget(m_name);
    auto *caption = vLabel(QStringLiteral("DAYS (none selected = every day)"), TextRole::faint);
    QFont f = vFont(9.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setCssFont(caption, f);
    col->addWidget(caption);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (int d = 1; d <= 7; ++d) {
        auto *chip = vFilterChip(
            Vexo::purpleHi, weekdayShort(d), [this, d] { toggle(d); }, schedule.contains(d));
        m_chips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    col->addLayout(chips);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("habitSave"));
    for (QPushButton *b : {cancel, save}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

void HabitDialog::toggle(int weekday)
{
    if (m_schedule.contains(weekday))
        m_schedule.removeAll(weekday);
    else
        m_schedule << weekday;
    m_chips[weekday - 1]->setSelected(m_schedule.contains(weekday));
}

QString HabitDialog::nameOr(const QString &previous) const
{
    const QString t = m_name->text().trimmed();
    return t.isEmpty() ? previous : t;
}

} // namespace vexo
