/*
 * Runs the dialog for logging an exercise's sets on one day. showSetLogger loads the stored sets,
 * or the last session if the day has none, and opens SetLoggerDialog with the rows worked out from
 * them. The dialog keeps m_rows as typed text and rebuilds the row widgets from it, and the text
 * is parsed when a set is added or the dialog is saved. Saving and clearing both write the day's
 * whole list through ops::saveSets and leave their result in m_outcome, which showSetLogger
 * returns.
 */
#include "ui/workout/set_logger.h"

#include "core/app_db.h"
#include "core/ops/workout_ops.h"
#include "core/units.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/styled_button.h"
#include "ui/workout/exercise_frames.h"
#include "ui/workout/set_rows.h"
#include "ui/workout/text_label.h"
#include "ui/workout/workout_rules.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace vexo {

using namespace workout_kit;

// The base class reads exercise.name before the parameter is moved into m_exercise. m_timed reads
// m_exercise, not the emptied parameter, so m_exercise has to be declared before it.
SetLoggerDialog::SetLoggerDialog(QWidget *parent, QString day, Exercise exercise, QList<SetLog> daySets,
                                 QList<SetLog> rows, bool fromLast, int reps)
    : EditorFrame(parent, exercise.name, 430 + 44), m_day(std::move(day)), m_exercise(std::move(exercise)),
      m_timed(m_exercise.timed()), m_reps(reps)
{
    setObjectName(QStringLiteral("setLogger"));
    for (const SetLog &s : rows)
        m_rows << rowFrom(s);
    QVBoxLayout *col = content();
    // The picture beside the name, with the line under the name, as the section shows an exercise.
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // Taking the label out of the layout does not delete it; it goes straight into the column that
    // also holds the subtitle.
    titleRow()->removeWidget(titleLabel());
    names->addWidget(titleLabel());
    names->addWidget(text(m_exercise.bodyweight ? QStringLiteral("Bodyweight — log any added weight")
                                                : QStringLiteral("Log what you actually lifted"),
                          12, VColor::faint));
    titleRow()->setSpacing(10);
    if (!m_exercise.asset.isEmpty())
        titleRow()->addWidget(new ExerciseFrames(m_exercise.asset, {38, {}, ExerciseFrames::Fit::cover, true, 900, 7}));
    titleRow()->addLayout(names, 1);

    if (fromLast) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new VIcon(QStringLiteral("replay"), 16, VColor::purpleHi));
        m_notice =
            text(QStringLiteral("Filled in from your last session — adjust anything that changed."), 12, VColor::muted);
        m_notice->setObjectName(QStringLiteral("lastSessionNotice"));
        m_notice->setWordWrap(true);
        row->addWidget(m_notice, 1);
        col->addLayout(row);
    }

    m_rowHost = new QWidget;
    m_rowBox = new QVBoxLayout(m_rowHost);
    m_rowBox->setContentsMargins(0, 0, 0, 0);
    m_rowBox->setSpacing(8);
    QScrollArea *scroll = kit::scrollArea(m_rowHost);
    scroll->setMaximumHeight(320);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_rowHost->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    col->addWidget(scroll);
    rebuildRows();

    m_add = kit::button(QStringLiteral("Add set"), ButtonKind::text, QStringLiteral("add"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        QList<SetLog> current;
        // The next row is worked out from what is typed now, not from what was loaded. A count
        // that is empty or unreadable falls back to the row's base value here, and no error is
        // shown until saving.
        for (const Row &r : m_rows) {
            SetLog s = r.base;
            const TypedNumber n = readCount(r.count);
            if (n.ok && n.value)
                (m_timed ? s.seconds : s.reps) = int(*n.value);
            current << s;
        }
        m_rows << rowFrom(nextLoggerRow(current, m_reps, m_timed));
        // After the append, size() - 2 is the row that was last before: with three rows now, index
        // 1. The edited flag has to come along, or save() would ignore the copied text and store
        // the new row's base weight.
        if (!m_rows.isEmpty() && m_rows.size() > 1) {
            // The new row copies the last row's weight as typed.
            m_rows.last().kg = m_rows.at(m_rows.size() - 2).kg;
            m_rows.last().kgEdited = m_rows.at(m_rows.size() - 2).kgEdited;
        }
        rebuildRows();
    });
    col->addWidget(m_add, 0, Qt::AlignLeft);

    // Clearing is offered only when the day already has stored sets.
    if (!daySets.isEmpty()) {
        m_clear = addDeleteAction(QStringLiteral("Clear day"));
        m_clear->setObjectName(QStringLiteral("clearDay"));
        connect(m_clear, &QPushButton::clicked, this, [this] { runLogged(clearDay()); });
    }
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();
}

