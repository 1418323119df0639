// A compact choice chip with an optional glyph, for the editors' one-of-a-few choices.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vexo {

// A compact choice chip with an optional glyph: filled with its colour at 60 % when selected.
class ChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceChip(const QString &label, const QString &glyph, const QColor &color, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setColors(const QColor &color, const QColor &selectedFill);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_glyph;
    QColor m_color;
    QColor m_fill;
    bool m_selected = false;
};

} // namespace vexo
