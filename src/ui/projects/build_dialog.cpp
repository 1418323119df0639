/*
 * Edits one build of a project or creates a new one, with its changelog, its release switch and,
 * for an existing build, the tasks tied to it. While the dialog is open the line edits hold the
 * current changelog; m_entries is only the list the rows are built from, so it is refreshed from
 * the fields before a row is added or removed. The task list is rebuilt after the entries, because
 * it marks titles already listed. Saving turns the fields into a form, gets a checked plan for it,
 * commits that, and may then ask what to do with open tasks.
 */
#include "ui/projects/build_dialog.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "core/ops/project_ops.h"
#include "services/error_log.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/projects/glyph_view.h"
#include "ui/projects/page_glyphs.h"
#include "ui/projects/page_text.h"
#include "ui/projects/project_page_data.h"
#include "ui/projects/project_paint.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

namespace {
QLabel *caption(const QString &text)
{
    auto *l = pageText(text, 10, QFont::ExtraBold, [] { return Vexo::muted; });
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    l->setFont(f);
    return l;
}

QLineEdit *field(const QString &label, const QString &hint)
{
    auto *e = new QLineEdit;
    e->setPlaceholderText(hint);
    e->setToolTip(label);
    e->setAccessibleName(label);
    return e;
}

} // namespace

// The base class is initialised before m_build, so the title can still read `build`. After that
// the value has been moved and only m_build may be used.
BuildDialog::BuildDialog(std::optional<AppBuild> build, const Project &project, QList<Todo> openTodos,
                         QList<Todo> doneTodos, QWidget *parent)
    : EditorFrame(parent, build ? QStringLiteral("Edit build ") + build->label() : QStringLiteral("New build"),
                  460 + 44),
      m_build(std::move(build)), m_project(project), m_open(std::move(openTodos)), m_done(std::move(doneTodos))
{
    setObjectName(QStringLiteral("buildDialog"));
    QVBoxLayout *col = content();
    col->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_version = field(QStringLiteral("Version"), QStringLiteral("1.4.0"));
    m_version->setObjectName(QStringLiteral("buildVersion"));
    m_number = field(QStringLiteral("Build #"), QString());
    m_number->setObjectName(QStringLiteral("buildNumber"));
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *numberBox = labelled(QStringLiteral("Build #"), m_number);
    numberBox->setFixedWidth(90);
    row->addWidget(labelled(QStringLiteral("Version"), m_version), 1);
    row->addWidget(numberBox);
    col->addLayout(row);
    col->addSpacing(10);
    m_platform = field(QStringLiteral("Platform"), QStringLiteral("Android \u00B7 iOS \u00B7 Steam"));
    m_platform->setObjectName(QStringLiteral("buildPlatform"));
    col->addWidget(labelled(QStringLiteral("Platform"), m_platform));
    col->addSpacing(12);
    col->addWidget(caption(QStringLiteral("CHANGELOG")));
    col->addSpacing(6);

    m_entryBox = new QWidget;
    m_entryBox->setAttribute(Qt::WA_TranslucentBackground);
    m_entryRows = new QVBoxLayout(m_entryBox);
    m_entryRows->setContentsMargins(0, 0, 0, 0);
    m_entryRows->setSpacing(6);
    QScrollArea *scroll = kit::scrollArea(m_entryBox);
    scroll->setObjectName(QStringLiteral("buildEntries"));
    scroll->setMaximumHeight(220);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    col->addWidget(scroll);
    m_nothing = pageText(QStringLiteral("Nothing listed yet."), 12, QFont::Normal, [] { return Vexo::faint; });
    m_nothing->setContentsMargins(0, 6, 0, 6);
    col->addWidget(m_nothing);
    auto *addEntry = new QPushButton(glyphIconOf(pageglyph::add, Vexo::purpleHi), QStringLiteral("Add entry"));
    addEntry->setObjectName(QStringLiteral("buildAddEntry"));
    setButtonKind(addEntry, ButtonKind::text);
    // Keeps Enter in a line edit from pressing this button as the dialog's default.
    addEntry->setAutoDefault(false);
    col->addWidget(addEntry, 0, Qt::AlignLeft);

    // A new build gets no task section; rebuildTasks() tests m_taskRows and returns at once in
    // that case.
    if (editing()) {
        col->addSpacing(4);
        m_tasksBox = new QWidget;
        auto *tcol = new QVBoxLayout(m_tasksBox);
        tcol->setContentsMargins(0, 0, 0, 0);
        tcol->setSpacing(4);
        m_tasksCaption = caption(QString());
        tcol->addWidget(m_tasksCaption);
        auto *rows = new QWidget;
        rows->setAttribute(Qt::WA_TranslucentBackground);
        m_taskRows = new QVBoxLayout(rows);
        m_taskRows->setContentsMargins(0, 0, 0, 0);
        m_taskRows->setSpacing(2);
        QScrollArea *tscroll = kit::scrollArea(rows);
        tscroll->setMaximumHeight(150);
        tscroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        tcol->addWidget(tscroll);
        col->addWidget(m_tasksBox);
    }

    col->addSpacing(10);
    // The switch's words say the state it is in; refreshReleased sets them.
    m_released = switchRow(col, QString(), false);
    m_released->setObjectName(QStringLiteral("buildReleased"));
    // switchRow() hands back only the switch, so the label beside it is looked up in the widget
    // that holds both.
    m_releasedLabel = m_released->parentWidget()->findChild<QLabel *>();
    m_releasedLabel->setObjectName(QStringLiteral("releasedLabel"));
    m_releasedLabel->setFont(vFont(13, QFont::DemiBold));

    if (editing())
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(editing() ? QStringLiteral("Save") : QStringLiteral("Add build")), &QPushButton::clicked,
            this, [this] { runLogged(save()); });
    fitContent();

    // Starting values.
    if (editing()) {
        m_version->setText(m_build->version);
        // A build number below 1 leaves the field blank, so the hint of a missing number is not a
        // typed "0" that would be saved again.
        if (m_build->buildNumber >= 1)
            m_number->setText(QString::number(m_build->buildNumber));
        m_platform->setText(m_build->platform);
        m_entries = m_build->entries();
        m_released->setChecked(m_build->released);
    } else {
        m_platform->setText(project.platform);
        // Waits for the event loop, so that the focus is set after the dialog has had a chance to
        // appear; the field may be gone by then.
        QTimer::singleShot(0, m_version, [f = QPointer<QLineEdit>(m_version)] {
            if (f)
                f->setFocus();
        });
    }
    // Entries come first, because rebuildTasks() reads the entry fields made here.
    rebuildEntries();
    rebuildTasks();
    // The toggled signal is connected below, after the starting values, so setChecked() has not
    // set the label yet.
    refreshReleased();

    connect(addEntry, &QPushButton::clicked, this, [this] { this->addEntry(); });
    connect(m_released, &QCheckBox::toggled, this, [this] { refreshReleased(); });
}

