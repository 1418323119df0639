// "Add book": searches the Open Library for a title or author and ends with the clicked hit, or
// with the query for "Add manually". It saves nothing itself.
#pragma once

#include "services/book_art.h"
#include "ui/kit/vexo_modal.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace vexo {

class Spinner;

struct BookAddResult {
    std::optional<BookHit> hit;    // a clicked hit
    std::optional<QString> manual; // "Add manually": the trimmed query
};

class BookAddDialog : public VexoModal {
    Q_OBJECT
public:
    explicit BookAddDialog(QWidget *parent);

    const QList<BookHit> &hits() const { return m_hits; }
    bool busy() const { return m_busy; }
    const BookAddResult &result() const { return m_result; }

    QCoro::Task<> search();
    void pick(int row);
    void addManually();

private:
    void refresh();
    QCoro::Task<> loadThumb(int row, qint64 coverId, quint64 generation);

    QList<BookHit> m_hits;
    bool m_busy = false;
    quint64 m_listGen = 0;
    BookAddResult m_result;

    QLineEdit *m_query;
    QPushButton *m_searchBtn;
    Spinner *m_spin;
    QStackedWidget *m_stack;
    QLabel *m_message;
    QListWidget *m_list;
};

// Shows the dialog and answers what the user chose (nothing when closed).
QCoro::Task<BookAddResult> runBookAddDialog(QWidget *parent);

} // namespace vexo
