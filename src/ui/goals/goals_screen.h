// The goals section: the Goals tab (goals grouped by period, with milestones and the goal and
// milestone dialogs) and the Reviews tab, which holds a fresh ReviewPanel each time it opens.
#pragma once

#include "ui/goals/goal_card.h"
#include "ui/goals/goals_data.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vexo {

class GoalCard;
class ScreenBinding;

class GoalsScreen : public QWidget {
    Q_OBJECT
public:
    explicit GoalsScreen(QWidget *parent = nullptr);

    void apply(GoalsSnapshotPtr snapshot);
    void showReviews(bool reviews);
    void setShowClosed(bool show);
    QCoro::Task<> editGoal(std::optional<qint64> goalId);
    QCoro::Task<> addMilestone(qint64 goalId);

    GoalsSnapshotPtr snapshot() const { return m_snap; }
    int applied() const { return m_applied; }
    ScreenBinding *binding() const { return m_binding; }
    QList<GoalCard *> cards() const;
    QStringList groupLabels() const { return m_groupLabels; }
    // The Reviews tab shows the panel the review section makes; the goals section only hosts it.
    void setReviewPanelMaker(std::function<QWidget *()> make) { m_makePanel = std::move(make); }
    QWidget *reviewPanel() const { return m_panel; }

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    GoalCard *makeCard(const Goal &g, const QDateTime &now, QWidget *parent = nullptr);
    QCoro::Task<> write(QString failure, QCoro::Task<> task);

    // What one card shows (and what its actions write back): a reload that leaves it equal keeps
    // the card as it is.
    struct CardData {
        QVariantMap goal;
        QList<QVariantMap> milestones;
        std::optional<double> automatic;
        QString tracked;
        int daysLeft = 0;
        bool operator==(const CardData &) const = default;
    };
    struct ShownCard {
        CardData data;
        GoalCard *card = nullptr;
    };
    CardData cardData(const Goal &g, const QDateTime &now) const;

    ScreenBinding *m_binding;
    GoalsSnapshotPtr m_snap;
    int m_applied = 0;
    bool m_showClosed = false;
    bool m_reviews = false;
    QSet<qint64> m_expanded;
    // Per goal, the places of milestones deleted while the pointer stays on the list.
    QHash<qint64, QList<GoalCard::HeldPlace>> m_held;
    QStringList m_groupLabels;
    QStringList m_layoutKeys; // the list's headings, cards and "more" lines, in order
    QList<ShownCard> m_shown; // the cards, in order
    QLabel *m_title;
    QPushButton *m_goalsTab;
    QPushButton *m_reviewsTab;
    QPushButton *m_closed;
    QPushButton *m_new;
    QStackedWidget *m_body;
    QLabel *m_status;
    QWidget *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_list = nullptr;
    QWidget *m_reviewHolder;
    std::function<QWidget *()> m_makePanel;
    QWidget *m_panel = nullptr;
};

} // namespace vexo
