// One exercise of the day's routine: done mark, picture, name and muscles, the planned sets and
// today's status, and the actions on the item (icon buttons, or one menu on narrow windows).
#pragma once

#include "core/records/workout.h"
#include "ui/kit/theme.h"

#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

namespace vexo {

class WorkoutScreen;

// An exercise's picture: its built-in frames, else its own picture when the file exists (found
// through the asset folders when `resolve` is true, else at its stored path), else null.
QWidget *makeExercisePicture(const Exercise &e, int side, int radius, bool animate, bool resolve = true);

// Everything a list row shows of an exercise (its picture included): a row kept under this key
// (`kit::KeyedRows`) is built again only when it changes.
QString exerciseRowKey(const Exercise &e);

class RoutineRow : public QWidget {
    Q_OBJECT
public:
    struct Today {
        bool logged = false;
        QList<SetLog> sets;
        std::optional<double> lastKg;
    };
    RoutineRow(WorkoutScreen *screen, const RoutineItem &item, const Exercise &exercise, const Today &today,
               bool narrow, QWidget *parent = nullptr);

    const RoutineItem &item() const { return m_item; }
    const Exercise &exercise() const { return m_exercise; }
    QString planText() const;
    QString statusText() const;
    bool hasPicture() const { return m_picture != nullptr; }
    QWidget *picture() const { return m_picture; }
    QToolButton *action(const QString &name) const; // "history", "video", "edit", "remove", "menu"
    QWidget *doneMark() const { return m_mark; }
    // Shows another plan or another day of an exercise that looks the same in place (the row
    // keeps its picture); false, with nothing changed, when the status line would take another
    // colour or the exercise another measure.
    bool showItem(const RoutineItem &item, const Exercise &exercise, const Today &today);
    // The narrow menu's entries in order, as (label, value).
    static QList<QPair<QString, QString>> menuEntries();
    void runMenu(const QString &value);

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    WorkoutScreen *m_screen;
    RoutineItem m_item;
    Exercise m_exercise;
    bool m_hover = false;
    QWidget *m_mark = nullptr;
    QWidget *m_picture = nullptr;
    QLabel *m_plan = nullptr;
    QLabel *m_status = nullptr;
    VColor m_statusColor = VColor::faint;
    bool m_logged = false;
};

} // namespace vexo
