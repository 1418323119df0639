// Writing and reading notes: the editor (text, folder, pin, pictures) and the viewer, which
// renders the line markup and ticks checklist items in place.
#pragma once

#include "core/records/notes.h"
#include "ui/editors/vexo_modal.h"

#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

namespace vexo {

// Edits `note`, or without it writes a new note inside `projectId` (none: no project).
QCoro::Task<> showNoteDialog(QWidget *parent, std::optional<Note> note = std::nullopt,
                             std::optional<qint64> projectId = std::nullopt);
// Shows `note`; ticks are saved at once. "Edit" closes the viewer and opens the editor.
QCoro::Task<> showNoteViewer(QWidget *parent, Note note);

class NoteDialog : public VexoModal {
    Q_OBJECT
public:
    NoteDialog(std::optional<Note> note, std::optional<qint64> projectId, QWidget *parent);

    QTextEdit *textField() const { return m_text; }
    QLineEdit *folderField() const { return m_folder; }
    QToolButton *pinButton() const { return m_pin; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; } // null for a new note
    QToolButton *closeButton() const { return m_close; }
    const QStringList &images() const { return m_images; }
    bool pinned() const { return m_pinned; }
    // Thumbnails shown now, one per image path (tests).
    QList<QWidget *> thumbnails() const;

    // Copies the files into the notes folder and attaches the copies.
    QCoro::Task<> attachFiles(QStringList paths);
    // The clipboard's picture, or the message that there is none.
    void pasteImage();
    void insertChecklist();
    void removeImage(const QString &path);
    QCoro::Task<> save();
    QCoro::Task<> remove();

private:
    void togglePin();
    void refreshPin();
    void refreshImages();
    void growText();

    std::optional<Note> m_note;
    std::optional<qint64> m_projectId;
    bool m_pinned;
    QStringList m_images;
    bool m_busy = false;

    QTextEdit *m_text = nullptr;
    QWidget *m_imageRow = nullptr;
    QLineEdit *m_folder = nullptr;
    QToolButton *m_pin = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
};

class NoteViewer : public VexoModal {
    Q_OBJECT
public:
    NoteViewer(Note note, QWidget *parent);

    const Note &note() const { return m_note; }
    QPushButton *editButton() const { return m_edit; }
    // Checklist rows by line number (tests).
    QWidget *checklistRow(int line) const;
    QList<QWidget *> thumbnails() const;
    bool editRequested() const { return m_editRequested; }

    QCoro::Task<> toggle(int line);

private:
    void rebuild();

    Note m_note;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_bodyHost = nullptr;
    QPushButton *m_edit = nullptr;
    bool m_editRequested = false;
    bool m_busy = false;
};

// A picture shown large on black, zoomable between half and five times, with a close button.
void showImageLarge(QWidget *parent, const QString &path);

} // namespace vexo
