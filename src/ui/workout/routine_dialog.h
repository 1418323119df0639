// Adding an exercise to the routine, or editing a routine item's planned sets: one row per set
// with a count and an optional weight.
#pragma once

#include "core/records/workout.h"
#include "ui/editors/editor_frame.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class SegmentedControl;
class WorkoutScreen;
namespace kit {
class KeyedRows;
}

class RoutineDialog : public EditorFrame {
    Q_OBJECT
public:
    RoutineDialog(WorkoutScreen *screen, std::optional<RoutineItem> existing);

    struct PlanRow {
        PlanSet base;
        QString count;
        QString kg;
        bool kgEdited = false;
    };
    qint64 chosenId() const { return m_chosen; }
    void choose(qint64 id);
    QStringList listedNames() const;
    QString titleText() const;

    QCoro::Task<> setMeasure(bool timed);
    QCoro::Task<> setBodyweight(bool added);
    QCoro::Task<> newExercise();
    QCoro::Task<> editChosen();
    QCoro::Task<> save();

private:
    std::optional<Exercise> chosenExercise() const;
    bool timed() const;
    void refreshChosen(); // preview, choices, title, save button
    void rebuildList();
    void rebuildRows();
    // Saves a change to the chosen exercise; on failure says so and runs `undo` on the control.
    QCoro::Task<> changeExercise(Exercise e, std::function<void()> undo);
    PlanRow rowFrom(const PlanSet &p) const;

    QPointer<WorkoutScreen> m_screen;
    std::optional<RoutineItem> m_existing;
    QList<Exercise> m_exercises;
    bool m_perDay;
    int m_weekday;
    qint64 m_chosen = 0;
    QList<PlanRow> m_rows;

    QWidget *m_previewBox;
    QLineEdit *m_search = nullptr;
    QWidget *m_listHost = nullptr;
    kit::KeyedRows *m_entries = nullptr;
    QStringList m_listed;
    QLabel *m_noMatch = nullptr;
    QWidget *m_choices;
    SegmentedControl *m_measure;
    SegmentedControl *m_weight;
    QLabel *m_hint;
    QWidget *m_rowHost;
    QVBoxLayout *m_rowBox;
    QPushButton *m_addSet;
    QPushButton *m_save;
};

QCoro::Task<> showRoutineDialog(WorkoutScreen *screen, std::optional<RoutineItem> existing);

} // namespace vexo
