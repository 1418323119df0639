#include "ui/dashboard/dash_links.h"

#include "core/app_db.h"
#include "services/error_log.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vexo::dashlinks {

namespace {

QCoro::Task<> logged(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        ErrorLog::instance().write(QStringLiteral("uncaught"), QString::fromUtf8(e.what()), ErrorLog::currentStack());
    }
}

QCoro::Task<> saveTodoTask(Todo t) { co_await AppDb::instance().saveTodo(t); }
QCoro::Task<> deleteTodoTask(qint64 id) { co_await AppDb::instance().deleteTodo(id); }
QCoro::Task<> saveNoteTask(Note n) { co_await AppDb::instance().saveNote(n); }
QCoro::Task<> deleteNoteTask(qint64 id) { co_await AppDb::instance().deleteNote(id); }
QCoro::Task<> saveReminderTask(Reminder r) { co_await AppDb::instance().saveReminder(r); }
QCoro::Task<> deleteReminderTask(qint64 id) { co_await AppDb::instance().deleteReminder(id); }

// A small modal form: fields above, Delete (editing only), Cancel and Save below.
struct Form {
    QDialog dlg;
    QFormLayout *form;
    QDialogButtonBox *buttons;
    bool deleted = false;

    Form(QWidget *anchor, const QString &title, bool editing) : dlg(anchor ? anchor->window() : nullptr)
    {
        dlg.setWindowTitle(title);
        dlg.setMinimumWidth(420);
        auto *col = new QVBoxLayout(&dlg);
        auto *head = vLabel(title, TextRole::titleLarge);
        col->addWidget(head);
        form = new QFormLayout;
        col->addLayout(form);
        buttons = new QDialogButtonBox(&dlg);
        if (editing) {
            auto *del = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
            setButtonKind(del, ButtonKind::text);
            QObject::connect(del, &QPushButton::clicked, &dlg, [this] {
                deleted = true;
                dlg.accept();
            });
        }
        auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        setButtonKind(cancel, ButtonKind::text);
        auto *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
        save->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        QObject::connect(save, &QPushButton::clicked, &dlg, &QDialog::accept);
        col->addWidget(buttons);
    }
};

