/*
 * Builds a page of books with two arrangements of the same filters, one for wide and one for
 * narrow windows, above a stack that shows a message or the grid. Data comes in whole snapshots:
 * the screen binding hands each one to apply(), which swaps m_snap and redraws the chips and the
 * body. A chip press changes m_filter and runs the same two redraws, so the views follow from the
 * snapshot and the filter alone. Adding and editing are coroutines around dialogs; they do not put
 * a saved book into the grid themselves, which changes when the next snapshot is applied.
 */
#include "ui/backlog/books_screen.h"

#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/settings/backlog_settings.h"
#include "services/book_art.h"
#include "services/error_log.h"
#include "ui/backlog/book_add_dialog.h"
#include "ui/backlog/book_edit_dialog.h"
#include "ui/backlog/book_grid.h"
#include "ui/backlog/poster_grid.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/mini_add_button.h"
#include "ui/widgets/mobile_filters.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vexo {

namespace {

const LoaderRegistrationOf kBooks("books", &booksLoader); // lint: not a table (the section's name)

// A fixed colour outside the theme, so a theme change leaves it as it is.
const QColor kFormBlue(0xFF4EA7E7);

// Hands back two things: the host widget as the result and its layout through the reference, so a
// call can fill a member such as m_statusFlow[0] in passing. The host owns the layout and has no
// parent until the caller adds it to one.
QWidget *flowHost(FlowLayout *&flow)
{
    auto *host = new QWidget;
    flow = new FlowLayout(6, 6, false, host);
    flow->setContentsMargins(0, 0, 0, 0);
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return host;
}
} // namespace

BooksScreen::BooksScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("booksScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // ---- wide: status chips and "Add book", then the form chips ----
    m_wide = new QWidget;
    auto *wideCol = new QVBoxLayout(m_wide);
    wideCol->setContentsMargins(0, 0, 0, 0);
    wideCol->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    // Index 0 of the flow and chip arrays belongs to the wide arrangement, index 1 to the narrow
    // one. The stretch of 1 gives the chips the spare width, while the button keeps its own.
    top->addWidget(flowHost(m_statusFlow[0]), 1);
    auto *add = new QPushButton(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QStringLiteral("Add book"));
    add->setObjectName(QStringLiteral("booksAdd"));
    add->setIconSize(QSize(15, 15));
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedHeight(30);
    // The colours are written into the style sheet as text, so the string has to be built again
    // when the theme changes.
    onTheme(add, [add] {
        add->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                           "border-radius: 15px; padding: 0 12px; font-size: 12px; }")
                .arg(cssColor(Vexo::text), cssColor(Vexo::bg2), cssColor(withAlphaF(Vexo::purpleHi, 0.5))));
    });
    connect(add, &QPushButton::clicked, this, [this] { runLogged(addBook()); });
    m_addChip = add;
    // Top alignment keeps the button level with the first row of chips when they wrap onto
    // several.
    top->addWidget(add, 0, Qt::AlignTop);
    wideCol->addLayout(top);
    wideCol->addWidget(flowHost(m_formFlow[0]));

    // ---- narrow: the filter bar ----
    m_summary = vLabel(QString(), TextRole::faint);
    m_summary->setObjectName(QStringLiteral("booksSummary"));
    m_summary->setFont(vFont(12.5));
    auto *mini = vMiniAdd([this] { runLogged(addBook()); }, QStringLiteral("Add book"));
    auto *narrowFilters = new QWidget;
    auto *nf = new QVBoxLayout(narrowFilters);
    nf->setContentsMargins(0, 0, 0, 0);
    nf->setSpacing(8);
    nf->addWidget(flowHost(m_statusFlow[1]));
    nf->addWidget(flowHost(m_formFlow[1]));
    m_mobileBar = new VMobileFilters(backlog_settings::kBooksFiltersOpen, {m_summary}, mini, {narrowFilters});

    // Both arrangements stay in the page. A hidden widget takes no room in a box layout, so
    // applyMode() switches between them by visibility alone.
    page->addWidget(m_wide);
    page->addWidget(m_mobileBar);
    page->addSpacing(12);

    // ---- body ----
    m_body = new QStackedWidget;
    m_state = vLabel(QStringLiteral("Loading your books\u2026"), TextRole::faint);
    m_state->setObjectName(QStringLiteral("booksState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    // Kept apart from m_state: refresh() words this label, while the binding words the other, so
    // neither overwrites the other's text.
    m_empty = vLabel(kNoBooksYet, TextRole::faint);
    m_empty->setObjectName(QStringLiteral("booksEmpty"));
    m_empty->setFont(vFont(12.5));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_model = new BookGridModel(this);
    m_grid = makeBookGrid(m_model);
    // The row is looked up at the time of the click and may yield no book. The book is copied into
    // editBook(), so the dialog does not depend on the model's pointer, which a later setBooks()
    // could leave stale.
    connect(m_grid, &PosterGridView::tileClicked, this, [this](int row) {
        if (const Book *b = m_model->bookAt(row))
            runLogged(editBook(*b));
    });
    m_body->addWidget(m_state);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);
    page->addWidget(m_body, 1);

    onTheme(this, [this] {
        refreshChips();
        m_grid->redraw();
    });
    applyMode();
    refresh();
    // Bound last, because the callbacks use the labels, the stack, the model and the chips made
    // above.
    m_binding = bindScreen(this, kBooks.make(), [this](BooksSnapshotPtr s) { apply(std::move(s)); },
                           {QStringLiteral("Loading your books\u2026"), QStringLiteral("Could not load your books"),
                            [this](const QString &text) {
                                // A message takes over the body even when an older snapshot is
                                // held; the next refresh() chooses the page again.
                                m_state->setText(text);
                                m_body->setCurrentWidget(m_state);
                            }});
}

