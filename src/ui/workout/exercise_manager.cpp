/*
 * Lists the exercises of the workout screen's snapshot as keyed rows and runs the create, edit and
 * delete actions on them. The actions do not patch the rows themselves: after the editor or the
 * database call they run rebuild(), which reads the snapshot again. They are coroutines that may
 * outlast the modal, so each holds a QPointer to it and tests that after a wait before touching a
 * member. A delete reloads the screen first, because the rows come from its snapshot and not
 * straight from the database.
 */
#include "ui/workout/exercise_manager.h"

#include "core/app_db.h"
#include "core/ops/workout_ops.h"
#include "core/text_lists.h"
#include "services/error_log.h"
#include "ui/kit/elide_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/keyed_rows.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/styled_button.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/undo_delete.h"
#include "ui/workout/exercise_editor.h"
#include "ui/workout/routine_row.h"
#include "ui/workout/workout_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace vexo {

ExerciseManager::ExerciseManager(WorkoutScreen *screen) : VexoModal(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("exerciseManager"));
    setCardWidth(440 + 48);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Exercises"));
    title->setFont(vFont(17, QFont::DemiBold));
    titleRow->addWidget(title, 1);
    auto *add = kit::button(QStringLiteral("New exercise"), ButtonKind::outlined, QStringLiteral("add"));
    add->setObjectName(QStringLiteral("newExercise"));
    connect(add, &QPushButton::clicked, this, [this] { runLogged(newExercise()); });
    titleRow->addWidget(add);
    col->addLayout(titleRow);
    auto *host = new QWidget;
    // The leading dot limits the rule to plain QWidgets, so subclasses inside the list keep their
    // own background.
    host->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    auto *list = new QVBoxLayout(host);
    list->setContentsMargins(0, 0, 6, 0);
    list->setSpacing(4);
    // Takes up the height that a few rows leave free in the fixed 420 px list.
    list->addStretch(1);
    m_rows = new kit::KeyedRows(list, this);
    QScrollArea *scroll = kit::scrollArea(host);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->setFixedHeight(420);
    col->addWidget(scroll);
    addCloseRow(col);
    rebuild();
    // An Undo of a delete comes back through the section's reload.
    connect(screen, &WorkoutScreen::loadFinished, this, &ExerciseManager::rebuild);
}

// The exercise must have an id, since the buttons read *e.id without a test; rebuild() passes on
// only those that do.
QWidget *ExerciseManager::makeRow(const Exercise &e)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 3, 0, 3);
    h->setSpacing(10);
    if (QWidget *pic = makeExercisePicture(e, 34, 6, true, false))
        h->addWidget(pic);
    else {
        // Same 34 px square as asked for the picture, so the names stay aligned whether or not a
        // row has one.
        auto *icon = new VIcon(QStringLiteral("fitness_center"), 20, VColor::faint);
        icon->setFixedSize(34, 34);
        h->addWidget(icon);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new ElideLabel(e.name);
    name->setFont(vFont(13, QFont::DemiBold));
    texts->addWidget(name);
    QStringList labels;
    for (const QString &k : e.muscles)
        labels << muscleLabel(k);
    auto *muscles = new ElideLabel(labels.join(QStringLiteral(" · ")));
    muscles->setFont(vFont(11));
    onTheme(muscles, [muscles] { muscles->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::faint.name())); });
    texts->addWidget(muscles);
    h->addLayout(texts, 1);
    QToolButton *edit = vIconButton(QStringLiteral("edit"), 18, QStringLiteral("Edit"), VColor::faint);
    edit->setObjectName(QStringLiteral("edit"));
    // The id is copied, as e need not outlive this call. The this-> is needed because the local
    // button named edit hides the method.
    connect(edit, &QToolButton::clicked, this, [this, id = *e.id] { runLogged(this->edit(id)); });
    h->addWidget(edit);
    QToolButton *del = vIconButton(QStringLiteral("delete"), 18, QStringLiteral("Delete"), VColor::err);
    del->setObjectName(QStringLiteral("delete"));
    connect(del, &QToolButton::clicked, this, [this, id = *e.id] { runLogged(remove(id)); });
    h->addWidget(del);
    return row;
}

// With the screen gone the list becomes empty.
void ExerciseManager::rebuild()
{
    m_names.clear();
    QList<Exercise> shown;
    if (m_screen)
        for (const Exercise &e : m_screen->snapshot().reads.exercises)
            if (e.id)
                shown << e;
    QStringList keys;
    for (const Exercise &e : std::as_const(shown)) {
        m_names << e.name;
        // keys and shown are filled in step: the builder below gets an index into the keys and
        // uses it on shown.
        keys << exerciseRowKey(e);
    }
    // shown goes in by value, which for a QList is a cheap shared copy, so the builder does not
    // depend on this function's locals.
    m_rows->setKeys(keys, [this, shown](int i) { return makeRow(shown.at(i)); });
}

QStringList ExerciseManager::names() const { return m_names; }

QCoro::Task<> ExerciseManager::newExercise()
{
    QPointer<ExerciseManager> self(this);
    if (!m_screen)
        co_return;
    // The editor's result is not used: the rebuild reads the snapshot whether something was saved
    // or not.
    co_await showExerciseEditor(m_screen, std::nullopt);
    if (self)
        rebuild();
}

QCoro::Task<> ExerciseManager::edit(qint64 id)
{
    QPointer<ExerciseManager> self(this);
    if (!m_screen)
        co_return;
    // Looked up at the click, so the editor starts from the current values and not from those the
    // row was built with. An id that is no longer there ends the call quietly.
    const std::optional<Exercise> e = m_screen->exercise(id);
    if (!e)
        co_return;
    co_await showExerciseEditor(m_screen, e);
    if (self)
        rebuild();
}

QCoro::Task<> ExerciseManager::remove(qint64 id)
{
    QPointer<ExerciseManager> self(this);
    // A guarded pointer of the coroutine's own: once the modal is deleted m_screen is gone too,
    // yet the screen still has to be reloaded or told of a failure.
    QPointer<WorkoutScreen> screen = m_screen;
    // Read before the delete, while the exercise can still be found; its name goes into the Undo.
    const std::optional<Exercise> gone = screen ? screen->exercise(id) : std::nullopt;
    RemovedRows removed;
    try {
        removed = co_await ops::deleteExercise(AppDb::instance(), id);
    } catch (const std::exception &e) {
        if (screen)
            screen->tellFailure(QStringLiteral("Couldn't delete the exercise"), e);
        co_return;
    }
    // Its routine days went with it: Undo brings both back.
    if (self)
        showUndoDelete(self, gone ? gone->name : QStringLiteral("the exercise"), std::move(removed));
    // Runs even if the modal was closed meanwhile, so that the screen drops the exercise as well.
    // The rebuild has to wait for it, or it would list the deleted exercise again.
    if (screen)
        co_await screen->reloadAndWait();
    if (self)
        rebuild();
}

QCoro::Task<> showExerciseManager(WorkoutScreen *screen) { co_await runModal(new ExerciseManager(screen)); }

} // namespace vexo
