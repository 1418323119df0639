// What the dashboard asks of the rest of the app: open a section, hand a question to the
// assistant, open a project, and the shared record editors. Each goes through a replaceable
// hook; the defaults raise the shell's navigation requests and open the shared editors over
// the anchor's window.
#pragma once

#include "core/records/notes.h"
#include "core/records/reminders.h"
#include "core/records/sections.h"
#include "core/records/todos.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vexo::dashlinks {

struct Hooks {
    std::function<void(PortalSection)> openSection;
    std::function<void(QString)> askAssistant; // prefill first, then the section
    std::function<void(qint64)> openProject;   // project first, then the section
    std::function<void(QWidget *, std::optional<Todo>)> todoEditor;
    std::function<void(QWidget *, std::optional<Note>)> noteEditor;
    std::function<void(QWidget *, Note)> noteViewer;
    std::function<void(QWidget *, std::optional<Reminder>)> reminderEditor;
};

Hooks &hooks();

void openSection(PortalSection section);
void askAssistant(const QString &text);
void openProject(qint64 projectId);
void editTodo(QWidget *anchor, std::optional<Todo> todo = std::nullopt);
void editNote(QWidget *anchor, std::optional<Note> note = std::nullopt);
void viewNote(QWidget *anchor, const Note &note);
void editReminder(QWidget *anchor, std::optional<Reminder> reminder = std::nullopt);

} // namespace vexo::dashlinks