void BooksScreen::setPosterSize(int px) { m_grid->setMaxTileWidth(px); }

// Before the first snapshot this is a shared empty list, so callers need no check of their own.
// Otherwise the reference points into m_snap and must not be kept across apply().
const QList<Book> &BooksScreen::books() const
{
    static const QList<Book> none;
    return m_snap ? m_snap->books : none;
}

void BooksScreen::apply(BooksSnapshotPtr snapshot)
{
    // The exchange puts the new snapshot in place first, so the redraws below read it, and the old
    // one goes to releaseOffUiThread() instead of being dropped here.
    releaseOffUiThread(std::exchange(m_snap, std::move(snapshot)));
    refreshChips();
    refresh();
    Q_EMIT snapshotApplied();
}

// The first call makes the chips and later calls only update them. Each form list holds one chip
// more than bookForms(): the last, at index formCount, is "Not owned".
void BooksScreen::refreshChips()
{
    // The statuses and forms are fixed: the chips are made once and their counts and selection
    // set in place, so a reload does not lay the chip rows out anew.
    const qsizetype formCount = bookForms().size();
    // Gives 0 before the first snapshot and for a form that has no entry in the counts.
    const auto formCountOf = [this](const QString &f) { return m_snap ? m_snap->formCounts.value(f) : 0; };
    for (int w = 0; w < 2; ++w) {
        QStringList statuses = {QStringLiteral("All")};
        statuses << bookStatuses();
        // One check covers both lists, because the status and form chips of an arrangement are
        // made together in this block.
        if (m_statusChips[w].isEmpty()) {
            for (const QString &s : std::as_const(statuses)) {
                auto *chip = vFilterChip(
                    Vexo::purpleHi, s, [this, s] { chooseStatus(s); }, false);
                chip->setObjectName(QStringLiteral("bookStatusChip"));
                m_statusFlow[w]->addWidget(chip);
                m_statusChips[w] << chip;
            }
            for (const QString &f : bookForms()) {
                auto *chip = vFilterChip(
                    kFormBlue, f, [this, f] { pressForm(f); }, false);
                chip->setObjectName(QStringLiteral("bookFormChip"));
                m_formFlow[w]->addWidget(chip);
                m_formChips[w] << chip;
            }
            // Made without text; its label carries a count and is set below on every call.
            auto *none = vFilterChip(
                Vexo::warn, QString(), [this] { pressForm(QStringLiteral("none")); }, false);
            none->setObjectName(QStringLiteral("bookFormChip"));
            m_formFlow[w]->addWidget(none);
            m_formChips[w] << none;
        }
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            const QString &s = statuses[i];
            VFilterChip *chip = m_statusChips[w][i];
            // The count is of the whole shelf, not of what passes the filter: with 12 books and 3
            // showing it reads "All (12)". Selection compares the plain status, not this label.
            chip->setText(i == 0 ? QStringLiteral("All (%1)").arg(books().size()) : s);
            chip->setSelected(m_filter.status == s);
        }
        for (qsizetype i = 0; i < formCount; ++i) {
            const QString &f = bookForms()[i];
            VFilterChip *chip = m_formChips[w][i];
            chip->setText(QStringLiteral("%1 (%2)").arg(formChipLabel(f)).arg(formCountOf(f)));
            chip->setSelected(m_filter.form == f);
        }
        VFilterChip *none = m_formChips[w][formCount];
        none->setText(QStringLiteral("\U0001F6D2 Not owned (%1)").arg(formCountOf(QStringLiteral("none"))));
        none->setSelected(m_filter.form == QLatin1String("none"));
    }
}

