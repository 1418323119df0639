/*
 * Forwards each dashboard request to a callable in one shared table, read anew on each call, so a
 * replaced entry takes effect from the next request. The default editor entries resolve the anchor
 * to its window first and start the dialog through runLogged, so callers get nothing back from the
 * forwarding functions.
 */
#include "ui/dashboard/dash_links.h"

#include "core/navigation.h"
#include "services/error_log.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/note_viewer.h"
#include "ui/editors/todo_dialog.h"
#include "ui/reminders/reminder_dialog.h"

#include <QWidget>

namespace vexo::dashlinks {

namespace {

// The editors cover the window, not the block that asked: a reload rebuilds the block's rows,
// and a dialog parented to one of them would go with it.
QWidget *host(QWidget *anchor) { return anchor ? anchor->window() : nullptr; }

} // namespace

// The table lives in a function-local static, built on the first call and handed out by mutable
// reference; an assigned hook therefore stays until it is assigned again.
Hooks &hooks()
{
    // Members are filled by position, so this order must follow the declaration of Hooks.
    static Hooks h{
        [](PortalSection s) { requestSection(s); },
        [](QString text) { requestAssistant(text); },
        [](qint64 id) { requestProject(id); },
        [](QWidget *anchor, std::optional<Todo> t) { runLogged(showTodoDialog(host(anchor), std::move(t))); },
        [](QWidget *anchor, std::optional<Note> n) { runLogged(showNoteDialog(host(anchor), std::move(n))); },
        [](QWidget *anchor, Note n) { runLogged(showNoteViewer(host(anchor), std::move(n))); },
        [](QWidget *anchor, std::optional<Reminder> r) { runLogged(showReminderDialog(host(anchor), std::move(r))); },
    };
    return h;
}

void openSection(PortalSection section) { hooks().openSection(section); }
void askAssistant(const QString &text) { hooks().askAssistant(text); }
void openProject(qint64 projectId) { hooks().openProject(projectId); }
void editTodo(QWidget *anchor, std::optional<Todo> todo) { hooks().todoEditor(anchor, std::move(todo)); }
void editNote(QWidget *anchor, std::optional<Note> note) { hooks().noteEditor(anchor, std::move(note)); }
void viewNote(QWidget *anchor, const Note &note) { hooks().noteViewer(anchor, note); }
void editReminder(QWidget *anchor, std::optional<Reminder> reminder)
{
    hooks().reminderEditor(anchor, std::move(reminder));
}

} // namespace vexo::dashlinks
