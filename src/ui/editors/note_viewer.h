// Reading a note: the viewer renders the line markup and ticks checklist items in place.
#pragma once

#include "core/records/notes.h"
#include "ui/kit/vexo_modal.h"

class QPushButton;
class QVBoxLayout;

namespace vexo {

// Shows `note`; ticks are saved at once. "Edit" closes the viewer and opens the editor.
QCoro::Task<> showNoteViewer(QWidget *parent, Note note);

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

} // namespace vexo
