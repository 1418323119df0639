// The filter chip of a section's filter bar.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace vexo {

// A compact filter chip. It never changes its own selection: the caller sets it.
class VFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    VFilterChip(const QColor &accent, const QString &label, bool selected, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setAccent(const QColor &accent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_accent;
    bool m_selected;
};

VFilterChip *vFilterChip(const QColor &accent, const QString &label, std::function<void()> onTap, bool selected,
                         QWidget *parent = nullptr);

} // namespace vexo
