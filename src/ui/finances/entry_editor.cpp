/*
 * Edits one income, expense or investment entry, or creates a new one, in a modal form. Kind,
 * date, invoice path and profile have members of their own beside the widgets; chooseKind, setDate
 * and refreshInvoice bring the display in line with them. save checks the input, merges it into a
 * copy of the loaded entry and hands both to the database. The date picker and the saving are
 * coroutines, so control returns to the event loop while they wait.
 */
#include "ui/finances/entry_editor.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "services/error_log.h"
#include "ui/editors/attachments_panel.h"
#include "ui/editors/pickers.h"
#include "ui/finances/finance_csv.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/finances_platform.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

FinEntryEditor::FinEntryEditor(QWidget *parent, std::optional<FinEntry> entry, std::optional<qint64> profileId,
                               QList<FinProfile> profiles)
    : EditorFrame(parent, entry && entry->id ? QStringLiteral("Edit entry") : QStringLiteral("New entry"), 440),
      m_entry(std::move(entry)), m_profiles(std::move(profiles))
{
    // The base class reads the entry for its title before the member initialiser moves it away.
    // From here on only m_entry may be used. An entry without an id fills the form but counts as
    // new.
    const bool existing = m_entry && m_entry->id;
    m_kind = m_entry ? m_entry->kind : fin::kIncome;
    m_date = m_entry ? m_entry->date : Clock::current();
    m_invoice = m_entry ? m_entry->invoicePath : QString();
    // A given entry keeps its own profile, even when that is none; the profileId argument applies
    // only to a blank form.
    m_profileId = m_entry ? m_entry->profileId : profileId;

    QVBoxLayout *col = content();

    // Title
    m_title = textRow(col, QStringLiteral("Title"), m_entry ? m_entry->title : QString(), QStringLiteral("Title"));
    m_title->setObjectName(QStringLiteral("titleEdit"));

    // Kind
    auto *kinds = new QHBoxLayout;
    kinds->setSpacing(8);
    for (const QString &k : {fin::kIncome, fin::kExpense, fin::kInvestment}) {
        auto *chip = vChoiceChip(k, QString(), toneQColor(FinEntry::kindColor(k)));
        chip->setFont(vFont(12, QFont::Medium));
        // The chip carries its kind as a property, from which chooseKind later works out its
        // colour and whether it is selected.
        chip->setProperty("kind", k);
        connect(chip, &QAbstractButton::clicked, this, [this, k] { chooseKind(k); });
        m_kinds << chip;
        kinds->addWidget(chip);
    }
    kinds->addStretch(1);
    col->addLayout(kinds);

    // Amount and category
    auto *money = new QHBoxLayout;
    money->setSpacing(10);
    m_amount =
        numberRow(money, Money::label(QStringLiteral("Amount")), m_entry ? moneyFieldText(m_entry->amount) : QString());
    m_amount->setObjectName(QStringLiteral("entryAmount"));
    m_amount->setAccessibleName(QStringLiteral("Amount")); // the label without its currency
    m_category = textRow(money, QStringLiteral("Category"), m_entry ? m_entry->category : QString(),
                         QStringLiteral("Play / Steam / Household\u2026"));
    col->addLayout(money);

    // Date
    const DateLine date = dateRow(col, QStringLiteral("calendar_month"), VColor::purpleHi, QStringLiteral("Change"));
    m_dateText = date.text;
    connect(date.change, &QPushButton::clicked, this, [this] { runLogged(changeDate()); });

    // Recurring
    m_recurring =
        switchRow(col, QStringLiteral("Repeats monthly (auto-added each new month)"), m_entry && m_entry->recurring);

    // Notes
    m_notes = new QPlainTextEdit(m_entry ? m_entry->notes : QString());
    m_notes->setPlaceholderText(QStringLiteral("Notes (optional)"));
    m_notes->setAccessibleName(QStringLiteral("Notes (optional)"));
    m_notes->setFont(vFont(13));
    m_notes->setFixedHeight(QFontMetrics(vFont(13)).lineSpacing() * 2 + 18);
    col->addWidget(m_notes);

    // Books
    if (!m_profiles.isEmpty()) {
        // With no profiles there is no box: m_books stays null, and save then falls back to
        // m_profileId, so an entry keeps the profile it came with.
        auto *books = new QHBoxLayout;
        books->setSpacing(8);
        books->addWidget(vLabel(QStringLiteral("\U0001F4BC")));
        // An invalid QVariant stands for the personal books, that is, for no profile. save turns
        // it back into an empty optional.
        QList<Choice> choices{{QStringLiteral("Personal"), QVariant()}};
        for (const FinProfile &p : m_profiles)
            choices.append({p.name, p.id ? QVariant(*p.id) : QVariant()});
        m_books = choiceRow(books, QStringLiteral("Books:"), choices, m_profileId ? QVariant(*m_profileId) : QVariant(),
                            LabelAt::beside);
        m_books->setObjectName(QStringLiteral("booksBox"));
        // A long business name must not widen the dialog; the list shows it whole.
        m_books->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_books->setMinimumContentsLength(10);
        books->setStretchFactor(m_books, 1);
        col->addLayout(books);
    }

    // Invoice
    auto *inv = new QHBoxLayout;
    inv->setSpacing(8);
    inv->addWidget(new VIcon(QStringLiteral("attach_file"), 18, VColor::purpleHi));
    m_invoiceName = new QLabel;
    m_invoiceName->setFont(vFont(12));
    m_invoiceName->setMinimumWidth(40);
    // A long file name is cut off instead of widening the dialog; refreshInvoice puts the whole
    // name in the tooltip.
    m_invoiceName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    inv->addWidget(m_invoiceName, 1);
    m_view = kit::button(QStringLiteral("View"), ButtonKind::text);
    connect(m_view, &QPushButton::clicked, this, [this] { runLogged(openFinInvoice(this, m_invoice)); });
    inv->addWidget(m_view);
    m_removeInvoice = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Remove invoice"), VColor::muted);
    // Only the form forgets the invoice here. The stored entry keeps its path until save, so
    // cancelling undoes the removal.
    connect(m_removeInvoice, &QToolButton::clicked, this, [this] {
        m_invoice.clear(); // the copy stays in the invoices folder
        refreshInvoice();
    });
    inv->addWidget(m_removeInvoice);
    m_attach = kit::button(QStringLiteral("Attach PDF"), ButtonKind::outlined);
    m_attach->setObjectName(QStringLiteral("entryAttach"));
    connect(m_attach, &QPushButton::clicked, this, &FinEntryEditor::attachInvoice);
    inv->addWidget(m_attach);
    col->addLayout(inv);

    // Attachments hang on the entry's id, so a new entry gets this panel only when it is opened
    // again after being saved.
    if (existing) {
        col->addWidget(vDivider());
        m_files = new AttachmentsPanel(QStringLiteral("fin_entry"), *m_entry->id, QStringLiteral("Receipts & files"));
        m_files->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        col->addWidget(m_files);
    }
    if (existing)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(existing ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });

    // The three calls fill widgets that were created without content, so they have to follow the
    // whole construction. fitContent comes after them, to measure the dialog with its final texts
    // and buttons.
    chooseKind(m_kind);
    setDate(m_date);
    refreshInvoice();
    fitContent();
    m_title->setFocus();
}

