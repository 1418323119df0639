// "Edit book": every user field of a book, its status and forms of ownership, pages, a 0–10
// rating and notes; "Delete" without a question. Reading dates follow the status on "Save".
// A failed save or an unreadable page number shows why and keeps what was typed.
#pragma once

#include "ui/backlog/books_data.h"
#include "ui/editors/editor_frame.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace vexo {

class VFilterChip;

class BookEditDialog : public EditorFrame {
    Q_OBJECT
public:
    BookEditDialog(QWidget *parent, Book book);

    // The day key "Save" stamps; tests fix it.
    static std::function<QString()> &today();

    const BookEdit &working() const { return m_edit; }
    void chooseStatus(const QString &status);
    void toggleForm(const QString &form);
    void setRating(double value);
    QCoro::Task<> save();
    QCoro::Task<> remove();

    QLineEdit *titleField() const { return m_title; }
    QList<QPushButton *> statusChips() const { return m_statusChips; }
    QList<VFilterChip *> formChips() const { return m_formChips; }

private:
    void refresh();

    Book m_book;
    BookEdit m_edit;
    QLineEdit *m_title;
    QLineEdit *m_author;
    QLineEdit *m_pagesRead;
    QLineEdit *m_pages;
    QPlainTextEdit *m_notes;
    QSlider *m_slider;
    QLabel *m_sliderValue;
    QLabel *m_ratingText;
    QList<QPushButton *> m_statusChips;
    QList<VFilterChip *> m_formChips;
};

} // namespace vexo
