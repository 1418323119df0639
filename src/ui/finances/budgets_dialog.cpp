/*
 * Lets the user set a monthly cap per category and writes all of them as one JSON setting. The
 * constructor makes a row for each category that is offered or already has a budget, and
 * addCategory appends further rows while the dialog is open. Nothing is stored until save reads
 * every row, so the rows on screen are the whole truth about what gets written.
 */
#include "ui/finances/budgets_dialog.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/money.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/finances/fin_figures.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace vexo {

FinBudgetsDialog::FinBudgetsDialog(QWidget *parent, QMap<QString, double> budgets, const QStringList &categories)
    : EditorFrame(parent, QStringLiteral("Monthly budgets"), 380)
{
    // The set gives a category that is both offered and budgeted a single row. Budgets outside the
    // offered list are added because save builds the setting from the rows alone, and a cap
    // without a row would be lost.
    QSet<QString> all(categories.begin(), categories.end());
    for (auto it = budgets.cbegin(); it != budgets.cend(); ++it)
        all.insert(it.key());
    QStringList names(all.begin(), all.end());
    // A set has no fixed order, so the names are sorted to keep the rows in place from one opening
    // to the next. Capitals come before small letters: "Zoo" stands above "apple".
    std::sort(names.begin(), names.end()); // character codes

    auto *intro = vLabel(
        QStringLiteral("Cap what a category may cost per month \u2014 the bars turn red when you sail past it."));
    intro->setWordWrap(true);
    intro->setFont(vFont(11.5));
    content()->addWidget(intro);

    auto *list = new QWidget;
    list->setAttribute(Qt::WA_TranslucentBackground);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    QScrollArea *scroll = kit::scrollArea(list, nullptr, true);
    scroll->setMaximumHeight(260);
    content()->addWidget(scroll);
    for (const QString &n : names)
        addRow(n, budgets.contains(n) ? moneyFieldText(budgets.value(n), 0) : QString());

    m_add = new QLineEdit;
    m_add->setObjectName(QStringLiteral("addEdit"));
    m_add->setPlaceholderText(QStringLiteral("Add a category\u2026"));
    m_add->setAccessibleName(QStringLiteral("Add a category"));
    m_add->setFont(vFont(12.5));
    connect(m_add, &QLineEdit::returnPressed, this, [this] { addCategory(m_add->text()); });
    content()->addWidget(m_add);

    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    // Has to follow the addRow calls, since it measures the filled list: a short list is shown
    // whole, a long one scrolls within 260 pixels.
    scroll->setMinimumHeight(std::min(260, list->sizeHint().height()));
    fitContent();
}

void FinBudgetsDialog::addRow(const QString &category, const QString &text)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *name = vLabel(category);
    name->setFont(vFont(13));
    name->setMinimumWidth(40);
    // The label's own width is ignored, so a long name is cut off instead of widening the dialog;
    // the tooltip shows it in full.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setToolTip(category);
    row->addWidget(name, 1);
    auto *sym = vLabel(Money::active().symbol + QLatin1Char(' '), TextRole::muted);
    sym->setFont(vFont(12.5));
    row->addWidget(sym);
    auto *cap = new QLineEdit(text);
    cap->setFixedSize(110, 38);
    cap->setFont(vFont(12.5));
    cap->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    cap->setAccessibleName(category);
    row->addWidget(cap);
    m_rows->addLayout(row);
    // Both lists grow together, here only: a name and its field share one index, which capEdit and
    // save rely on.
    m_names << category;
    m_caps << cap;
}

// Finds the field by exact name, case included, and gives nullptr for a category without a row.
QLineEdit *FinBudgetsDialog::capEdit(const QString &category) const
{
    const qsizetype i = m_names.indexOf(category);
    return i < 0 ? nullptr : m_caps.at(i);
}

void FinBudgetsDialog::addCategory(const QString &text)
{
    // Trimmed first, so that "Food " finds the row of "Food" and no category gets two rows. Blank
    // input is dropped.
    const QString name = text.trimmed();
    if (name.isEmpty())
        return;
    if (QLineEdit *cap = capEdit(name))
        cap->clear();
    else
        addRow(name, QString());
    m_add->clear();
}

QCoro::Task<> FinBudgetsDialog::save()
{
    if (m_busy)
        co_return;
    showError(QString());
    QList<std::pair<QString, double>> caps;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        // The first field that can't be read ends the save before anything is written, so the caps
        // are stored together or not at all.
        const std::optional<double> v = readNumber(m_caps.at(i));
        if (!v)
            co_return;
        // A cap of 0 means no budget and is left out: Food 300 and Fun 0 store Food alone.
        // Entering 0 is thus a way to remove a budget.
        if (*v > 0)
            caps.append({m_names.at(i), *v});
    }
    // The JSON is built now and owned by the lambda, so the job doesn't depend on the fields or
    // the local list.
    auto job = commit([json = finBudgetsJson(caps)] { return settings::set(fin::kBudgets, json); },
                      QStringLiteral("Could not save the budgets"));
    co_await std::move(job);
}

QCoro::Task<> editFinBudgets(QWidget *parent, QMap<QString, double> budgets, QStringList categories)
{
    co_await runModal(new FinBudgetsDialog(parent, std::move(budgets), categories));
}

} // namespace vexo
