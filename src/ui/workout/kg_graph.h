// An exercise's logged weights as a line over its days, evenly spaced, between labels of the
// highest and lowest weight.
#pragma once

#include <QPointF>
#include <QVariantMap>
#include <QWidget>

namespace vexo {

struct KgGraphLayout {
    QList<QPointF> points;
    double lo = 0, hi = 0; // widened by 1 each way when they lie closer than 1
    QString hiLabel, loLabel;
};

class KgGraph : public QWidget {
    Q_OBJECT
public:
    explicit KgGraph(const QList<QVariantMap> &rows, QWidget *parent = nullptr);
    void setRows(const QList<QVariantMap> &rows);

    // Where the rows with a weight go on a w × h canvas.
    static KgGraphLayout layout(const QList<QVariantMap> &rows, double w, double h);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QVariantMap> m_rows;
};

} // namespace vexo