void BooksScreen::refresh()
{
    // Filtered once, so the summary, the model and the choice of page agree on the same list.
    const QList<Book> shown = visible();
    m_summary->setText(booksSummary(int(books().size()), int(shown.size()), !m_filter.isDefault()));
    m_model->setBooks(shown);
    // Tells an empty shelf from a filter without matches: with 5 books of which none pass, the
    // second text is used.
    m_empty->setText(books().isEmpty() ? kNoBooksYet : kNothingWithStatus);
    // Without a snapshot the list is empty too, but that means not loaded yet, so the state label
    // shows and not the empty one.
    if (!m_snap)
        m_body->setCurrentWidget(m_state);
    else
        m_body->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

// Pressing the current status changes nothing, unlike a form chip, which toggles; "All" is the way
// back.
void BooksScreen::chooseStatus(const QString &status)
{
    if (m_filter.status == status)
        return;
    m_filter.status = status;
    refreshChips();
    refresh();
}

// Only the form changes and the status filter stays, so the two combine. With "none" set, pressing
// "none" gives "all", while pressing another form replaces it.
void BooksScreen::pressForm(const QString &form)
{
    // Pressing the selected chip again returns to all forms.
    m_filter.form = m_filter.form == form ? QStringLiteral("all") : form;
    refreshChips();
    refresh();
}

// Visibility is all that has to change: refreshChips() keeps the chips of both arrangements
// current, including the hidden one.
void BooksScreen::applyMode()
{
    m_wide->setVisible(!m_narrow);
    m_mobileBar->setVisible(m_narrow);
}

void BooksScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const bool narrow = vMobile(this);
    // Acts only when the width class changes, so ordinary resizing does not touch visibility.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        applyMode();
    }
}

// The dialog ends in a search hit, a manual title, or neither, in which case nothing is saved.
QCoro::Task<> BooksScreen::addBook()
{
    // The screen can be destroyed during any of the waits below, so members and the parent for a
    // message are used only after checking this pointer.
    QPointer<BooksScreen> self(this);
    auto ask = runBookAddDialog(this);
    const BookAddResult r = co_await std::move(ask);
    if (!self)
        co_return;
    if (r.hit) {
        // The dialog has closed; the book shows up once its cover and the save are done.
        auto download = BookArt::downloadCover(*r.hit);
        const QString cover = co_await std::move(download);
        Book b;
        b.title = r.hit->title;
        b.author = r.hit->authors;
        b.coverPath = cover;
        b.pages = r.hit->pagesMedian;
        b.olKey = r.hit->key;
        try {
            // Needs only local values and the database, so a book already chosen is still saved if
            // the screen has gone during the cover download.
            auto write = ops::saveBook(AppDb::instance(), b);
            co_await std::move(write);
        } catch (const std::exception &e) {
            if (self)
                showSnack(this, QStringLiteral("Could not add the book: ") + QString::fromUtf8(e.what()), 4000);
        }
    } else if (r.manual) {
        Book b;
        b.title = r.manual->isEmpty() ? QStringLiteral("New book") : *r.manual;
        try {
            auto write = ops::saveBook(AppDb::instance(), b);
            // The result of the save becomes the book's id before the editor opens, so the editor
            // gets the stored book and not a new one. The branch above opens no editor and drops
            // the result.
            b.id = co_await std::move(write);
        } catch (const std::exception &e) {
            if (self)
                showSnack(this, QStringLiteral("Could not add the book: ") + QString::fromUtf8(e.what()), 4000);
            // After a failed save there is no stored book to edit, so the editor stays closed.
            co_return;
        }
        if (self) {
            auto edit = editBook(b);
            co_await std::move(edit);
        }
    }
}

// Takes the book by value because the coroutine runs on after the caller's own copy may be gone.
// It finishes when the dialog does.
QCoro::Task<> BooksScreen::editBook(Book book)
{
    auto *dlg = new BookEditDialog(this, std::move(book));
    auto modal = runModal(dlg);
    co_await std::move(modal);
}

} // namespace vexo
