// The dialog that records the sets actually performed of one exercise on one day.
#pragma once

#include "core/records/workout.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexo {

// Opens the logger for `exercise` on `day`, prefilled from the day's sets, else the last
// session, else the plan, else `sets` plain rows. True when Save stored a set; false when Save
// stored none or the day was cleared; nothing on cancel or when `parent` went away first.
QCoro::Task<std::optional<bool>> showSetLogger(QWidget *parent, QString day, Exercise exercise, QList<PlanSet> plan,
                                               int reps, int sets);

class SetLoggerDialog : public EditorFrame {
    Q_OBJECT
public:
    SetLoggerDialog(QWidget *parent, QString day, Exercise exercise, QList<SetLog> daySets, QList<SetLog> rows,
                    bool fromLast, int reps);

    // One row as typed: the text is what counts; an untouched weight keeps its exact value.
    struct Row {
        SetLog base;
        QString count;
        QString kg;
        bool kgEdited = false;
    };
    const QList<Row> &rows() const { return m_rows; }
    QPushButton *addButton() const { return m_add; }
    std::optional<bool> outcome() const { return m_outcome; }

    QCoro::Task<> save();
    QCoro::Task<> clearDay();

private:
    void rebuildRows();
    Row rowFrom(const SetLog &s) const;

    QString m_day;
    Exercise m_exercise;
    bool m_timed;
    int m_reps;
    QList<Row> m_rows;
    QVBoxLayout *m_rowBox = nullptr;
    QWidget *m_rowHost = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_notice = nullptr;
    std::optional<bool> m_outcome;
};

} // namespace vexo
