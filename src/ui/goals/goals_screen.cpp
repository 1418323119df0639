/*
 * Shows goals as cards under period headings and can swap them for a hosted review panel. A
 * snapshot from the loader goes through apply into rebuild, which picks the status, empty or list
 * page and then either swaps the changed cards or lays out the whole list anew. Card signals start
 * coroutines that write to the store. The snapshot itself is not edited here, so a card shows a
 * change once a later snapshot brings it. Expanded goals and the places held for deleted
 * milestones live in the screen, because cards are deleted and made again between snapshots.
 */
#include "ui/goals/goals_screen.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/tracking_ops.h"
#include "services/error_log.h"
#include "ui/editors/text_prompt.h"
#include "ui/goals/goal_card.h"
#include "ui/goals/goal_dialog.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/shaped_label.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/row_page.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vexo {

namespace {

const LoaderRegistrationOf kGoals("goals", &goalsLoader); // lint: not a table (the section's name)

} // namespace

GoalsScreen::GoalsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("goalsScreen"));
    auto *col = new QVBoxLayout(this);
    col->setSpacing(14);
    m_title = shapedLabel(QStringLiteral("Goals"), TextRole::headlineSmall);
    m_goalsTab = new QPushButton(glyphIcon(QStringLiteral("flag"), VColor::purpleHi), QStringLiteral("Goals"));
    m_reviewsTab = new QPushButton(glyphIcon(QStringLiteral("insights"), VColor::purpleHi), QStringLiteral("Reviews"));
    for (QPushButton *b : {m_goalsTab, m_reviewsTab}) {
        b->setCheckable(true);
        setButtonKind(b, ButtonKind::outlined);
    }
    connect(m_goalsTab, &QPushButton::clicked, this, [this] { showReviews(false); });
    connect(m_reviewsTab, &QPushButton::clicked, this, [this] { showReviews(true); });
    m_closed = new QPushButton;
    m_closed->setObjectName(QStringLiteral("goalsShowClosed"));
    setButtonKind(m_closed, ButtonKind::text);
    connect(m_closed, &QPushButton::clicked, this, [this] { setShowClosed(!m_showClosed); });
    m_new = new QPushButton(glyphIcon(QStringLiteral("add"), QColor(Qt::white)), QStringLiteral("New goal"));
    m_new->setObjectName(QStringLiteral("goalsNew"));
    connect(m_new, &QPushButton::clicked, this, [this] { runLogged(editGoal(std::nullopt)); });
    auto *tabs = new QWidget;
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    tabRow->addWidget(m_goalsTab);
    tabRow->addWidget(m_reviewsTab);
    col->addWidget(vHeader({m_title, tabs, vSpacer(), m_closed, m_new}));

    m_body = new QStackedWidget;
    m_status = vLabel(QStringLiteral("Loading your goals…"), TextRole::faint);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("goalsEmpty"));
    auto *el = new QVBoxLayout(m_empty);
    el->addStretch(1);
    el->addWidget(new VIcon(QStringLiteral("flag"), 40, VColor::faint), 0, Qt::AlignHCenter);
    auto *et = vLabel(QStringLiteral("No goals yet — what are you aiming for this year?"), TextRole::faint);
    setCssFont(et, vFont(13));
    et->setWordWrap(true);
    et->setAlignment(Qt::AlignCenter);
    el->addWidget(et);
    auto *first =
        new QPushButton(glyphIcon(QStringLiteral("add"), QColor(Qt::white)), QStringLiteral("Set your first goal"));
    connect(first, &QPushButton::clicked, this, [this] { runLogged(editGoal(std::nullopt)); });
    el->addWidget(first, 0, Qt::AlignHCenter);
    el->addStretch(1);
    m_scroll = kit::scrollArea(nullptr, nullptr, true);
    // The screen sees the pointer leave the list through this filter, which is what ends the
    // holding of deleted milestones' places.
    m_scroll->installEventFilter(this);
    m_reviewHolder = new QWidget;
    auto *rl = new QVBoxLayout(m_reviewHolder);
    rl->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_status);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_scroll);
    m_body->addWidget(m_reviewHolder);
    col->addWidget(m_body, 1);
    // Both calls end in rebuild, which uses m_body and m_status, so they must follow the building
    // of the pages. With no snapshot yet, they leave the status page in front and give the tabs
    // and the closed button their first look.
    showReviews(false);
    setShowClosed(false);
    // Bound last, because both callbacks reach into the widgets made above.
    m_binding = bindScreen(this, kGoals.make(), [this](GoalsSnapshotPtr s) { apply(std::move(s)); },
                           {QStringLiteral("Loading your goals…"), QStringLiteral("Couldn't read your goals"),
                            [this](const QString &text) {
                                // The text is stored even while Reviews is open, but the page is
                                // not switched under the reader. Back on the Goals tab, rebuild
                                // shows it if there is still no snapshot.
                                m_status->setText(text);
                                if (!m_reviews)
                                    m_body->setCurrentWidget(m_status);
                            }});
}