// A missing count shows as 30 seconds or 0 reps, and a weight of 0 as an empty field.
SetLoggerDialog::Row SetLoggerDialog::rowFrom(const SetLog &s) const
{
    Row r;
    r.base = s;
    if (m_timed)
        r.count = QString::number(s.seconds.value_or(30));
    else
        r.count = QString::number(s.reps.value_or(0));
    r.kg = s.kg == 0 ? QString() : Units::fmtWeight(s.kg, false);
    return r;
}

void SetLoggerDialog::rebuildRows()
{
    // Emptied first, so the new rows do not pile up under the old ones.
    kit::clearLayout(m_rowBox);
    const SetRowLook look{m_timed ? QStringLiteral("Seconds") : QStringLiteral("Reps"), 78,
                          (m_exercise.bodyweight ? QStringLiteral("+") : QString()) + Units::suffix(),
                          QStringLiteral("Copy this set below")};
    fillSetRows(m_rowBox, m_rows, look, this, [this] { rebuildRows(); });
}

QCoro::Task<> SetLoggerDialog::save()
{
    if (m_busy)
        co_return;
    // Every row is parsed before anything is written, so one unreadable number shows an error and
    // leaves the stored sets untouched.
    QList<SetLog> typed;
    for (const Row &r : m_rows) {
        SetLog s = r.base;
        const TypedNumber count = readCount(r.count);
        if (!count.ok) {
            showError(notANumber(r.count));
            co_return;
        }
        const std::optional<int> c = count.value ? std::optional<int>(int(*count.value)) : std::nullopt;
        (m_timed ? s.seconds : s.reps) = c;
        // The field holds a weight formatted for display, and converting that back could shift the
        // value, so a row whose weight was not edited keeps its base kg. An edited field left
        // empty means 0.
        if (r.kgEdited) {
            const TypedNumber kg = readDecimal(r.kg);
            if (!kg.ok) {
                showError(notANumber(r.kg));
                co_return;
            }
            s.kg = kg.value ? Units::toKg(*kg.value) : 0;
        }
        typed << s;
    }
    // If no set is kept, an empty list is saved and the outcome is false, the same as after
    // clearDay.
    const QList<SetLog> kept = keptSets(typed, m_timed);
    auto job =
        commit([id = *m_exercise.id, day = m_day, kept] { return ops::saveSets(AppDb::instance(), id, day, kept); },
               QStringLiteral("Could not save the sets"), [this, any = !kept.isEmpty()] { m_outcome = any; });
    co_await std::move(job);
}

QCoro::Task<> SetLoggerDialog::clearDay()
{
    auto job = commit([id = *m_exercise.id, day = m_day] { return ops::saveSets(AppDb::instance(), id, day, {}); },
                      QStringLiteral("Could not clear the day"), [this] { m_outcome = false; });
    co_await std::move(job);
}

QCoro::Task<std::optional<bool>> showSetLogger(QWidget *parent, QString day, Exercise exercise, QList<PlanSet> plan,
                                               int reps, int sets)
{
    QPointer<QWidget> context(parent);
    // Sets are loaded and saved by exercise id, so an exercise without one gets no dialog and the
    // result is nullopt.
    if (!exercise.id)
        co_return std::nullopt;
    AppDb &db = AppDb::instance();
    const QList<SetLog> daySets = co_await ops::setsFor(db, *exercise.id, day);
    QList<SetLog> last;
    if (daySets.isEmpty())
        last = co_await ops::lastSession(db, *exercise.id, day);
    // The parent may have been destroyed while the sets were loading, so it is checked before it
    // becomes the dialog's parent.
    if (!context)
        co_return std::nullopt;
    bool fromLast = false;
    const QList<SetLog> rows = loggerRows(daySets, last, plan, reps, sets, exercise.timed(), &fromLast);
    auto *dlg = new SetLoggerDialog(parent, day, exercise, daySets, rows, fromLast, reps);
    QPointer<SetLoggerDialog> guard(dlg);
    std::optional<bool> result;
    // The outcome is read before runModal deletes the dialog.
    QObject::connect(dlg, &QDialog::finished, dlg, [dlg, &result] { result = dlg->outcome(); });
    co_await runModal(dlg);
    co_return result;
}

} // namespace vexo
