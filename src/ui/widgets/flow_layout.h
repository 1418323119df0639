// A row that wraps its items onto further lines when the width runs out; items of a line are
// centred vertically. With spreadBetween the free width of each line goes between its items.
#pragma once

#include <QLayout>
#include <QList>

namespace vexo {

class FlowLayout : public QLayout {
public:
    FlowLayout(int hSpacing, int vSpacing, bool spreadBetween = false, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int doLayout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_h;
    int m_v;
    bool m_spread;
};

} // namespace vexo
