// The "Monthly budgets" dialog: a cap per category, written to fin_budgets on Save.
#pragma once

#include "core/records/finance.h"
#include "ui/editors/editor_frame.h"

#include <QMap>

class QLineEdit;
class QVBoxLayout;

namespace vexo {

class FinBudgetsDialog : public EditorFrame {
    Q_OBJECT
public:
    // `categories`: what is offered besides the budgets' own (trimmed, any order).
    FinBudgetsDialog(QWidget *parent, QMap<QString, double> budgets, const QStringList &categories);

    QStringList categories() const { return m_names; }
    QLineEdit *capEdit(const QString &category) const;
    void addCategory(const QString &text);
    QCoro::Task<> save();

private:
    void addRow(const QString &category, const QString &text);

    QStringList m_names;
    QList<QLineEdit *> m_caps;
    QVBoxLayout *m_rows = nullptr;
    QLineEdit *m_add = nullptr;
};

QCoro::Task<> editFinBudgets(QWidget *parent, QMap<QString, double> budgets, QStringList categories);

} // namespace vexo
