// The "LAST 12 MONTHS" box: income against expenses for each of the twelve months up to today.
#pragma once

#include "ui/finances/finances_data.h"

#include <QFrame>

class QLabel;

namespace vexo {

class FinTrendBars : public QWidget {
    Q_OBJECT
public:
    explicit FinTrendBars(QList<FinTrendMonth> months, QWidget *parent = nullptr);
    const QList<FinTrendMonth> &months() const { return m_months; }
    void setMonths(const QList<FinTrendMonth> &months);
    // The scale top: the largest income or expense, at least 1.
    static double scaleTop(const QList<FinTrendMonth> &months);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<FinTrendMonth> m_months;
};

// The box; `bars()` is null while no month has income or expense.
class FinTrendBox : public QFrame {
    Q_OBJECT
public:
    explicit FinTrendBox(const QList<FinTrendMonth> &months, QWidget *parent = nullptr);
    FinTrendBars *bars() const { return m_bars; }
    QString emptyText() const;
    // Shows other months in place; false, having changed nothing, when the box would change
    // between the bars and the empty text.
    bool setMonths(const QList<FinTrendMonth> &months);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    FinTrendBars *m_bars = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace vexo
