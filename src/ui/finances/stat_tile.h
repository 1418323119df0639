// One figure tile of the finances section (icon, amount, caption, all in one colour) and the
// sparkline painter the net-worth box and the debt cards draw with.
#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <functional>

class QLabel;

namespace vexo {

class MoneyText;

class FinSpark : public QWidget {
    Q_OBJECT
public:
    FinSpark(QList<double> values, const QColor &color, QSize size, QWidget *parent = nullptr);
    const QList<double> &values() const { return m_values; }
    // The points the line joins, for a canvas of `size`.
    static QList<QPointF> points(const QList<double> &values, QSizeF size);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<double> m_values;
    QColor m_color;
};

// A rounded box painted with a fill and an outline (the budget, trend and strip boxes).
class FinBox : public QFrame {
    Q_OBJECT
public:
    FinBox(const QColor &fill, const QColor &edge, int radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill, m_edge;
    int m_radius;
};

// A box filled with its colour at 10 %, outlined at 45 %: the icon beside the value above the
// caption. The value (and with `moneyLabel` the caption) blurs while amounts are hidden.
class FinStatTile : public QFrame {
    Q_OBJECT
public:
    FinStatTile(const QString &label, const QString &value, const QColor &color, const QString &icon,
                bool moneyLabel = false, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    void setLabel(const QString &label);
    void setValue(const QString &value);
    QColor color() const { return m_color; }
    // A tap runs `fn`; the tile shows a hand cursor.
    void onTap(std::function<void()> fn);
    // Appends a view right of the text (the net-worth sparkline).
    void addTrailing(QWidget *w);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QColor m_color;
    MoneyText *m_value = nullptr;
    QLabel *m_plainLabel = nullptr;
    MoneyText *m_moneyLabel = nullptr;
    std::function<void()> m_tap;
};

} // namespace vexo
