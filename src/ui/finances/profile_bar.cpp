/*
 * The constructor lays out the whole row once, from the profiles and the selected id it is given,
 * and nothing here changes the chips afterwards. Showing another selection or a renamed business
 * therefore takes a new bar. Clicks end in onSelect or onEdit, which are looked up at the moment
 * of the click, so the owner may set them after construction and may leave either one empty.
 */
#include "ui/finances/profile_bar.h"

#include "ui/kit/icons.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

namespace {
// The action chip at the end of the bar: an add-business glyph in purpleHi before its text,
// on the unselected chip's look.
class AddBusinessChip : public QAbstractButton {
public:
    explicit AddBusinessChip(QWidget *parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Add business"));
        setAccessibleName(text());
        setFont(vFont(12));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // These parts mirror paintEvent, where the text starts at kPad + kGlyph + kGap and stops
        // kPad before the right edge, so a change to one needs the other. A text 70 pixels wide
        // gives 10 + 15 + 5 + 70 + 10 + 2 = 112.
        const QFontMetrics fm(font());
        return {kPad + kGlyph + kGap + fm.horizontalAdvance(text()) + kPad + 2, fm.height() + 2 * 6 + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the 1-pixel outline on whole pixels and keeps it inside the
        // widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, Vexo::bg2);
        if (underMouse()) {
            QColor wash = Vexo::purpleHi;
            wash.setAlphaF(0.08);
            p.fillPath(path, wash);
        }
        p.setPen(QPen(Vexo::line, 1));
        p.drawPath(path);
        p.setFont(iconFont(kGlyph));
        p.setPen(Vexo::purpleHi);
        p.drawText(QRect(kPad, 0, kGlyph, height()), Qt::AlignCenter, glyphText(QStringLiteral("add_business")));
        p.setFont(font());
        p.setPen(Vexo::muted);
        p.drawText(rect().adjusted(kPad + kGlyph + kGap, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int kPad = 10, kGlyph = 15, kGap = 5;
};
} // namespace

FinProfileBar::FinProfileBar(const QList<FinProfile> &profiles, std::optional<qint64> selected, QWidget *parent)
    : QWidget(parent)
{
    auto *flow = new FlowLayout(6, 6, false, this);
    flow->setContentsMargins(0, 0, 0, 0);
    // True only when the selected id is in the list. With 7 selected and only 3 and 5 listed, the
    // Personal chip is lit and no edit button appears. Testing `selected` first matters because
    // two empty optionals compare equal, so a profile without an id would otherwise match an empty
    // selection.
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
        // The handler holds its own copy of the profile, because `profiles` belongs to the caller
        // and may be gone by the time of the click. This way in works on any business, selected or
        // not.
        connect(chip, &QWidget::customContextMenuRequested, this, [this, p] {
            if (onEdit)
                onEdit(p);
        });
        flow->addWidget(chip);
    }

    auto *add = new AddBusinessChip(this);
    connect(add, &QAbstractButton::clicked, this, [this] {
        if (onEdit)
            onEdit(std::nullopt);
    });
    add->setObjectName(QStringLiteral("finAddBusiness"));
    flow->addWidget(add);

    // The loop looks the selected profile up again, to give the button's handler its own copy.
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
