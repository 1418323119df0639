#include "ui/finances/profile_bar.h"

#include "ui/widgets/flow_layout.h"
#include "ui/widgets/vexo_widgets.h"

namespace vexo {

FinProfileBar::FinProfileBar(const QList<FinProfile> &profiles, std::optional<qint64> selected, QWidget *parent)
    : QWidget(parent)
{
    auto *flow = new FlowLayout(6, 6, false, this);
    flow->setContentsMargins(0, 0, 0, 0);
    bool known = false;
    for (const FinProfile &p : profiles)
        known = known || (selected && p.id == selected);

    auto *personal = vFilterChip(
        Vexo::purpleHi, QStringLiteral("\U0001F464 Personal"),
        [this] {
            if (onSelect)
                onSelect(std::nullopt);
        },
        !known, this);
    personal->setObjectName(QStringLiteral("finProfilePersonal"));
    flow->addWidget(personal);

    for (const FinProfile &p : profiles) {
        auto *chip = vFilterChip(
            QColor::fromRgba(p.colorValue), QStringLiteral("\U0001F4BC ") + p.name,
            [this, id = p.id] {
                if (onSelect)
                    onSelect(id);
            },
            known && p.id == selected, this);
        chip->setProperty("profileId", p.id ? QVariant(*p.id) : QVariant());
        // A long name is cut with an ellipsis; the whole name is in the tooltip.
        chip->setText(QFontMetrics(chip->font()).elidedText(chip->text(), Qt::ElideRight, 200));
        chip->setToolTip(p.name);
        // A secondary click edits the business; a long press arrives as a context menu request too.
        chip->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chip, &QWidget::customContextMenuRequested, this, [this, p] {
            if (onEdit)
                onEdit(p);
        });
        flow->addWidget(chip);
    }

    auto *add = vFilterChip(
        Vexo::purpleHi, QStringLiteral("+ Add business"),
        [this] {
            if (onEdit)
                onEdit(std::nullopt);
        },
        false, this);
    add->setObjectName(QStringLiteral("finAddBusiness"));
    flow->addWidget(add);

    if (known) {
        auto *edit = vIconButton(QStringLiteral("edit"), 17, QStringLiteral("Rename / delete this business"),
                                 VColor::muted, this);
        edit->setObjectName(QStringLiteral("finEditBusiness"));
        for (const FinProfile &p : profiles)
            if (p.id == selected)
                connect(edit, &QToolButton::clicked, this, [this, p] {
                    if (onEdit)
                        onEdit(p);
                });
        flow->addWidget(edit);
    }
}

} // namespace vexo
