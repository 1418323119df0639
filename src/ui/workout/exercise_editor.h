// Creating or editing an exercise: name, muscles, how it is measured, how its weight counts,
// and a picture of the user's own.
#pragma once

#include "core/records/workout.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace vexo {

class VFilterChip;
class SegmentedControl;
class WorkoutScreen;

class ExerciseEditor : public EditorFrame {
    Q_OBJECT
public:
    ExerciseEditor(WorkoutScreen *screen, std::optional<Exercise> exercise);

    VFilterChip *chip(const QString &key) const;
    QStringList selected() const { return m_muscles; }
    QString imagePath() const { return m_imagePath; }
    std::optional<Exercise> result() const { return m_result; }

    void toggleMuscle(const QString &key);
    void pickPicture();
    QCoro::Task<> save();

private:
    void refreshPicture();

    QPointer<WorkoutScreen> m_screen;
    std::optional<Exercise> m_exercise;
    QStringList m_muscles; // in selection order
    QString m_imagePath;
    QString m_measureValue;
    bool m_bodyweight;
    QLineEdit *m_name;
    QList<VFilterChip *> m_chips;
    SegmentedControl *m_measure;
    SegmentedControl *m_weight;
    QHBoxLayout *m_pictureRow;
    QWidget *m_preview = nullptr;
    QPushButton *m_pick;
    std::optional<Exercise> m_result;
};

// The saved exercise after Save (the section reloaded), nothing after Cancel.
QCoro::Task<std::optional<Exercise>> showExerciseEditor(WorkoutScreen *screen, std::optional<Exercise> exercise);

} // namespace vexo