// Reads the fields, since m_entries is out of date as soon as someone types. Texts come untrimmed,
// and empty rows are included.
QStringList BuildDialog::entries() const
{
    QStringList out;
    for (QLineEdit *e : m_entryFields)
        out << e->text();
    return out;
}

void BuildDialog::setEntries(const QStringList &entries)
{
    m_entries = entries;
    rebuildEntries();
    rebuildTasks();
}

// Inserts an empty row below index `after`, or at the end when it is negative. With three entries,
// 0 gives position 1 and the old second entry becomes the third. Any other value must be the index
// of an existing row.
void BuildDialog::addEntry(int after)
{
    m_entries = entries();
    const int at = after < 0 ? int(m_entries.size()) : after + 1;
    m_entries.insert(at, QString());
    rebuildEntries(at);
    rebuildTasks();
}

void BuildDialog::removeEntry(int index)
{
    // Typed text is collected first, or rebuilding the rows would throw it away.
    m_entries = entries();
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    rebuildEntries();
    rebuildTasks();
}

// Makes all rows anew from m_entries. A `focus` of 0 or more names the row to focus; a negative
// one moves the focus only if the last row is empty.
void BuildDialog::rebuildEntries(int focus)
{
    // Rows go later: the field or button that asked for this may still be in its signal.
    while (QLayoutItem *item = m_entryRows->takeAt(0)) {
        // Hidden at once, as the widget lives until the event loop deletes it. Deleting the layout
        // item does not delete its widget, so both need their own call.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    // These pointers belong to the rows just removed; entries() must not read them any more.
    m_entryFields.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(
            pageText(QString::number(i + 1) + QLatin1Char('.'), 12, QFont::Normal, [] { return Vexo::faint; }));
        auto *e = new QLineEdit(m_entries[i]);
        e->setObjectName(QStringLiteral("buildEntry"));
        e->setPlaceholderText(QStringLiteral("What changed"));
        e->setFont(vFont(13));
        h->addWidget(e, 1);
        auto *x = new GlyphButton(pageglyph::close, 16, Vexo::muted, QStringLiteral("Remove"));
        h->addWidget(x);
        m_entryRows->addWidget(row);
        m_entryFields << e;
        // The captured index stays right because adding or removing an entry rebuilds every row
        // with new numbers.
        connect(e, &QLineEdit::returnPressed, this, [this, i] { addEntry(i); });
        // Typing can make a task's title match an entry or stop matching, which changes its
        // button.
        connect(e, &QLineEdit::textChanged, this, [this] { rebuildTasks(); });
        connect(x, &QAbstractButton::clicked, this, [this, i] { removeEntry(i); });
    }
    m_nothing->setVisible(m_entries.isEmpty());
    // The box sits in the scroll area's viewport, so its grandparent is the scroll area itself;
    // hiding that leaves no empty frame above the "Nothing listed yet." text.
    m_entryBox->parentWidget()->parentWidget()->setVisible(!m_entries.isEmpty());
    // The last entry, when empty, takes the focus (a new one is ready to type).
    int f = focus;
    if (f < 0 && !m_entryFields.isEmpty() && m_entryFields.last()->text().isEmpty())
        f = int(m_entryFields.size()) - 1;
    if (f >= 0 && f < m_entryFields.size())
        QTimer::singleShot(0, m_entryFields[f], [e = QPointer<QLineEdit>(m_entryFields[f])] {
            if (e)
                e->setFocus();
        });
}

