// The Debts tab: what is owed, paid each month and paid off in total, a note, and one card per
// debt with its progress, payoff month and history. Rebuilt from the section's debts on load.
#pragma once

#include "core/records/finance.h"

#include <QFrame>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class FinSpark;

class FinDebtCard : public QFrame {
    Q_OBJECT
public:
    FinDebtCard(const DebtItem &debt, const QDate &today, QWidget *parent = nullptr);
    const DebtItem &debt() const { return m_debt; }
    // The small texts of the third line, in order ("free ~…", warnings); amounts included.
    QStringList facts() const { return m_facts; }
    QString aprText() const { return m_apr; }
    QColor barColor() const;
    std::function<void(const DebtItem &)> onOpen;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    DebtItem m_debt;
    QStringList m_facts;
    QString m_apr;
    QWidget *m_bar = nullptr;
    FinSpark *m_spark = nullptr;
};

class FinDebtsTab : public QWidget {
    Q_OBJECT
public:
    explicit FinDebtsTab(QWidget *parent = nullptr);
    void setDebts(const QList<DebtItem> &debts, const QDate &today);
    QList<FinDebtCard *> cards() const;
    QWidget *totals() const { return m_totals; }
    std::function<void(std::optional<DebtItem>)> onEdit;

private:
    QVBoxLayout *m_col = nullptr;
    QWidget *m_totals = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace vexo
