// The workout section: the routine of the chosen day (one for every day, or one per weekday),
// the done-today mark, the last 7 and 14 days, and the muscles the day works.
#pragma once

#include "ui/workout/routine_row.h"
#include "ui/workout/workout_data.h"

#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class VFilterChip;
class SegmentedControl;
class ScreenBinding;
class DayStrip;
class MuscleMap;
class WeekPanel;

class WorkoutScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkoutScreen(QWidget *parent = nullptr);
    ~WorkoutScreen() override;

    // State as last loaded (empty before the first load).
    const WorkoutSnapshot &snapshot() const { return *m_snapshot; }
    bool loaded() const { return m_loaded; }
    bool perDay() const { return m_perDay; }
    int selectedWeekday() const { return m_weekday; }
    void selectWeekday(int weekday);
    QList<RoutineItem> shown() const;
    QMap<QString, int> counts() const;
    std::optional<Exercise> exercise(qint64 id) const;
    QSet<QString> highlight() const { return m_highlight; }
    void setHighlight(const QSet<QString> &muscles);
    int applied() const { return m_applied; }
    ScreenBinding *binding() const { return m_binding; }

    // Starts a load and waits until it has been applied (or failed).
    QCoro::Task<> reloadAndWait();
    QCoro::Task<> setMode(bool perDay);
    QCoro::Task<> toggleDone();
    QCoro::Task<> logSets(Exercise exercise, RoutineItem item);
    QCoro::Task<> addToRoutine(std::optional<RoutineItem> existing);
    QCoro::Task<std::optional<Exercise>> editExercise(std::optional<Exercise> exercise);
    QCoro::Task<> manageExercises();
    QCoro::Task<> copyDayTo();
    QCoro::Task<> removeItem(qint64 itemId, QString name);
    QCoro::Task<> showHistoryOf(Exercise exercise);
    QCoro::Task<> editKgOf(Exercise exercise);
    void zoomImage(const Exercise &exercise);
    void openVideo(const Exercise &exercise);
    // A failed write, said at the bottom of the window.
    void tellFailure(const QString &what, const std::exception &e);

    // Views, for tests and screenshots.
    QList<RoutineRow *> rows() const { return m_rows; }
    SegmentedControl *modeControl() const { return m_mode; }

signals:
    void loadFinished(); // a load that was still current has been applied or has failed

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(std::shared_ptr<WorkoutSnapshot> s);
    void showState();
    void rebuildRows();
    QString rowsKey() const;
    struct RowLook {
        qint64 id = 0, exerciseId = 0;
        int sets = 0, reps = 0;
        QList<PlanSet> plan;
        QStringList exercise; // name, muscles, asset, picture and measure, when it exists
        bool logged = false;
        QList<SetLog> todaySets;
        double lastKg = -1;
        bool operator==(const RowLook &) const = default;
    };
    RowLook rowLook(const RoutineItem &item) const;
    RoutineRow *makeRow(const RoutineItem &item, const Exercise &exercise);
    RoutineRow::Today todayOf(const RoutineItem &item) const;
    void relayout();
    QWidget *buildHeader();
    QWidget *buildRoutinePanel();
    QWidget *buildMusclePanel();

    ScreenBinding *m_binding = nullptr;
    std::shared_ptr<WorkoutSnapshot> m_snapshot;
    bool m_loaded = false;
    QString m_loadError;
    bool m_perDay = false;
    int m_weekday = 1;
    QSet<QString> m_highlight;
    int m_applied = 0;
    std::optional<bool> m_mobile;

    QLabel *m_title = nullptr;
    SegmentedControl *m_mode = nullptr;
    QPushButton *m_copy = nullptr;
    DayStrip *m_strip = nullptr;
    QWidget *m_chipRow = nullptr;
    QList<VFilterChip *> m_dayChips;
    WeekPanel *m_week = nullptr;
    QBoxLayout *m_body = nullptr;
    QScrollArea *m_page = nullptr;
    QWidget *m_routinePanel = nullptr;
    QWidget *m_musclePanel = nullptr;
    QScrollArea *m_muscleScroll = nullptr;
    QLabel *m_routineHeading = nullptr;
    QScrollArea *m_rowScroll = nullptr;
    QVBoxLayout *m_rowBox = nullptr;
    QList<RoutineRow *> m_rows;
    QString m_rowsKey;
    QList<RowLook> m_rowLooks; // beside m_rows
    // Items removed while the pointer is on the list keep their rows' places empty (m_holes) until
    // it leaves, so that the next row's remove button does not slide under it.
    QSet<qint64> m_heldIds;
    QList<QWidget *> m_holes;
    QLabel *m_empty = nullptr;
    QPushButton *m_done = nullptr;
    MuscleMap *m_map = nullptr;
};

} // namespace vexo
