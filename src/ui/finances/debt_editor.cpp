/*
 * Adds, edits or deletes one debt through a modal form. The constructor fills the fields from the
 * given debt, or from a blank one, and save reads them back into a copy that goes to the database.
 * m_debt stays as loaded until a save has returned an id, because save compares the typed balance
 * with it to decide whether the history gets a new entry.
 */
#include "ui/finances/debt_editor.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "services/error_log.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// The id decides between editing and adding: a debt passed without one still fills the fields, but
// the dialog offers "Add" and no delete button.
FinDebtEditor::FinDebtEditor(QWidget *parent, std::optional<DebtItem> debt)
    : EditorFrame(parent, debt && debt->id ? QStringLiteral("Edit debt") : QStringLiteral("Add debt"), 400),
      m_existing(debt && debt->id)
{
    if (debt)
        m_debt = *debt;
    else
        m_debt.kind = kDebtKinds.first();
    // Zero shows as an empty field, so that the row's label stays the only hint and no "0" has to
    // be deleted before typing.
    auto whole = [](double v) { return v > 0 ? moneyFieldText(v, 0) : QString(); };

    m_name = textRow(content(), QStringLiteral("Name (e.g. DUO student loan)"), m_debt.name);
    m_name->setObjectName(QStringLiteral("debtName"));
    auto *type = new QHBoxLayout;
    type->setSpacing(8);
    QList<Choice> kinds;
    // Label and value are the same text, which is why save can take the kind from currentText.
    for (const QString &k : kDebtKinds)
        kinds.append({k, k});
    m_kind = choiceRow(type, QStringLiteral("Type:"), kinds, {}, LabelAt::beside);
    m_kind->setObjectName(QStringLiteral("debtKind"));
    // A kind from elsewhere is listed after the five, so that saving keeps it unless changed.
    keepChoice(m_kind, m_debt.kind, m_debt.kind);
    type->setStretchFactor(m_kind, 1);
    content()->addLayout(type);

    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(10);
    m_borrowed = numberRow(amounts, Money::label(QStringLiteral("Borrowed")), whole(m_debt.original));
    m_borrowed->setObjectName(QStringLiteral("borrowedEdit"));
    m_owed = numberRow(amounts, Money::label(QStringLiteral("Still owed")), whole(m_debt.remaining));
    m_owed->setObjectName(QStringLiteral("owedEdit"));
    content()->addLayout(amounts);
    auto *terms = new QHBoxLayout;
    terms->setSpacing(10);
    m_rate = numberRow(terms, QStringLiteral("Interest % / yr"),
                       m_debt.rate > 0 ? finShortestText(m_debt.rate) : QString(), {}, AmountKind::quantity);
    m_rate->setObjectName(QStringLiteral("rateEdit"));
    m_payment = numberRow(terms, Money::label(QStringLiteral("Payment / month")), whole(m_debt.monthlyPayment));
    m_payment->setObjectName(QStringLiteral("paymentEdit"));
    content()->addLayout(terms);

    if (m_existing)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(m_existing ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();
    if (!m_existing)
        m_name->setFocus();
}

QCoro::Task<> FinDebtEditor::save()
{
    if (m_busy)
        co_return;
    showError(QString());
    const QString name = m_name->text().trimmed();
    // Without a name nothing is saved and no message appears.
    if (name.isEmpty())
        co_return;
    // The order of the fields fixes the meaning of the indexes below: borrowed, owed, rate,
    // payment. All four are read before the debt is touched, and the first unreadable one ends the
    // save.
    std::optional<double> values[4];
    QLineEdit *fields[4] = {m_borrowed, m_owed, m_rate, m_payment};
    for (int i = 0; i < 4; ++i)
        // Each as its row reads it: the rate is a percentage without thousands marks, "1.125" is 1.125 %.
        if (!(values[i] = readNumber(fields[i])))
            co_return;
    // Starting from the loaded debt keeps what the form doesn't show, such as the id and the log.
    DebtItem d = m_debt;
    d.name = name;
    d.kind = m_kind->currentText();
    d.original = *values[0];
    const double owed = *values[1];
    // Has to run before d.remaining is overwritten, or the comparison would never see a change. A
    // debt loaded at 5000 and saved at 4800 logs 4800; saved again at 5000 it logs nothing. A new
    // debt logs its first balance, which gives the history its starting point.
    if (!m_existing || owed != d.remaining)
        appendFinLog(d.log, Clock::current(), owed, kDebtLogCap);
    d.remaining = owed;
    d.rate = *values[2];
    d.monthlyPayment = *values[3];
    auto job =
        commitSave([d, loaded = m_existing ? std::optional<DebtItem>(m_debt)
                                           : std::nullopt] { return ops::saveDebt(AppDb::instance(), d, loaded); },
                   QStringLiteral("Could not save the debt"),
                   [this, d](qint64 id) mutable {
                       // The first place after loading where m_debt changes. A save that doesn't
                       // get this far leaves the old balance in it, so the next try still logs the
                       // change.
                       d.id = id;
                       m_debt = d;
                   });
    co_await std::move(job);
}

QCoro::Task<> FinDebtEditor::remove()
{
    // Checks the id before it is read below; a debt that was never stored has nothing to delete.
    if (!m_existing || !m_debt.id || m_busy)
        co_return;
    auto job = commitDelete([id = *m_debt.id] { return ops::deleteDebt(AppDb::instance(), id); },
                            QStringLiteral("Could not delete the debt"), m_debt.name);
    co_await std::move(job);
}

QCoro::Task<> editFinDebt(QWidget *parent, std::optional<DebtItem> debt)
{
    co_await runModal(new FinDebtEditor(parent, std::move(debt)));
}

} // namespace vexo