// Stores the kind and repaints all chips, each in its own colour with a fill of 45 % opacity.
// Comparing every chip with the chosen kind clears the former choice in the same pass. A kind that
// matches no chip leaves them all unselected, yet is kept and saved.
void FinEntryEditor::chooseKind(const QString &kind)
{
    m_kind = kind;
    for (VFilterChip *chip : m_kinds) {
        const QColor c = toneQColor(FinEntry::kindColor(chip->property("kind").toString()));
        QColor fill = c;
        fill.setAlphaF(0.45);
        chip->setColors(c, fill);
        chip->setSelected(chip->property("kind").toString() == kind);
    }
}

void FinEntryEditor::setDate(const QDateTime &date)
{
    m_date = date;
    // Formatted in English whatever the system language, to match the other texts of the dialog.
    m_dateText->setText(QLocale(QLocale::English).toString(m_date, QStringLiteral("ddd d MMM yyyy")));
}

QCoro::Task<> FinEntryEditor::changeDate()
{
    // The dialog can be destroyed while the picker is open, and the coroutine would then resume
    // with a dangling this. The guarded pointer has to be tested before any member is used.
    QPointer<FinEntryEditor> self(this);
    auto job = pickDate(this, m_date.date(), QDate(2020, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> day = co_await std::move(job);
    // No day means that nothing was picked, and the date stays as it was, time included.
    if (!self || !day)
        co_return;
    // A picked day starts at midnight: an entry of 14:30 moved to another day loses its time.
    setDate(QDateTime(*day, QTime(0, 0)));
}

void FinEntryEditor::attachInvoice()
{
    // Without a result the current invoice stays. The title typed so far is passed along, even if
    // it isn't saved yet.
    if (const auto copied = pickFinInvoice(this, m_title->text())) {
        m_invoice = *copied;
        refreshInvoice();
    }
}

void FinEntryEditor::refreshInvoice()
{
    // The path alone decides what is shown: with one, the file name, View and the remove button;
    // without one, a faint hint and Attach PDF. An invoice must thus be removed before another can
    // be attached.
    const bool has = !m_invoice.isEmpty();
    const QString name = has ? pathFileName(m_invoice) : QStringLiteral("No invoice attached");
    m_invoiceName->setText(name);
    m_invoiceName->setToolTip(has ? name : QString());
    m_invoiceName->setStyleSheet(QStringLiteral("color: %1;").arg((has ? Vexo::text : Vexo::faint).name()));
    m_view->setVisible(has);
    m_removeInvoice->setVisible(has);
    m_attach->setVisible(!has);
}

QCoro::Task<> FinEntryEditor::save()
{
    if (m_busy)
        co_return;
    // The order of the checks decides what the user sees. Text that isn't a number gets a message;
    // an empty title, an empty amount, or an amount of 0 or less ends the save without one.
    const QString title = m_title->text().trimmed();
    const QString typed = m_amount->text().trimmed();
    const std::optional<double> amount = readAmount(typed);
    if (!amount && !typed.isEmpty()) {
        // Read as 0 would be refused anyway; saying why beats a button that does nothing.
        showError(notANumber(typed));
        co_return;
    }
    // Reached only when the amount is readable or empty, so a message from an earlier try is out
    // of date and goes away.
    showError(QString());
    if (title.isEmpty() || !amount || *amount <= 0)
        co_return;
    // Starts from the loaded entry, so that its id and whatever else the form doesn't show survive
    // the edit.
    FinEntry e = m_entry.value_or(FinEntry());
    e.title = title;
    e.kind = m_kind;
    e.category = m_category->text().trimmed();
    e.amount = *amount;
    e.date = m_date;
    e.notes = m_notes->toPlainText().trimmed();
    e.recurring = m_recurring->isChecked();
    // Three cases: a box with a profile chosen gives its id, a box on "Personal" gives none, and
    // without a box the profile from the constructor is kept.
    e.profileId = m_books
                      ? (m_books->currentData().isValid() ? std::optional<qint64>(m_books->currentData().toLongLong())
                                                          : std::nullopt)
                      : m_profileId;
    e.invoicePath = m_invoice;
    // Both entries are copied into the lambda: e holds the edits, loaded the state before them, or
    // nothing for a new entry.
    auto job = commitSave([e, loaded = m_entry] { return ops::saveFinEntry(AppDb::instance(), e, loaded); },
                          QStringLiteral("Could not save the entry"),
                          [this, e](qint64 id) mutable {
                              // From here on m_entry is the stored entry with its id, and a later
                              // save or remove would work on that one.
                              e.id = id;
                              m_entry = e;
                          });
    co_await std::move(job);
}

QCoro::Task<> FinEntryEditor::remove()
{
    // An entry that was never stored has no id to delete by, and the test also guards the two
    // dereferences below.
    if (!m_entry || !m_entry->id || m_busy)
        co_return;
    auto job = commitDelete([id = *m_entry->id] { return ops::deleteFinEntry(AppDb::instance(), id); },
                            QStringLiteral("Could not delete the entry"), m_entry->title);
    co_await std::move(job);
}

QCoro::Task<> editFinEntry(QWidget *parent, std::optional<FinEntry> entry, std::optional<qint64> profileId,
                           QList<FinProfile> profiles)
{
    auto *dialog = new FinEntryEditor(parent, std::move(entry), profileId, std::move(profiles));
    co_await runModal(dialog);
}

} // namespace vexo
