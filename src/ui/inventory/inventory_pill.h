// A statistic pill of the inventory header: a clickable rounded label in one colour, filled
// more strongly and drawn bold while selected; an amount in it blurs while amounts are hidden.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QSize>
#include <QString>

namespace vexo {

class InventoryPill : public QAbstractButton {
    Q_OBJECT
public:
    InventoryPill(const QColor &color, bool money, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont pillFont() const;
    QColor m_color;
    bool m_money;
    bool m_selected = false;
    mutable QString m_hintText;
    mutable QFont m_hintFont;
    mutable QSize m_hint;
};

} // namespace vexo