void GoalsScreen::apply(GoalsSnapshotPtr snapshot)
{
    // The last snapshot's thousands of goals are freed on the pool, not in the frame.
    releaseOffUiThread(std::exchange(m_snap, std::move(snapshot)));
    // While Reviews is open this returns at once. The snapshot is kept all the same, and
    // showReviews(false) draws it later.
    rebuild();
    ++m_applied;
    Q_EMIT snapshotApplied();
}

QList<GoalCard *> GoalsScreen::cards() const
{
    QList<GoalCard *> cards;
    for (const ShownCard &s : m_shown)
        cards << s.card;
    return cards;
}

void GoalsScreen::showReviews(bool reviews)
{
    // Set before anything else because rebuild returns early while this is true; the call at the
    // end would otherwise do nothing on the way back to Goals.
    m_reviews = reviews;
    m_goalsTab->setChecked(!reviews);
    m_reviewsTab->setChecked(reviews);
    // The selected segment is filled, the other outlined.
    setButtonKind(m_goalsTab, reviews ? ButtonKind::outlined : ButtonKind::filled);
    setButtonKind(m_reviewsTab, reviews ? ButtonKind::filled : ButtonKind::outlined);
    m_goalsTab->setIcon(glyphIcon(QStringLiteral("flag"), reviews ? QColor(Vexo::purpleHi) : QColor(Qt::white)));
    m_reviewsTab->setIcon(glyphIcon(QStringLiteral("insights"), reviews ? QColor(Qt::white) : QColor(Vexo::purpleHi)));
    m_closed->setVisible(!reviews);
    m_new->setVisible(!reviews);
    // The panel is made afresh each time the tab opens, so it reads the totals anew.
    kit::discardWidget(m_panel);
    // Cleared at once so that no pointer to the discarded panel remains when there is no maker or
    // the maker returns null.
    m_panel = nullptr;
    if (reviews) {
        if (m_makePanel && (m_panel = m_makePanel()))
            m_reviewHolder->layout()->addWidget(m_panel);
        m_body->setCurrentWidget(m_reviewHolder);
    } else {
        // Brings the list up to date with snapshots and a closed filter that may have changed
        // while Reviews was open.
        rebuild();
    }
}

void GoalsScreen::setShowClosed(bool show)
{
    m_showClosed = show;
    m_closed->setText(show ? QStringLiteral("Hide closed") : QStringLiteral("Show closed"));
    m_closed->setIcon(
        glyphIcon(show ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), VColor::purpleHi));
    rebuild();
}

void GoalsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layout()->setContentsMargins(vPad(this));
    m_title->setVisible(!vMobile(this));
}

// Gathers by value what a card shows, so that rebuild can compare two loads with ==. The result
// depends on `now` as well as on the goal: when the days left change, the card counts as changed
// although its row is the same.
GoalsScreen::CardData GoalsScreen::cardData(const Goal &g, const QDateTime &now) const
{
    CardData d;
    d.goal = g.toRow();
    const qint64 id = g.id.value_or(0);
    for (const GoalMilestone &m : m_snap->milestones.value(id))
        d.milestones << m.toRow();
    // Without an entry the value stays nullopt rather than 0, so a goal with no automatic progress
    // differs from one whose automatic progress is still 0.
    if (m_snap->automatic.contains(id))
        d.automatic = m_snap->automatic.value(id);
    // The project's name wins; the habit's is used when the project lookup gives an empty name.
    d.tracked = m_snap->projectName(g.projectId);
    if (d.tracked.isEmpty())
        d.tracked = m_snap->habitName(g.habitId);
    d.daysLeft = g.daysLeftAt(now);
    return d;
}

