// Writing notes: the editor of a note's text, folder, pin and pictures.
#pragma once

#include "core/records/notes.h"
#include "ui/editors/editor_frame.h"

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
class NoteDialog : public EditorFrame {
    Q_OBJECT
public:
    NoteDialog(std::optional<Note> note, std::optional<qint64> projectId, QWidget *parent);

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
    // Something Save would store that is not stored: the text, the pictures, the pin or the folder.
    // Closing it otherwise asks "Save changes?" first, as every editor does.
    bool hasUnsavedChanges() const override;
    QString unsavedText() const override;
    QString unsavedName() const override;

private:
    void togglePin();
    void refreshPin();
    void refreshImages();
    void growText();

    std::optional<Note> m_note;
    std::optional<qint64> m_projectId;
    bool m_pinned;
    QStringList m_images;

    QTextEdit *m_text = nullptr;
    QWidget *m_imageRow = nullptr;
    QLineEdit *m_folder = nullptr;
    QToolButton *m_pin = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace vexo
