/*
 * Edits one book in a working copy that reaches the database only through "Save". The constructor
 * fills the widgets from m_edit; the chips and the slider change m_edit at once and call
 * refresh(), while the text fields are read back only in save(). save() applies m_edit to a copy
 * of m_book, so m_book stays the book as loaded, which is what the changes are measured against.
 * Saving and deleting both run as jobs through the editor frame's commit helpers.
 */
#include "ui/backlog/book_edit_dialog.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/collection_ops.h"
#include "services/error_log.h"
#include "ui/kit/theme.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace vexo {

namespace {
QString chipStyle(bool on)
{
    return QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                          "padding: 4px 10px; font-size: 11.5px; }")
        .arg(cssColor(on ? QColor(Qt::white) : Vexo::muted), cssColor(on ? Vexo::purpleDeep : Vexo::bg2),
             cssColor(on ? Vexo::purpleHi : Vexo::line));
}
} // namespace

// The function sits in a static, so replacing it changes the day for every dialog in the process
// until it is replaced again. The default asks the clock at each call: a dialog left open past
// midnight stamps the day of the save, not the day it was opened.
std::function<QString()> &BookEditDialog::today()
{
    static std::function<QString()> day = [] { return dayKey(Clock::current().date()); };
    return day;
}

// m_edit is built from m_book because the parameter has already been moved from. This relies on
// m_book being declared before m_edit in the class, since members are initialised in that order.
BookEditDialog::BookEditDialog(QWidget *parent, Book book)
    : EditorFrame(parent, QStringLiteral("Edit book"), 488), m_book(std::move(book)), m_edit(BookEdit::of(m_book))
{
    setObjectName(QStringLiteral("bookEditDialog"));
    // The rows keep their own spacing.
    QVBoxLayout *col = content();
    col->setSpacing(0);
    m_title = new QLineEdit(m_edit.title);
    m_title->setObjectName(QStringLiteral("bookTitle"));
    m_title->setCursorPosition(0); // a long title shows its start
    col->addWidget(labelled(QStringLiteral("Title"), m_title));
    col->addSpacing(8);
    m_author = new QLineEdit(m_edit.author);
    m_author->setObjectName(QStringLiteral("bookAuthor"));
    col->addWidget(labelled(QStringLiteral("Author"), m_author));
    col->addSpacing(12);

    auto *statusHost = new QWidget;
    auto *statusFlow = new FlowLayout(6, 6, false, statusHost);
    statusFlow->setContentsMargins(0, 0, 0, 0);
    // Chips are appended in the order of bookStatuses(), and refresh() pairs them with it by
    // index, so no chip may be skipped or inserted here alone. The form chips below follow
    // bookForms() in the same way.
    for (const QString &s : bookStatuses()) {
        auto *chip = new QPushButton(s);
        chip->setObjectName(QStringLiteral("bookStatus"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::clicked, this, [this, s] { chooseStatus(s); });
        statusFlow->addWidget(chip);
        m_statusChips << chip;
    }
    col->addWidget(statusHost);
    col->addSpacing(12);
    auto *own = vLabel(QStringLiteral("You own it as: (none = not owned yet)"), TextRole::muted);
    own->setFont(vFont(11.5));
    col->addWidget(own);
    col->addSpacing(6);
    auto *formHost = new QWidget;
    auto *formFlow = new FlowLayout(6, 6, false, formHost);
    formFlow->setContentsMargins(0, 0, 0, 0);
    for (const QString &f : bookForms()) {
        auto *chip = vFilterChip(
            Vexo::purpleDeep, formChipLabel(f), [this, f] { toggleForm(f); }, m_edit.formats.contains(f));
        chip->setObjectName(QStringLiteral("bookForm"));
        formFlow->addWidget(chip);
        m_formChips << chip;
    }
    col->addWidget(formHost);
    col->addSpacing(12);

    auto *pagesRow = new QHBoxLayout;
    pagesRow->setSpacing(10);
    m_pagesRead = new QLineEdit(m_edit.pagesRead);
    m_pagesRead->setObjectName(QStringLiteral("bookPagesRead"));
    // The hint only suggests a keypad to on-screen keyboards. Other text can still be typed, so
    // the real check of both page fields happens in save().
    m_pagesRead->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pages = new QLineEdit(m_edit.pages);
    m_pages->setObjectName(QStringLiteral("bookPages"));
    m_pages->setInputMethodHints(Qt::ImhDigitsOnly);
    pagesRow->addWidget(labelled(QStringLiteral("Page you're on"), m_pagesRead), 1);
    pagesRow->addWidget(labelled(QStringLiteral("Total pages"), m_pages), 1);
    col->addLayout(pagesRow);
    col->addSpacing(12);

    auto *ratingRow = new QHBoxLayout;
    ratingRow->setSpacing(8);
    auto *ratingLabel = vLabel(QStringLiteral("Rating:"), TextRole::muted);
    ratingLabel->setFont(vFont(13));
    ratingRow->addWidget(ratingLabel);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("bookRating"));
    m_slider->setRange(0, 10);
    m_slider->setPageStep(1);
    // Set before the signal is connected: otherwise a rating other than 0 would run setRating()
    // and refresh() here, while the two rating labels created further down are still uninitialised
    // pointers.
    m_slider->setValue(m_edit.rating);
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { setRating(v); });
    ratingRow->addWidget(m_slider, 1);
    m_sliderValue = vLabel(QString(), TextRole::faint);
    m_sliderValue->setObjectName(QStringLiteral("bookRatingValue"));
    m_sliderValue->setMinimumWidth(18);
    ratingRow->addWidget(m_sliderValue);
    m_ratingText = vLabel(QString());
    m_ratingText->setObjectName(QStringLiteral("bookRatingText"));
    m_ratingText->setFont(vFont(12));
    m_ratingText->setMinimumWidth(40);
    m_ratingText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ratingRow->addWidget(m_ratingText);
    col->addLayout(ratingRow);
    col->addSpacing(8);

    m_notes = new QPlainTextEdit(m_edit.notes);
    m_notes->setObjectName(QStringLiteral("bookNotes"));
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 2 + 18);
    col->addWidget(labelled(QStringLiteral("Notes (optional)"), m_notes));

    connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent(480);
    // Comes last because it uses all the chips and both rating labels. It gives the status chips
    // their first colours and the labels, created empty, their first text.
    refresh();
}

