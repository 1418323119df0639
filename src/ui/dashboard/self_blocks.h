// Dashboard blocks that load their own data: shopping, next workout, habit strip, store
// ratings, countdown, focus presets, quote, clock, quick ask, latest meeting and top projects.
#pragma once

#include "core/records/events.h"
#include "core/records/projects.h"
#include "core/records/tracking.h"
#include "services/store_stats.h"
#include "ui/dashboard/dash_kit.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/live_reload.h"

#include <QJsonArray>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace vexo {

// Base: a column that is rebuilt whenever the block's data changes.
class SelfBlock : public QWidget {
    Q_OBJECT
public:
    // `reads`: the tables (or "settings/<key>") whose writes reload the block; none: it reloads
    // itself only after its own writes.
    SelfBlock(QStringList reads, QWidget *parent);
    LiveReload *reload() const { return m_reload; }

protected:
    // FocusPresetsBlock and QuickAskBlock override this with an empty body, so nothing they show
    // can arrive through a load.
    virtual void load(quint64 generation) = 0;
    virtual void rebuild() = 0;
    void resizeEvent(QResizeEvent *) override;
    // Rebuild when the block's height or width crosses one of these.
    virtual bool layoutDependsOnSize() const { return false; }
    QVBoxLayout *m_col;
    LiveReload *m_reload;
    // Starts as an invalid size, -1 by -1, which no real widget has, so it cannot be mistaken for
    // a size already built.
    QSize m_builtFor;
};

class ShoppingBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit ShoppingBlock(QWidget *parent = nullptr);
    // Hides QWidget::show(), as does the show() of each other block that declares one. A bare
    // show() on a ShoppingBlock pointer does not compile; use setVisible(true) or a QWidget
    // pointer.
    void show(QJsonArray items);
    void toggle(int index);
    // Returns the member itself, so a kept reference follows later changes to m_items and dies
    // with the block. Copy the array to keep a snapshot.
    const QJsonArray &items() const { return m_items; }

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    QJsonArray m_items;
};

class NextWorkoutBlock : public SelfBlock {
    Q_OBJECT
public:
    // reps comes before sets and both are int, so a positional initialiser with the two swapped
    // still compiles: {60.0, name, 8, 3} means 8 reps and 3 sets.
    struct Row {
        // Empty differs from 0.0, so test has_value() to tell a missing weight from a weight of
        // zero.
        std::optional<double> lastKg;
        QString name;
        int reps = 0;
        int sets = 0;
    };
    explicit NextWorkoutBlock(QWidget *parent = nullptr);
    void show(QList<Row> rows, bool doneToday);

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    QList<Row> m_rows;
    bool m_done = false;
};

class HabitStripBlock : public SelfBlock {
    Q_OBJECT
public:
    struct Row {
        Habit habit;
        // A day given twice counts once, and iteration has no fixed order. Lookups match the exact
        // string, so one date format must be used throughout.
        QSet<QString> days;
    };
    explicit HabitStripBlock(QWidget *parent = nullptr);
    void show(QList<Row> rows);
    // The count jumps at 260 with nothing between: width 259 gives 7 cells, 260 gives 14.
    static int cellsFor(int width) { return width >= 260 ? 14 : 7; }

protected:
    void load(quint64 g) override;
    void rebuild() override;
    bool layoutDependsOnSize() const override { return true; }

private:
    QList<Row> m_rows;
};

class StoreRatingBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit StoreRatingBlock(QWidget *parent = nullptr);
    void show(QList<QPair<QString, StoreStatsData>> rows);

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    QList<QPair<QString, StoreStatsData>> m_rows;
};

class CountdownBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit CountdownBlock(QWidget *parent = nullptr);
    void show(const QString &stored);
    void edit();

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    // Null until a date is set. QDate::daysTo() returns 0 when either date is invalid, so without
    // an isValid() check an unset date would look like today.
    QDate m_date;
    QString m_label;
};

class FocusPresetsBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit FocusPresetsBlock(QWidget *parent = nullptr);

protected:
    void load(quint64) override {}
    void rebuild() override;

private:
    bool m_wasIdle = true;
    // A plain pointer that is not cleared when Qt deletes the label, so code that discards the
    // label must reset this as well.
    QLabel *m_remaining = nullptr;
};

class QuoteBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit QuoteBlock(QWidget *parent = nullptr);
    void show(const QString &stored);
    void edit();
    QStringList lines() const { return m_lines; }

protected:
    void load(quint64 g) override;
    void rebuild() override;
    bool layoutDependsOnSize() const override { return true; }

private:
    // Filled at construction, so lines() has the built-in quotes to return before a load has
    // finished.
    QStringList m_lines = dash::builtInQuotes();
};

class ClockBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit ClockBlock(QWidget *parent = nullptr);
    void show(const QString &stored);
    void edit();

protected:
    void load(quint64 g) override;
    void rebuild() override;
    bool layoutDependsOnSize() const override { return true; }

private:
    QStringList m_lines = dash::defaultClocks();
    // Held by value and declared after m_lines, so it is destroyed, and stops firing, before that
    // list goes.
    QTimer m_timer;
};

class QuickAskBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit QuickAskBlock(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    void ask();

protected:
    void load(quint64) override {}
    void rebuild() override;
    bool layoutDependsOnSize() const override { return true; }

private:
    QLineEdit *m_field;
    QWidget *m_chips = nullptr;
};

class LatestMeetingBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit LatestMeetingBlock(QWidget *parent = nullptr);
    void show(std::optional<Meeting> m);
    static QString draftPrompt(const Meeting &m);

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    std::optional<Meeting> m_meeting;
};

class TopProjectsBlock : public SelfBlock {
    Q_OBJECT
public:
    struct Row {
        qint64 open = 0;
        Project project;
        // Invalid by default; toString() then gives an empty string, so check isValid() where a
        // project may have no activity.
        QDateTime touched;
    };
    explicit TopProjectsBlock(QWidget *parent = nullptr);
    void show(QList<Row> rows);
    // Ranks projects by last activity (newest first, ties keep list order); keeps three.
    static QList<Row> rank(const QList<Project> &projects, const QHash<qint64, qint64> &open,
                           const QHash<qint64, QString> &lastActivity);

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    QList<Row> m_rows;
};

} // namespace vexo