// Makes a card from the current snapshot, hands it the expanded state and held places kept by the
// screen, and connects its signals. Without a parent, the caller must put the card into a layout
// or own it.
GoalCard *GoalsScreen::makeCard(const Goal &g, const QDateTime &now, QWidget *parent)
{
    auto *card =
        new GoalCard(g, *m_snap, now, g.id && m_expanded.contains(*g.id), m_held.value(g.id.value_or(0)), parent);
    connect(card, &GoalCard::toggled, this, [this](qint64 id, bool open) {
        if (open)
            m_expanded.insert(id);
        else
            m_expanded.remove(id);
    });
    // The copy is changed and the milestone as loaded goes along as the state the change started
    // from.
    connect(card, &GoalCard::toggleMilestone, this, [this](const GoalMilestone &loaded) {
        GoalMilestone m = loaded;
        m.done = !m.done;
        runLogged(write(QStringLiteral("Couldn't save the milestone"),
                        dropResult(ops::saveMilestone(AppDb::instance(), m, loaded))));
    });
    // The place is recorded before the delete starts, so that the card made again without this
    // milestone already receives it from m_held.
    connect(card, &GoalCard::removeMilestone, this, [this, goal = g.id.value_or(0)](qint64 id, GoalCard::HeldPlace at) {
        m_held[goal].append(at);
        runLogged(deleteWithUndo(this, QStringLiteral("Couldn't delete the milestone"),
                                 ops::deleteMilestone(AppDb::instance(), id), QStringLiteral("title")));
    });
    connect(card, &GoalCard::addMilestone, this, [this](qint64 id) { runLogged(addMilestone(id)); });
    connect(card, &GoalCard::edit, this, [this](qint64 id) { runLogged(editGoal(id)); });
    // Captures the goal by value as the loaded state for the save. It stays in step with the
    // store's row because a changed row makes CardData differ, and rebuild then replaces the card
    // together with this lambda. Marking done stamps the current time; reopening sets "active" and
    // clears the time.
    connect(card, &GoalCard::setDone, this, [this, g](qint64, bool done) {
        Goal changed = g;
        changed.status = done ? QStringLiteral("done") : QStringLiteral("active");
        changed.completedAt = done ? std::optional<QDateTime>(Clock::current()) : std::nullopt;
        runLogged(
            write(QStringLiteral("Couldn't save the goal"), dropResult(ops::saveGoal(AppDb::instance(), changed, g))));
    });
    return card;
}

bool GoalsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer left the list: the places held for deleted milestones close up.
    if (watched == m_scroll && event->type() == QEvent::Leave && !m_held.isEmpty()) {
        // Cleared first, so cards made from now on get no held places; the loop then frees those
        // in the cards already shown.
        m_held.clear();
        for (const ShownCard &shown : std::as_const(m_shown))
            shown.card->freeHeldPlaces();
    }
    return QWidget::eventFilter(watched, event);
}