// Brings the chips and the rating labels in line with m_edit. The text fields are left alone,
// since m_edit still holds their old content and would overwrite what is being typed.
void BookEditDialog::refresh()
{
    for (int i = 0; i < m_statusChips.size(); ++i)
        m_statusChips[i]->setStyleSheet(chipStyle(bookStatuses()[i] == m_edit.status));
    for (int i = 0; i < m_formChips.size(); ++i)
        m_formChips[i]->setSelected(m_edit.formats.contains(bookForms()[i]));
    // A rating of 0 means not rated and shows a dash in both labels; 7 shows "7" beside the slider
    // and "7/10" at the right.
    const QString r = m_edit.rating == 0 ? QStringLiteral("\u2014") : QString::number(m_edit.rating);
    m_sliderValue->setText(r);
    m_ratingText->setText(m_edit.rating == 0 ? r : QStringLiteral("%1/10").arg(m_edit.rating));
}

void BookEditDialog::chooseStatus(const QString &status)
{
    m_edit.status = status;
    refresh();
}

// Forms are independent of each other, so a book can have several; an empty set means it is not
// owned.
void BookEditDialog::toggleForm(const QString &form)
{
    if (m_edit.formats.contains(form))
        m_edit.formats.remove(form);
    else
        m_edit.formats.insert(form);
    refresh();
}

// Serves both the slider and callers from outside. With 7.5 it stores 8 and moves the slider to 8;
// that emits valueChanged, which enters here again with 8, finds slider and rating equal and goes
// no deeper.
void BookEditDialog::setRating(double value)
{
    m_edit.rating = int(std::lround(value));
    if (m_slider->value() != m_edit.rating)
        m_slider->setValue(m_edit.rating);
    refresh();
}

QCoro::Task<> BookEditDialog::save()
{
    if (isBusy())
        co_return;
    // The text fields have no change handlers, so until this point working() still gives their
    // text as it was when the dialog opened or last tried to save.
    m_edit.title = m_title->text();
    m_edit.author = m_author->text();
    m_edit.pagesRead = m_pagesRead->text();
    m_edit.pages = m_pages->text();
    m_edit.notes = m_notes->toPlainText();
    Book b = m_book;
    // An unreadable page number would be stored as 0 and lose what was typed: say so instead.
    if (const auto error = applyBookEdit(b, m_edit, today()())) {
        // Leaves before anything is committed. Only the copy was passed to applyBookEdit(), so the
        // user can correct the number and save again from the same loaded book.
        showError(*error);
        co_return;
    }
    // Only what was edited here: a cover the batch stored while the dialog was open stays.
    auto job = commit([loaded = m_book, b] { return dropResult(ops::saveBookChanges(AppDb::instance(), loaded, b)); },
                      QStringLiteral("Could not save the book"));
    co_await std::move(job);
}

// Deletes by id; a book without one has no stored row, so nothing happens. The title handed on is
// the loaded one, not what may have been typed since.
QCoro::Task<> BookEditDialog::remove()
{
    if (!m_book.id)
        co_return;
    auto job = commitDelete([id = *m_book.id] { return ops::deleteBook(AppDb::instance(), id); },
                            QStringLiteral("Could not delete the book"), m_book.title);
    co_await std::move(job);
}

} // namespace vexo
