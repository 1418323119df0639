// Every exercise, with controls to create, edit and delete.
#pragma once

#include "ui/kit/vexo_modal.h"

namespace vexo {

struct Exercise;
namespace kit {
class KeyedRows;
}

class WorkoutScreen;

class ExerciseManager : public VexoModal {
    Q_OBJECT
public:
    explicit ExerciseManager(WorkoutScreen *screen);
    // Rows from the section's exercise list, as it is now.
    void rebuild();
    QStringList names() const;
    QCoro::Task<> newExercise();
    QCoro::Task<> edit(qint64 id);
    QCoro::Task<> remove(qint64 id);

private:
    QWidget *makeRow(const Exercise &e);

    QPointer<WorkoutScreen> m_screen;
    kit::KeyedRows *m_rows;
    QStringList m_names;
};

QCoro::Task<> showExerciseManager(WorkoutScreen *screen);

} // namespace vexo
