/*
 * Fills a form from an existing exercise, or from a default one when creating, and keeps the edits
 * in members until Save. The chips, segmented controls and picture picker write to those members
 * as they are used, while the name is read from its field on saving. save() builds an Exercise
 * from them and commits it through storeAndReload, and the stored copy becomes the result that
 * showExerciseEditor returns.
 */
#include "ui/workout/exercise_editor.h"

#include "core/app_db.h"
#include "core/ops/workout_ops.h"
#include "core/text_lists.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/styled_button.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/workout/heading_label.h"
#include "ui/workout/routine_row.h"
#include "ui/workout/segment_choice.h"
#include "ui/workout/text_label.h"
#include "ui/workout/workout_data.h"
#include "ui/workout/workout_platform.h"
#include "ui/workout/workout_rules.h"
#include "ui/workout/workout_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace vexo {

using namespace workout_kit;

namespace {

// Stores the exercise and lets the section's list take it in before the editor closes.
QCoro::Task<> storeAndReload(std::shared_ptr<Exercise> e, std::optional<Exercise> loaded,
                             QPointer<WorkoutScreen> screen)
{
    // Writing the id back into the shared object gives a newly added exercise its id before anyone
    // reads the result.
    e->id = co_await ops::saveExercise(AppDb::instance(), *e, std::move(loaded));
    // The screen can be gone once the write is done; the exercise is stored either way and only
    // the reload is skipped.
    if (screen)
        co_await screen->reloadAndWait();
}

} // namespace