// A build that has no id yet cannot have tasks. Open tasks come before finished ones.
QList<Todo> BuildDialog::tasks() const
{
    if (!m_build || !m_build->id)
        return {};
    return tasksOf(m_open, *m_build->id) + tasksOf(m_done, *m_build->id);
}

// Makes the task rows anew from the lists given at construction, and reads the entry fields to see
// which titles are already in the changelog.
void BuildDialog::rebuildTasks()
{
    if (!m_taskRows)
        return;
    while (QLayoutItem *item = m_taskRows->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    m_taskButtons.clear();
    const QList<Todo> list = tasks();
    m_tasksBox->setVisible(!list.isEmpty());
    m_tasksCaption->setText(QStringLiteral("TASKS ON THIS BUILD  \u00B7  ") + groupedCount(list.size()));
    // Titles and entries are compared trimmed but with case: " Fix login " counts as "Fix login",
    // while "fix login" does not.
    QStringList have;
    for (const QString &e : entries())
        have << e.trimmed();
    for (const Todo &t : list) {
        const bool done = t.completedAt.has_value();
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(
            new GlyphView(done ? pageglyph::checkFilled : pageglyph::circle, 14, done ? Vexo::ok : Vexo::faint));
        h->addSpacing(7);
        auto *title = pageText(t.title, 12, QFont::Normal, [done] { return done ? Vexo::muted : Vexo::text; });
        title->setMinimumWidth(20);
        // Ignoring the label's own width lets a long title shrink with the row instead of widening
        // the dialog; the tooltip holds the full title.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setToolTip(t.title);
        h->addWidget(title, 1);
        const bool listed = have.contains(t.title.trimmed());
        auto *b = new QPushButton;
        b->setObjectName(QStringLiteral("buildTaskToChangelog"));
        b->setFlat(true);
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(26, 22);
        b->setIcon(glyphIconOf(listed ? pageglyph::done : pageglyph::addToList, listed ? Vexo::ok : Vexo::purpleHi));
        b->setToolTip(listed ? QStringLiteral("Already in the changelog") : QStringLiteral("Add to the changelog"));
        b->setEnabled(!listed);
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
        // The title is captured as a copy, because the click rebuilds the list this row came from.
        connect(b, &QPushButton::clicked, this, [this, title = t.title] {
            m_entries = entries();
            m_entries << title;
            // Negative, so the focus stays where it is unless the added title is empty.
            rebuildEntries(-2);
            rebuildTasks();
        });
        h->addWidget(b);
        m_taskRows->addWidget(row);
        m_taskButtons << b;
    }
}

void BuildDialog::refreshReleased()
{
    const bool on = m_released->isChecked();
    m_releasedLabel->setText(on ? QStringLiteral("Released") : QStringLiteral("In progress"));
    m_releasedLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(on ? Vexo::ok : Vexo::warn)));
}