void defaultTodoEditor(QWidget *anchor, std::optional<Todo> existing)
{
    Form f(anchor, existing ? QStringLiteral("Edit to-do") : QStringLiteral("New to-do"), existing.has_value());
    Todo t = existing.value_or(Todo());
    auto *title = new QLineEdit(t.title);
    title->setPlaceholderText(QStringLiteral("What needs doing?"));
    auto *hasDue = new QCheckBox(QStringLiteral("Due"));
    hasDue->setChecked(t.dueAt.has_value());
    auto *due = new QDateTimeEdit(t.dueAt.value_or(Clock::current().addSecs(3600)));
    due->setCalendarPopup(true);
    due->setDisplayFormat(QStringLiteral("ddd d MMM yyyy  HH:mm"));
    due->setEnabled(hasDue->isChecked());
    QObject::connect(hasDue, &QCheckBox::toggled, due, &QWidget::setEnabled);
    auto *prio = new QComboBox;
    prio->addItems({QStringLiteral("None"), QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    prio->setCurrentIndex(int(t.priority));
    f.form->addRow(QStringLiteral("Title"), title);
    f.form->addRow(hasDue, due);
    f.form->addRow(QStringLiteral("Priority"), prio);
    if (f.dlg.exec() != QDialog::Accepted)
        return;
    if (f.deleted) {
        if (t.id)
            logged(deleteTodoTask(*t.id));
        return;
    }
    if (title->text().trimmed().isEmpty())
        return;
    t.title = title->text().trimmed();
    t.dueAt = hasDue->isChecked() ? std::optional<QDateTime>(due->dateTime()) : std::nullopt;
    t.priority = TodoPriority(prio->currentIndex());
    logged(saveTodoTask(t));
}

void defaultNoteEditor(QWidget *anchor, std::optional<Note> existing)
{
    Form f(anchor, existing ? QStringLiteral("Edit note") : QStringLiteral("New note"), existing.has_value());
    Note n = existing.value_or(Note());
    auto *text = new QPlainTextEdit(n.text);
    text->setPlaceholderText(QStringLiteral("First line is the title…"));
    text->setMinimumHeight(180);
    auto *folder = new QLineEdit(n.folder);
    auto *pinned = new QCheckBox(QStringLiteral("Pinned"));
    pinned->setChecked(n.pinned);
    f.form->addRow(text);
    f.form->addRow(QStringLiteral("Folder"), folder);
    f.form->addRow(pinned);
    if (f.dlg.exec() != QDialog::Accepted)
        return;
    if (f.deleted) {
        if (n.id)
            logged(deleteNoteTask(*n.id));
        return;
    }
    if (text->toPlainText().trimmed().isEmpty())
        return;
    n.text = text->toPlainText();
    n.folder = folder->text().trimmed();
    n.pinned = pinned->isChecked();
    logged(saveNoteTask(n));
}

void defaultNoteViewer(QWidget *anchor, Note note)
{
    QDialog dlg(anchor ? anchor->window() : nullptr);
    dlg.setWindowTitle(note.title());
    dlg.resize(520, 420);
    auto *col = new QVBoxLayout(&dlg);
    col->addWidget(vLabel(note.title(), TextRole::titleLarge));
    auto *body = new QTextBrowser;
    body->setPlainText(note.body());
    col->addWidget(body, 1);
    auto *buttons = new QDialogButtonBox;
    auto *edit = buttons->addButton(QStringLiteral("Edit"), QDialogButtonBox::ActionRole);
    setButtonKind(edit, ButtonKind::outlined);
    auto *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    setButtonKind(close, ButtonKind::text);
    bool wantEdit = false;
    QObject::connect(edit, &QPushButton::clicked, &dlg, [&] {
        wantEdit = true;
        dlg.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    col->addWidget(buttons);
    dlg.exec();
    if (wantEdit)
        editNote(anchor, note);
}

void defaultReminderEditor(QWidget *anchor, std::optional<Reminder> existing)
{
    Form f(anchor, existing ? QStringLiteral("Edit reminder") : QStringLiteral("New reminder"), existing.has_value());
    Reminder r = existing.value_or(Reminder());
    if (!existing)
        r.remindAt = Clock::current().addSecs(3600);
    auto *title = new QLineEdit(r.title);
    title->setPlaceholderText(QStringLiteral("Remind me to…"));
    auto *at = new QDateTimeEdit(r.remindAt);
    at->setCalendarPopup(true);
    at->setDisplayFormat(QStringLiteral("ddd d MMM yyyy  HH:mm"));
    f.form->addRow(QStringLiteral("Title"), title);
    f.form->addRow(QStringLiteral("When"), at);
    if (f.dlg.exec() != QDialog::Accepted)
        return;
    if (f.deleted) {
        if (r.id)
            logged(deleteReminderTask(*r.id));
        return;
    }
    if (title->text().trimmed().isEmpty())
        return;
    r.title = title->text().trimmed();
    r.remindAt = at->dateTime();
    r.notifiedAt.reset();
    logged(saveReminderTask(r));
}

} // namespace

Requests &lastRequests()
{
    static Requests r;
    return r;
}

Hooks &hooks()
{
    static Hooks h{
        [](PortalSection s) { lastRequests().section = s; },
        [](QString text) {
            lastRequests().prefill = text;
            lastRequests().section = PortalSection::assistant;
        },
        [](qint64 id) {
            lastRequests().project = id;
            lastRequests().section = PortalSection::projects;
        },
        &defaultTodoEditor,
        &defaultNoteEditor,
        &defaultNoteViewer,
        &defaultReminderEditor,
    };
    return h;
}

void openSection(PortalSection section) { hooks().openSection(section); }
void askAssistant(const QString &text) { hooks().askAssistant(text); }
void openProject(qint64 projectId) { hooks().openProject(projectId); }
void editTodo(QWidget *anchor, std::optional<Todo> todo) { hooks().todoEditor(anchor, std::move(todo)); }
void editNote(QWidget *anchor, std::optional<Note> note) { hooks().noteEditor(anchor, std::move(note)); }
void viewNote(QWidget *anchor, const Note &note) { hooks().noteViewer(anchor, note); }
void editReminder(QWidget *anchor, std::optional<Reminder> reminder) { hooks().reminderEditor(anchor, std::move(reminder)); }

} // namespace vexo::dashlinks
