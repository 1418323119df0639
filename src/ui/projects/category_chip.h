// A category chip of the projects filter bar.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vexo {

// A category chip of the filter bar; selection is set by its owner.
class CategoryChip : public QAbstractButton {
    Q_OBJECT
public:
    CategoryChip(const QString &label, char32_t icon, const QColor &color, bool isAll, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    char32_t m_icon;
    QColor m_color;
    bool m_all;
    bool m_selected = false;
};

} // namespace vexo
