// The savings-balance dialog (with the history of changes) and the house dialog. Both write
// their settings on Save; the section reloads from the write.
#pragma once

#include "ui/editors/editor_frame.h"

#include <QJsonArray>

class QLineEdit;

namespace vexo {

inline constexpr int kSavingsLogCap = 60;

class FinSavingsDialog : public EditorFrame {
    Q_OBJECT
public:
    // `log`: the stored fin_savings_log text (none when missing).
    FinSavingsDialog(QWidget *parent, double savings, const QString &log);
    QCoro::Task<> save();

private:
    double m_savings;
    QJsonArray m_log;
    QLineEdit *m_amount = nullptr;
    QWidget *m_history = nullptr;
};

class FinHouseDialog : public EditorFrame {
    Q_OBJECT
public:
    FinHouseDialog(QWidget *parent, double bought, double paid, double worth);
    QCoro::Task<> save();

private:
    QLineEdit *m_bought = nullptr;
    QLineEdit *m_paid = nullptr;
    QLineEdit *m_worth = nullptr;
};

// Read fin_savings_log first, then open; complete when the dialog closes.
QCoro::Task<> editFinSavings(QWidget *parent, double savings);
QCoro::Task<> editFinHouse(QWidget *parent, double bought, double paid, double worth);

} // namespace vexo