ExerciseEditor::ExerciseEditor(WorkoutScreen *screen, std::optional<Exercise> exercise)
    : EditorFrame(screen, exercise ? QStringLiteral("Edit exercise") : QStringLiteral("New exercise"), 420 + 44),
      m_screen(screen), m_exercise(std::move(exercise))
{
    setObjectName(QStringLiteral("exerciseEditor"));
    // A new exercise starts from the default record, so creating and editing share the code below.
    const Exercise base = m_exercise.value_or(Exercise());
    m_muscles = base.muscles;
    m_imagePath = base.imagePath;
    m_measureValue = base.measure;
    m_bodyweight = base.bodyweight;
    QVBoxLayout *col = content();
    m_name = new QLineEdit(base.name);
    m_name->setObjectName(QStringLiteral("exerciseName"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    col->addWidget(m_name);
    if (!m_exercise)
        m_name->setFocus();

    col->addWidget(heading(QStringLiteral("MUSCLES TRAINED")));
    auto *chipBox = new QWidget;
    auto *flow = new FlowLayout(6, 6, false, chipBox);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[key, label] : muscleLabels()) {
        auto *chip = new VFilterChip(QColor(), label, m_muscles.contains(key));
        chip->useToggleLook(11);
        // chip() finds the chip by this name, so the prefix must be the same in both places.
        chip->setObjectName(QStringLiteral("muscle_") + key);
        // `k` is a copy, because `key` refers to an element of the list being looped over and the
        // click comes later.
        connect(chip, &QAbstractButton::clicked, this, [this, k = key] { toggleMuscle(k); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    col->addWidget(chipBox);

    auto choiceRow = [col](const QString &label, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *l = text(label, 12, VColor::muted);
        l->setFixedWidth(90);
        row->addWidget(l);
        row->addWidget(control);
        row->addStretch(1);
        col->addLayout(row);
    };
    // The callback finds the control through m_measure, which is set only once segments() has
    // returned, so it must not run before that. Index 1, Seconds, is stored as "time" and index 0
    // as "reps".
    m_measure = segments({QStringLiteral("Reps"), QStringLiteral("Seconds")}, base.timed() ? 1 : 0, [this](int i) {
        m_measureValue = i == 1 ? QStringLiteral("time") : QStringLiteral("reps");
        m_measure->setIndex(i);
    });
    choiceRow(QStringLiteral("Measured in"), m_measure);
    // Works like the control above: index 1, "Added +", sets m_bodyweight and index 0 clears it.
    m_weight =
        segments({QStringLiteral("Main load"), QStringLiteral("Added +")}, base.bodyweight ? 1 : 0, [this](int i) {
            m_bodyweight = i == 1;
            m_weight->setIndex(i);
        });
    choiceRow(QStringLiteral("Weight"), m_weight);

    m_pictureRow = new QHBoxLayout;
    m_pictureRow->setSpacing(10);
    m_pick = kit::button(QString(), ButtonKind::outlined, QStringLiteral("image"));
    m_pick->setObjectName(QStringLiteral("pickPicture"));
    connect(m_pick, &QPushButton::clicked, this, [this] { pickPicture(); });
    auto *howTo = kit::button(QStringLiteral("How-to"), ButtonKind::text, QStringLiteral("play_circle_outline"));
    howTo->setObjectName(QStringLiteral("howTo"));
    // The name is read at the click, so the search follows what is typed, saved or not.
    connect(howTo, &QPushButton::clicked, this, [this] { platform().openUrl(videoSearchUrl(m_name->text())); });
    m_pictureRow->addWidget(m_pick);
    m_pictureRow->addWidget(howTo);
    m_pictureRow->addStretch(1);
    col->addLayout(m_pictureRow);
    // Has to come after m_pictureRow and m_pick are set up, since refreshPicture uses both.
    refreshPicture();

    addCancelAction();
    QPushButton *saveButton = addPrimaryAction(m_exercise ? QStringLiteral("Save") : QStringLiteral("Add"));
    saveButton->setObjectName(QStringLiteral("saveExercise"));
    connect(saveButton, &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();
}

VFilterChip *ExerciseEditor::chip(const QString &key) const
{
    // Null for a key that has no chip, which toggleMuscle allows for.
    return card()->findChild<VFilterChip *>(QStringLiteral("muscle_") + key);
}

void ExerciseEditor::toggleMuscle(const QString &key)
{
    // removeOne tells whether the key was there, so one call both tests and removes. A newly
    // chosen muscle goes to the end: with {a, b}, toggling a twice gives {b} and then {b, a}.
    if (!m_muscles.removeOne(key))
        m_muscles << key;
    if (VFilterChip *c = chip(key))
        c->setSelected(m_muscles.contains(key));
}

void ExerciseEditor::refreshPicture()
{
    // The old preview goes first and its pointer is cleared, so an empty path leaves neither a
    // stale picture nor a dangling pointer.
    kit::discardWidget(m_preview);
    m_preview = nullptr;
    // The probe carries nothing but the path, so the preview shows the picture now chosen in the
    // form rather than the one in the loaded record.
    Exercise probe;
    probe.imagePath = m_imagePath;
    // The preview uses the path exactly as stored.
    if (!m_imagePath.isEmpty())
        m_preview = makeExercisePicture(probe, 56, 8, false, false);
    // Position 0 keeps the preview to the left of the two buttons.
    if (m_preview)
        m_pictureRow->insertWidget(0, m_preview);
    m_pick->setText(m_imagePath.isEmpty() ? QStringLiteral("How-to image") : QStringLiteral("Change image"));
}

void ExerciseEditor::pickPicture()
{
    const QString picked = platform().pickImage(this);
    if (picked.isEmpty())
        return;
    // m_imagePath changes only when the copy succeeds, so a failure leaves the earlier picture in
    // place. The file is copied right away, but the exercise refers to it only after Save.
    try {
        m_imagePath = copyExercisePicture(picked, QDateTime::currentMSecsSinceEpoch());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    refreshPicture();
}

QCoro::Task<> ExerciseEditor::save()
{
    const QString name = m_name->text().trimmed();
    // A name that is blank after trimming, no chosen muscle or a set m_busy ends the call without
    // a message, and the dialog stays open.
    if (name.isEmpty() || m_muscles.isEmpty() || m_busy)
        co_return;
    // Starting from the loaded record keeps the values of fields that the form does not edit. Only
    // a new exercise is marked custom; an edited one keeps its flag.
    Exercise e = m_exercise.value_or(Exercise());
    if (!m_exercise)
        e.custom = true;
    e.name = name;
    e.muscles = m_muscles;
    e.imagePath = m_imagePath;
    e.measure = m_measureValue;
    e.bodyweight = m_bodyweight;
    // Shared by the write, which fills in the id, and the last callback, which copies the finished
    // record into m_result.
    auto stored = std::make_shared<Exercise>(e);
    auto job =
        commit([stored, loaded = m_exercise, screen = m_screen] { return storeAndReload(stored, loaded, screen); },
               QStringLiteral("Could not save the exercise"), [this, stored] { m_result = *stored; });
    co_await std::move(job);
}

QCoro::Task<std::optional<Exercise>> showExerciseEditor(WorkoutScreen *screen, std::optional<Exercise> exercise)
{
    auto *dlg = new ExerciseEditor(screen, std::move(exercise));
    std::optional<Exercise> result;
    // The result is copied out on acceptance, so the dialog is not needed after runModal. Cancel
    // leaves it empty.
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &result] { result = dlg->result(); });
    co_await runModal(dlg);
    co_return result;
}

} // namespace vexo
