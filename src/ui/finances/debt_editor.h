// The debt editor: adds, edits and deletes one debt; every change of the amount owed is logged.
#pragma once

#include "core/records/finance.h"
#include "ui/editors/editor_frame.h"

class QComboBox;
class QLineEdit;

namespace vexo {

inline constexpr int kDebtLogCap = 120;
// The kinds in the order the drop-down lists them; a new debt takes the first.
inline const QStringList kDebtKinds{QStringLiteral("Student loan"), QStringLiteral("Credit card"),
                                    QStringLiteral("Car"), QStringLiteral("Personal"), QStringLiteral("Other")};

class FinDebtEditor : public EditorFrame {
    Q_OBJECT
public:
    FinDebtEditor(QWidget *parent, std::optional<DebtItem> debt);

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
};

QCoro::Task<> editFinDebt(QWidget *parent, std::optional<DebtItem> debt);

} // namespace vexo