// Chooses the page and updates the list in one of two ways. If headings, card ids and group sizes
// match the last layout, single cards are swapped in place; otherwise a new list widget replaces
// the old one. It does nothing while Reviews is open.
void GoalsScreen::rebuild()
{
    if (m_reviews)
        return;
    if (!m_snap) {
        m_body->setCurrentWidget(m_status);
        return;
    }
    const auto groups = goalGroups(m_snap->goals, m_showClosed);
    if (groups.isEmpty()) {
        m_groupLabels.clear();
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // One time for the whole pass, so that all cards count their days left from the same moment.
    const QDateTime now = Clock::current();
    // The keys describe the layout, not the contents. A group "2026" holding goals 7 and 9 gives
    // "2026", "7", "9", "2".
    QStringList keys;
    for (const auto &[label, goals] : groups) {
        keys << label;
        for (const Goal &g : goals.mid(0, kRowPage))
            keys << QString::number(g.id.value_or(0));
        // The full size is part of the key because goals beyond kRowPage have no card: one more of
        // them changes just the "more" line, which the in-place path does not touch.
        keys << QString::number(goals.size());
    }
    // The same headings and cards in the same order: only the cards whose data changed are made
    // again, so the rest keep their laid-out text.
    if (m_list && keys == m_layoutKeys) {
        int at = 0;
        for (const auto &[label, goals] : groups) {
            for (const Goal &g : goals.mid(0, kRowPage)) {
                // m_shown was filled in this same group and goal order, so a running index finds
                // the card for each goal.
                ShownCard &shown = m_shown[at++];
                CardData data = cardData(g, now);
                if (data == shown.data)
                    continue;
                GoalCard *card = makeCard(g, now);
                // replaceWidget puts the new card at the old one's position and returns the old
                // layout item, which the caller must delete. The old card itself is not deleted by
                // that, hence the next line.
                delete m_list->layout()->replaceWidget(shown.card, card);
                delete shown.card;
                shown = {std::move(data), card};
            }
        }
        m_body->setCurrentWidget(m_scroll);
        return;
    }
    // From here the whole list is laid out. The old cards live on inside the old list until
    // setWidget deletes it, but m_shown must forget them now, before it is filled with the new
    // ones.
    m_layoutKeys = keys;
    m_groupLabels.clear();
    m_shown.clear();
    // Built in place, inside the scroll area: a list put there whole afterwards, and cards put into
    // a list of their own afterwards, would resolve every widget's style sheet again on each move.
    auto *list = new QWidget(m_scroll->viewport());
    list->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 6, 0);
    col->setSpacing(10);
    for (const auto &[label, goals] : groups) {
        m_groupLabels << label;
        auto *heading = shapedLabel(label.toUpper());
        QFont f = vFont(10.5, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
        setCssFont(heading, f);
        QColor c = Vexo::faint;
        c.setAlphaF(0.8);
        setCssColor(heading, c);
        col->addWidget(heading);
        for (const Goal &g : goals.mid(0, kRowPage)) {
            GoalCard *card = makeCard(g, now, list);
            // The data is kept beside the card as the baseline the next in-place pass compares
            // with.
            m_shown.append({cardData(g, now), card});
            col->addWidget(card);
        }
        if (QLabel *more = moreRowsLine(goals.size() - kRowPage))
            col->addWidget(more, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    // Keep the reader's place across reloads.
    const int scroll = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The area deletes the list it replaces; taken out first, the whole old list would be
    // restyled on its way out.
    m_scroll->setWidget(list);
    m_list = list;
    m_scroll->verticalScrollBar()->setValue(scroll);
    m_body->setCurrentWidget(m_scroll);
}

// Awaits a store write and shows a failure as "failure: reason". The screen may be destroyed while
// the write is under way, so `this` is used after the wait only if the QPointer still holds. The
// parameters are taken by value because the coroutine can outlive the caller's arguments.
QCoro::Task<> GoalsScreen::write(QString failure, QCoro::Task<> task)
{
    QPointer<GoalsScreen> self(this);
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, QStringLiteral("%1: %2").arg(failure, QString::fromUtf8(e.what())));
    }
}

// With no id the dialog opens for a new goal. With an id the goal is looked up in the current
// snapshot, and one that is no longer there opens nothing.
QCoro::Task<> GoalsScreen::editGoal(std::optional<qint64> goalId)
{
    if (!m_snap)
        co_return;
    // A copy, so the chosen goal does not depend on the snapshot, which a reload may replace while
    // the dialog is open.
    std::optional<Goal> goal;
    if (goalId)
        for (const Goal &g : m_snap->goals)
            if (g.id == goalId)
                goal = g;
    if (goalId && !goal)
        co_return;
    // The dialog writes the goal itself and stays open when the write fails.
    auto editing = runModal(new GoalDialog(this, *m_snap, goal, Clock::current().date()));
    co_await std::move(editing);
}

namespace {
// A blank title adds nothing.
QCoro::Task<> addMilestoneTitled(qint64 goalId, int sortOrder, QString title)
{
    title = title.trimmed();
    if (title.isEmpty())
        co_return;
    GoalMilestone m;
    m.goalId = goalId;
    m.title = title;
    m.sortOrder = sortOrder;
    // No loaded state is passed, unlike when a milestone is toggled, because this one has not been
    // stored before.
    auto saving = ops::saveMilestone(AppDb::instance(), m);
    co_await std::move(saving);
}
} // namespace

// Asks for a title and appends the milestone after those in the snapshot: with three present the
// new one gets sort order 4, and with none, or no snapshot, 1. The count is taken when the prompt
// opens.
QCoro::Task<> GoalsScreen::addMilestone(qint64 goalId)
{
    const int count = m_snap ? int(m_snap->milestones.value(goalId).size()) : 0;
    TextPromptSetup setup;
    setup.title = QStringLiteral("New milestone");
    setup.placeholder = QStringLiteral("A concrete step toward it");
    setup.primary = QStringLiteral("Add");
    setup.failure = QStringLiteral("Could not add the milestone");
    setup.name = QStringLiteral("milestone");
    setup.enterSubmits = true;
    setup.width = 380 + 48;
    // Captures two numbers and not the screen, so the save itself does not need the screen's
    // state.
    auto asking = promptText(this, setup, [goalId, count](QString title) {
        return addMilestoneTitled(goalId, count + 1, std::move(title));
    });
    co_await std::move(asking);
}

} // namespace vexo
