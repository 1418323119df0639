// The one chip of the app: the filter chips of the sections' filter bars, the editors'
// one-of-a-few choices, the projects' category chips, the inventory's statistic pills and the
// workout's on/off chips, with or without a glyph.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QSize>
#include <functional>

namespace vexo {

// A compact chip. It never changes its own selection: the caller sets it. Selected, it is
// filled with its fill colour (its accent unless setColors says otherwise) and framed in its
// accent; a glyph, when it has one, stands before the label.
class VFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    VFilterChip(const QColor &accent, const QString &label, bool selected, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setAccent(const QColor &accent);
    // The frame and glyph colour, and the colour the chip is filled with while selected.
    void setColors(const QColor &accent, const QColor &selectedFill);
    // The editors' look (vChoiceChip): `glyph`, if any, before the label, no ground of its own,
    // 30 px high and filled more strongly than a filter.
    void useChoiceLook(const QString &glyph);
    // The projects' category look: a 15 px `glyph` and the label after it at the left, 30 px
    // high; while selected it is a see-through wash framed in its accent at 80 %, and it shows
    // no hover.
    void useCategoryLook(const QString &glyph);
    // The statistic pill look: a fully rounded label in its accent, bold and filled more
    // strongly while selected; with `money`, an amount in it blurs while amounts are hidden.
    void usePillLook(bool money);
    // The workout look: a `px` label in the text colour, 10 px padding, a see-through purple
    // wash while selected; a marked chip (today's) is framed in purple while not selected.
    void useToggleLook(double px);
    void setMarked(bool marked);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void paintPill(QPainter &p);
    QColor m_accent;
    QColor m_fill;
    bool m_selected;
    QString m_glyph;
    int m_glyphSize = 14;
    bool m_ground = true;
    bool m_groundWhenSelected = true;
    bool m_hoverWash = true;
    bool m_labelLeft = false;
    int m_pad = 12;
    int m_height = 0; // 0: the font's
    double m_fillAlpha = 0.5;
    double m_frameAlpha = 1.0;
    bool m_pill = false;
    bool m_toggle = false;
    bool m_marked = false;
    bool m_money = false;
    // A pill's size, kept per text: its header asks on every reload.
    mutable QString m_hintText;
    mutable QSize m_hint;
};

VFilterChip *vFilterChip(const QColor &accent, const QString &label, std::function<void()> onTap, bool selected,
                         QWidget *parent = nullptr);
// A chip for one of a few choices in an editor, with an optional glyph: filled with its colour at
// 60 % when selected.
VFilterChip *vChoiceChip(const QString &label, const QString &glyph, const QColor &color, QWidget *parent = nullptr);

} // namespace vexo