// Each way out before the commit leaves the dialog open with its contents. After the commit, the
// build stays saved whatever is answered about its tasks.
QCoro::Task<> BuildDialog::save()
{
    // A click during a running commit is ignored, and a build cannot be saved for a project
    // without an id.
    if (isBusy() || !m_project.id)
        co_return;
    BuildForm form{m_version->text(), m_number->text(), m_platform->text(), entries(), m_released->isChecked()};
    QString error;
    std::optional<BuildSave> plan = prepareBuildSave(m_build, *m_project.id, form, m_open, m_done, &error);
    if (!plan) {
        showError(error); // nothing is written; what was typed stays
        co_return;
    }
    // The dialog may be destroyed during either wait below, so this pointer is tested after each
    // before a member is used.
    QPointer<BuildDialog> self(this);
    // Committed with kKeepOpen, because the question about open tasks still needs this dialog as
    // its parent; accept() at the end closes it.
    auto saving =
        commit([b = plan->build, loaded = m_build] { return dropResult(ops::saveBuild(AppDb::instance(), b, loaded)); },
               QStringLiteral("Could not save the build"), {}, kKeepOpen);
    if (!co_await std::move(saving) || !self)
        co_return;
    // Asked only when this save is what releases the build and it still has open tasks, so saving
    // an already released build again does not ask.
    if (plan->newlyReleased && !plan->openTasks.isEmpty()) {
        auto ask = askMarkTasksDone(this, plan->openTasks);
        const bool markAll = co_await std::move(ask);
        if (!self)
            co_return;
        if (markAll) {
            // This commit goes without kKeepOpen and no accept() follows it, so closing the dialog
            // is left to commit(). The message says the build itself is saved, as that commit is
            // already done.
            auto marking = commit([tasks = plan->openTasks] { return markTasksDone(tasks); },
                                  QStringLiteral("The build is saved, but its tasks could not be marked done"));
            co_await std::move(marking);
            co_return;
        }
    }
    // Reached when there was nothing to ask, or when the tasks were kept open.
    accept();
}

QCoro::Task<> BuildDialog::remove()
{
    // A build without an id was never stored, so there is nothing to delete.
    if (!m_build || !m_build->id)
        co_return;
    auto removing = commitDelete([id = *m_build->id] { return ops::deleteBuild(AppDb::instance(), id); },
                                 QStringLiteral("Could not delete the build"), m_build->label());
    co_await std::move(removing);
}

QCoro::Task<> showBuildDialog(QWidget *parent, std::optional<AppBuild> build, Project project, QList<Todo> openTodos,
                              QList<Todo> doneTodos)
{
    co_await runModal(new BuildDialog(std::move(build), project, std::move(openTodos), std::move(doneTodos), parent));
}

// Gives true only for "Mark all done". "Keep open" rejects the dialog, and any other result counts
// as a no too.
QCoro::Task<bool> askMarkTasksDone(QWidget *parent, QList<Todo> tasks)
{
    auto *dlg = new VexoModal(parent);
    dlg->setObjectName(QStringLiteral("releasePrompt"));
    dlg->setCardWidth(420);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(22, 20, 22, 14);
    col->setSpacing(12);
    auto *title = new QLabel(openTasksPrompt(int(tasks.size())));
    title->setObjectName(QStringLiteral("releasePromptTitle"));
    title->setFont(vFont(16, QFont::Bold, true));
    col->addWidget(title);
    QStringList lines;
    for (const Todo &t : tasks)
        lines << QStringLiteral("\u2022 ") + t.title;
    auto *body = pageText(lines.join(QLatin1Char('\n')), 12.5, QFont::Normal, [] { return Vexo::muted; });
    body->setWordWrap(true);
    col->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *keep = new QPushButton(QStringLiteral("Keep open"));
    keep->setObjectName(QStringLiteral("releaseKeepOpen"));
    setButtonKind(keep, ButtonKind::text);
    auto *all = new QPushButton(QStringLiteral("Mark all done"));
    all->setObjectName(QStringLiteral("releaseMarkAll"));
    setButtonKind(all, ButtonKind::filled);
    for (QPushButton *b : {keep, all}) {
        // Neither button becomes the dialog's default, so Enter alone does not choose an answer.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    QObject::connect(keep, &QPushButton::clicked, dlg, &QDialog::reject);
    QObject::connect(all, &QPushButton::clicked, dlg, &QDialog::accept);
    // Only the returned result is used from here on; the dialog is not touched after it has
    // closed.
    const int result = co_await runModal(dlg);
    co_return result == QDialog::Accepted;
}

} // namespace vexo
