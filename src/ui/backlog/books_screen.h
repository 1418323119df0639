// The hub's "Books" shelf: the user's books as cards with cover, ownership marks and reading
// progress or rating, filtered by status and by form of ownership; "Add book" searches the Open
// Library, a click on a card edits the book.
#pragma once

#include "ui/backlog/books_data.h"

#include <QWidget>
#include <optional>

class QLabel;
class QStackedWidget;

namespace vexo {

class ScreenBinding;
class BookGridModel;
class FlowLayout;
class PosterGridView;
class VFilterChip;
class VMobileFilters;

class BooksScreen : public QWidget {
    Q_OBJECT
public:
    explicit BooksScreen(QWidget *parent = nullptr);

    // ---- state ----
    const QList<Book> &books() const;
    QList<Book> visible() const { return passingBooks(books(), m_filter); }
    const BookFilter &filter() const { return m_filter; }
    bool loaded() const { return m_snap != nullptr; }
    bool isNarrow() const { return m_narrow; }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void setPosterSize(int px);
    void apply(BooksSnapshotPtr snapshot);
    void chooseStatus(const QString &status); // "All" or one status
    void pressForm(const QString &form);      // a form chip, or "none" for "Not owned"
    QCoro::Task<> addBook();
    QCoro::Task<> editBook(Book book);

    // ---- views (tests, screenshots) ----
    QList<VFilterChip *> statusChips(bool narrow = false) const { return m_statusChips[narrow ? 1 : 0]; }
    QList<VFilterChip *> formChips(bool narrow = false) const { return m_formChips[narrow ? 1 : 0]; }
    QWidget *addChip() const { return m_addChip; }
    VMobileFilters *mobileBar() const { return m_mobileBar; }
    PosterGridView *grid() const { return m_grid; }
    BookGridModel *gridModel() const { return m_model; }

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void refreshChips();
    void refresh();
    void applyMode();

    ScreenBinding *m_binding = nullptr;
    BooksSnapshotPtr m_snap;
    BookFilter m_filter;
    bool m_narrow = false;

    QWidget *m_wide;
    FlowLayout *m_statusFlow[2];
    FlowLayout *m_formFlow[2];
    QList<VFilterChip *> m_statusChips[2];
    QList<VFilterChip *> m_formChips[2];
    QWidget *m_addChip;
    QLabel *m_summary;
    VMobileFilters *m_mobileBar;
    QStackedWidget *m_body;
    QLabel *m_state;
    QLabel *m_empty;
    BookGridModel *m_model;
    PosterGridView *m_grid;
};

} // namespace vexo
