/*
 * Shows an exercise's logged weights and lets the user record today's. showHistory() and editKg()
 * are the ways in: they read what the dialog needs first, check that the parent still exists and
 * then run the dialog. WeightDialog turns the typed text into kilograms in save() and hands the
 * write to commit(). Both entry points do nothing for an exercise without an id, and save() relies
 * on that when it dereferences the id.
 */
#include "ui/workout/weight_dialogs.h"

#include "core/app_db.h"
#include "core/ops/workout_ops.h"
#include "core/units.h"
#include "services/error_log.h"
#include "ui/kit/elide_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/row_page.h"
#include "ui/workout/kg_graph.h"
#include "ui/workout/text_label.h"
#include "ui/workout/workout_rules.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace vexo {

using namespace workout_kit;

// `rows` must come oldest first, since the list reads them from the back to put the newest on top.
HistoryDialog::HistoryDialog(QWidget *parent, const Exercise &exercise, const QList<QVariantMap> &rows)
    : VexoModal(parent)
{
    setObjectName(QStringLiteral("historyDialog"));
    setCardWidth(420 + 48);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto *title = new ElideLabel(exercise.name + QStringLiteral(" — history"));
    title->setFont(vFont(16, QFont::DemiBold));
    col->addWidget(title);
    if (rows.isEmpty()) {
        auto *empty = text(QStringLiteral("No sessions logged yet — check it off in the routine to start tracking."),
                           12.5, VColor::faint);
        empty->setObjectName(QStringLiteral("emptyHistory"));
        empty->setWordWrap(true);
        col->addWidget(empty);
    } else {
        col->addWidget(new KgGraph(rows));
        auto *host = new QWidget;
        // The leading dot limits the rule to plain QWidget objects, so the labels and icons inside
        // the host aren't matched by it.
        host->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
        auto *list = new QVBoxLayout(host);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(6);
        // The newest sessions as a bounded page; the graph above draws them all.
        int shown = 0;
        // `shown` ends at the number of rows listed, at most kRowPage. With five rows more than
        // that, the line below the list is asked to account for 5.
        for (auto it = rows.crbegin(); it != rows.crend() && shown < kRowPage; ++it, ++shown) {
            const QString day = it->value(QStringLiteral("day")).toString();
            const QVariant kg = it->value(QStringLiteral("kg"));
            // A session logged without a weight is null and shows a dash; a stored 0 is a value
            // and is shown as a weight.
            const QString weight =
                kg.isValid() && !kg.isNull() ? fmtKg(kg.toDouble()) + QStringLiteral(" kg") : QStringLiteral("—");
            m_lines << day + QLatin1Char('\t') + weight;
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(new VIcon(QStringLiteral("check_circle"), 16, VColor::ok));
            row->addWidget(text(day, 12.5, VColor::text), 1);
            row->addWidget(text(weight, 12.5, VColor::purpleHi, QFont::Bold));
            list->addLayout(row);
        }
        // A null result means there is no line to add.
        if (QLabel *more = moreRowsLine(rows.size() - shown))
            list->addWidget(more);
        QScrollArea *scroll = kit::scrollArea(host);
        scroll->setMaximumHeight(220);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        col->addWidget(scroll);
    }
    addCloseRow(col);
}

QStringList HistoryDialog::listTexts() const { return m_lines; }

// The prefill is formatted once and kept: the field starts with that string and save() compares
// with it, so the two must not be formatted separately.
WeightDialog::WeightDialog(QWidget *parent, const Exercise &exercise, QString today, std::optional<double> prefill,
                           std::optional<double> last)
    : EditorFrame(parent, exercise.name + QStringLiteral(" — weight"), 380), m_exercise(exercise),
      m_today(std::move(today)), m_prefill(prefill), m_prefillText(prefill ? fmtInUnit(*prefill) : QString())
{
    setObjectName(QStringLiteral("weightDialog"));
    QVBoxLayout *col = content();
    m_field = new QLineEdit(m_prefillText);
    m_field->setObjectName(QStringLiteral("kgToday"));
    const QString label = Units::suffix().toUpper() + QStringLiteral(" used today");
    m_field->setPlaceholderText(label);
    m_field->setAccessibleName(label);
    col->addWidget(text(label, 11, VColor::faint));
    col->addWidget(m_field);
    if (last) {
        m_hint = text(weightDialogHint(*last), 12, VColor::muted);
        m_hint->setObjectName(QStringLiteral("weightHint"));
        m_hint->setWordWrap(true);
        // Caps the wrapped hint at two lines of its font plus 2 px, so a long one can't stretch
        // the dialog.
        m_hint->setMaximumHeight(m_hint->fontMetrics().lineSpacing() * 2 + 2);
        col->addWidget(m_hint);
    }
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();
    m_field->setFocus();
}

QCoro::Task<> WeightDialog::save()
{
    if (m_busy)
        co_return;
    const TypedNumber typed = readDecimal(m_field->text());
    // Text that isn't a number marks the field and ends here, so nothing is written and the dialog
    // stays open for a correction.
    if (!typed.ok) {
        markField(m_field, notANumber(m_field->text()));
        co_return;
    }
    // Stays empty when the text is accepted but holds no value; the operation then receives no
    // weight rather than 0.
    std::optional<double> kg;
    // Example: 60 kg shown as 132.3 lb would come back as about 60.01 kg if converted again.
    // Spaces around the text don't count as a change.
    if (m_prefill && m_field->text().trimmed() == m_prefillText)
        kg = m_prefill; // not retyped: no rounding through pounds
    else if (typed.value)
        kg = Units::toKg(*typed.value);
    // The job captures copies, so it doesn't reach into the dialog's members while it runs.
    auto job =
        commit([id = *m_exercise.id, day = m_today, kg] { return ops::setExerciseKg(AppDb::instance(), id, day, kg); },
               QStringLiteral("Could not save the weight"));
    co_await std::move(job);
}

QCoro::Task<> showHistory(QWidget *parent, Exercise exercise)
{
    // The parent can be destroyed while the read is awaited. The QPointer turns null then, and the
    // raw pointer is used only after that check.
    QPointer<QWidget> context(parent);
    if (!exercise.id)
        co_return;
    const QList<QVariantMap> rows = co_await ops::exerciseHistory(AppDb::instance(), *exercise.id);
    if (!context)
        co_return;
    co_await runModal(new HistoryDialog(parent, exercise, rows));
}

QCoro::Task<> editKg(QWidget *parent, Exercise exercise, QString today, std::optional<double> todayKg,
                     std::optional<double> lastKg)
{
    QPointer<QWidget> context(parent);
    if (!exercise.id)
        co_return;
    // Today's own weight comes first, and the database is asked only without one. `lastKg` feeds
    // the hint and never the field.
    std::optional<double> prefill = todayKg;
    if (!prefill)
        prefill = co_await ops::lastExerciseKg(AppDb::instance(), *exercise.id);
    if (!context)
        co_return;
    co_await runModal(new WeightDialog(parent, exercise, today, prefill, lastKg));
}

} // namespace vexo
