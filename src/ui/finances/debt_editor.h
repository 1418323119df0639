// The debt editor: adds, edits and deletes one debt; every change of the amount owed is logged.
#pragma once

#include "core/records/finance.h"
#include "ui/editors/editor_frame.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vexo {

inline constexpr int kDebtLogCap = 120;
// The kinds in the order the drop-down lists them; a new debt takes the first.
inline const QStringList kDebtKinds{QStringLiteral("Student loan"), QStringLiteral("Credit card"),
                                    QStringLiteral("Car"), QStringLiteral("Personal"), QStringLiteral("Other")};

class FinDebtEditor : public EditorFrame {
    Q_OBJECT
public:
    FinDebtEditor(QWidget *parent, std::optional<DebtItem> debt);

    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *kindBox() const { return m_kind; }
    QLineEdit *borrowedEdit() const { return m_borrowed; }
    QLineEdit *owedEdit() const { return m_owed; }
    QLineEdit *rateEdit() const { return m_rate; }
    QLineEdit *paymentEdit() const { return m_payment; }
    QPushButton *deleteButton() const { return m_delete; }
    QCoro::Task<> save();
    QCoro::Task<> remove();

private:
    DebtItem m_debt;
    bool m_existing = false;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_borrowed = nullptr;
    QLineEdit *m_owed = nullptr;
    QLineEdit *m_rate = nullptr;
    QLineEdit *m_payment = nullptr;
    QPushButton *m_delete = nullptr;
};

QCoro::Task<> editFinDebt(QWidget *parent, std::optional<DebtItem> debt);

} // namespace vexo
