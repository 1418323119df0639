// The budget box: one bar per monthly cap, what the month's expenses of that category used of it.
#pragma once

#include "ui/finances/fin_figures.h"

#include <QDate>
#include <QWidget>

namespace vexo {

class FinBudgetBars : public QWidget {
    Q_OBJECT
public:
    FinBudgetBars(QList<FinBudgetRow> rows, const QDate &month, QWidget *parent = nullptr);
    const QList<FinBudgetRow> &rows() const { return m_rows; }
    void setRows(QList<FinBudgetRow> rows, const QDate &month);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return sizeHint().height(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<FinBudgetRow> m_rows;
    QString m_caption;
};

} // namespace vexo
