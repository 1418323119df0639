/*
 * Builds a goal's card once, from the snapshot given to the constructor; afterwards only the
 * visibility of the lower part and of the held places changes. A click on the head opens or closes
 * the lower part here, while ticks, deletions, status changes and edits leave as signals and alter
 * nothing in the card. Deleted rows can be represented by blank spacers at their old positions, so
 * the rows after them stay put until freeHeldPlaces() hides the spacers.
 */
#include "ui/goals/goal_card.h"

#include "ui/kit/icons.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/shaped_label.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

namespace {

// Paints a rounded track and over it a fill as wide as the value's share of the width. Value and
// colour are fixed at construction, so a new figure needs a new bar.
class ProgressBar : public QWidget {
public:
    ProgressBar(double v, QColor c) : m_v(v), m_c(std::move(c)) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Vexo::bg2);
        p.drawRoundedRect(rect(), 4, 4);
        p.setBrush(m_c);
        // The clamp keeps the fill inside the track for values outside 0 to 1; 0.25 on a 200 pixel
        // bar fills 50 pixels.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_v, 0.0, 1.0), height()), 4, 4);
    }

private:
    double m_v;
    QColor m_c;
};

// Makes a label that may be squeezed to 30 pixels whatever its text would ask for, with the full
// text in the tooltip. It does not cut the text itself; the caller does that once the font is
// known.
QLabel *elided(const QString &text, QWidget *parent = nullptr)
{
    auto *l = new ShapedLabel(text, parent);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(30);
    l->setToolTip(text);
    return l;
}

} // namespace

// A goal without an id gets m_id 0, and that is then the key for the snapshot lookups and the id
// in the signals.
GoalCard::GoalCard(const Goal &goal, const GoalsSnapshot &snap, const QDateTime &now, bool expanded,
                   const QList<HeldPlace> &held, QWidget *parent)
    : QFrame(parent), m_id(goal.id.value_or(0)), m_expanded(expanded)
{
    setObjectName(QStringLiteral("goalCard"));
    const bool done = goal.done();
    // A goal can be neither active nor done; it then gets the outlined flag and a faint,
    // struck-out title.
    const bool active = goal.status == QLatin1String("active");
    const QColor accent = done ? Vexo::ok : QColor::fromRgba(QRgb(goal.colorValue));
    setStyleSheet(
        QStringLiteral("#goalCard{background:%1;border:1px solid %2;border-radius:14px;}")
            .arg(Vexo::panel.name(), done ? withAlphaF(Vexo::ok, 0.5).name(QColor::HexArgb) : Vexo::line.name()));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);

    m_head = new QWidget;
    auto *headCol = new QVBoxLayout(m_head);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    m_glyph = done ? QStringLiteral("emoji_events") : active ? QStringLiteral("flag") : QStringLiteral("outlined_flag");
    line->addWidget(new VIcon(m_glyph, 17, accent));
    auto *title = elided(goal.title);
    QFont tf = vFont(13.5, QFont::DemiBold);
    tf.setStrikeOut(!active && !done);
    setCssFont(title, tf);
    setCssColor(title, (active || done ? Vexo::text : Vexo::faint));
    // Measured with the font just set on the label, since another size or weight would cut at the
    // wrong place.
    title->setText(QFontMetrics(tf).elidedText(goal.title, Qt::ElideRight, 600));
    line->addWidget(title, 1);
    // The project's name wins; the habit is looked up when the project gives no name, either
    // because none is set or because its id is not in the snapshot.
    QString tracked = snap.projectName(goal.projectId);
    if (tracked.isEmpty())
        tracked = snap.habitName(goal.habitId);
    if (!tracked.isEmpty()) {
        m_pill = new QLabel(QFontMetrics(vFont(9.5)).elidedText(tracked, Qt::ElideRight, 120));
        m_pill->setObjectName(QStringLiteral("goalPill"));
        m_pill->setToolTip(tracked);
        m_pill->setStyleSheet(
            QStringLiteral("background:%1;color:%2;border-radius:6px;padding:1px 6px;font-size:10px;")
                .arg(withAlphaF(Vexo::purpleDeep, 0.25).name(QColor::HexArgb), Vexo::purpleHi.name()));
        line->addWidget(m_pill);
    }
    const int left = goal.daysLeftAt(now);
    // A negative count means the period is over, so the label is left out and m_daysLeft stays
    // null. Zero is still shown.
    if (active && left >= 0) {
        m_daysLeft = shapedLabel(QStringLiteral("%1d left").arg(left), TextRole::faint);
        setCssFont(m_daysLeft, vFont(10.5));
        line->addWidget(m_daysLeft);
    }
    headCol->addLayout(line);
    const QList<GoalMilestone> milestones = snap.milestones.value(m_id);
    // A goal without an automatic figure is passed as nullopt, not as the 0 that value() would
    // give, so that goalProgress() can fall back on the goal's done state.
    const double progress =
        goalProgress(goal, milestones,
                     snap.automatic.contains(m_id) ? std::optional<double>(snap.automatic.value(m_id)) : std::nullopt);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new ProgressBar(progress, accent), 1);
    m_percent = shapedLabel(QStringLiteral("%1%").arg(goalPercent(progress)), TextRole::muted);
    m_percent->setObjectName(QStringLiteral("percentLabel"));
    setCssFont(m_percent, vFont(11, QFont::Bold));
    bar->addWidget(m_percent);
    headCol->addLayout(bar);
    col->addWidget(m_head);

    m_more = new QWidget;
    auto *more = new QVBoxLayout(m_more);
    more->setContentsMargins(0, 4, 0, 0);
    more->setSpacing(4);
    if (!goal.why.isEmpty()) {
        auto *why = vLabel(QStringLiteral("Why: ") + goal.why, TextRole::muted);
        QFont wf = vFont(12);
        wf.setItalic(true);
        setCssFont(why, wf);
        why->setWordWrap(true);
        more->addWidget(why);
    }
    // The action line is filled before the milestone rows because their margins are measured from
    // its buttons, but it joins the layout after them.
    auto *actions = new QHBoxLayout;
    auto *add = new QPushButton(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QStringLiteral("Milestone"));
    add->setObjectName(QStringLiteral("goalAddMilestone"));
    setButtonKind(add, ButtonKind::text);
    connect(add, &QPushButton::clicked, this, [this] { Q_EMIT addMilestone(m_id); });
    actions->addWidget(add);
    actions->addStretch(1);
    m_status = new QPushButton(active ? QStringLiteral("Mark achieved 🏆") : QStringLiteral("Reopen"));
    m_status->setObjectName(QStringLiteral("goalStatus"));
    setButtonKind(m_status, ButtonKind::text);
    setCssFont(m_status, vFont(11.5));
    if (active)
        setCssColor(m_status, Vexo::ok);
    // The flag sent is the wanted state: an active goal asks to be done, and one that is closed
    // asks to be reopened.
    connect(m_status, &QPushButton::clicked, this, [this, active] { Q_EMIT setDone(m_id, active); });
    actions->addWidget(m_status);
    auto *pencil = vIconButton(QStringLiteral("edit"), 18, QStringLiteral("Edit goal"));
    pencil->setObjectName(QStringLiteral("goalEdit"));
    connect(pencil, &QToolButton::clicked, this, [this] { Q_EMIT edit(m_id); });
    actions->addWidget(pencil);
    // A milestone added or deleted moves the action line by one row, so a row's close button
    // keeps to the line's empty middle: right of "Milestone" and left of the status and the
    // pencil, where the click before (on one of those) cannot have been.
    const int leftKeep = add->sizeHint().width() + actions->spacing() + 8;
    // With a status button of 100, a pencil of 26 and a spacing of 6 this gives 100 + 26 + 12 + 8
    // = 146 pixels kept free on the right.
    const int rightKeep = m_status->sizeHint().width() + pencil->sizeHint().width() + 2 * actions->spacing() + 8;
    QList<HeldPlace> places = held;
    // keepPlace() looks at the first entry alone, so the places must be in ascending order.
    std::sort(places.begin(), places.end(), [](const HeldPlace &x, const HeldPlace &y) { return x.index < y.index; });
    // Puts spacers at the given index and at the held indexes directly following it, and returns
    // the next free index. With places 1 and 2 held, the first row takes 0, keepPlace(1) adds two
    // spacers and returns 3, and the second row is number 3.
    const auto keepPlace = [&](int index) {
        while (!places.isEmpty() && places.first().index == index) {
            auto *hole = new QWidget;
            hole->setFixedHeight(places.first().height);
            more->addWidget(hole);
            m_holes << hole;
            places.removeFirst();
            ++index;
        }
        return index;
    };
    int index = keepPlace(0);
    for (const GoalMilestone &m : milestones) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("goalMilestoneRow"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *lead = new QWidget;
        // The minimum width puts the close button to the right of the "Milestone" button even when
        // the title is short.
        lead->setMinimumWidth(leftKeep);
        auto *leadRow = new QHBoxLayout(lead);
        leadRow->setContentsMargins(0, 0, 0, 0);
        auto *tick = new QToolButton;
        tick->setAutoRaise(true);
        tick->setIcon(glyphIcon(m.done ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                m.done ? Vexo::ok : Vexo::faint));
        tick->setText(plainLabel(m.title));
        tick->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tick->setObjectName(QStringLiteral("goalMilestone"));
        // A long title is cut rather than pushing the close button under the status and pencil.
        tick->setMinimumWidth(60);
        tick->setToolTip(m.title);
        tick->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;background:transparent;font-size:13px;%2}")
                                .arg((m.done ? Vexo::faint : Vexo::text).name(),
                                     m.done ? QStringLiteral("text-decoration:line-through;") : QString()));
        // The milestone is captured by value because the list it comes from is local to the
        // constructor.
        connect(tick, &QToolButton::clicked, this, [this, m] { Q_EMIT toggleMilestone(m); });
        leadRow->addWidget(tick, 0, Qt::AlignLeft);
        if (!m.dueDate.isEmpty()) {
            auto *due = shapedLabel(m.dueDate, TextRole::faint);
            setCssFont(due, vFont(10));
            leadRow->addWidget(due);
        }
        leadRow->addStretch(1);
        row->addWidget(lead);
        auto *del = vIconButton(QStringLiteral("close"), 14, QStringLiteral("Delete milestone"));
        del->setObjectName(QStringLiteral("goalMilestoneDelete"));
        const qint64 mid = m.id.value_or(0);
        // The index is copied into `at`, as the loop variable moves on, while the height is read
        // at the click, when the row has been laid out. Together they form the place that can be
        // held for this row in a later card.
        connect(del, &QToolButton::clicked, this, [this, mid, line, at = index] {
            Q_EMIT removeMilestone(mid, {at, line->height()});
        });
        row->addWidget(del);
        row->addStretch(1);
        row->addSpacing(rightKeep);
        more->addWidget(line);
        index = keepPlace(index + 1);
    }
    // Passing the first place's own index guarantees that a spacer is used up in every round, so
    // the loop ends even with gaps or repeated indexes.
    while (!places.isEmpty()) // places past the last row
        keepPlace(places.first().index);
    more->addLayout(actions);
    col->addWidget(m_more);
    // Set directly and not through setExpanded(), so building a card emits no toggled().
    m_more->setVisible(m_expanded);
    m_head->setCursor(Qt::PointingHandCursor);
}

// Emits toggled() on every call, also when the state stays the same, so a listener that calls back
// in here would loop.
void GoalCard::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_more->setVisible(expanded);
    Q_EMIT toggled(m_id, expanded);
}

// The spacers are hidden, which makes the layout close the gaps; they remain children of the lower
// part and go with the card. Clearing the list makes a second call do nothing.
void GoalCard::freeHeldPlaces()
{
    for (QWidget *hole : std::as_const(m_holes))
        hole->hide();
    m_holes.clear();
}

// The head is a direct child, so its geometry is in the same coordinates as the event. Clicks in
// the lower part fall outside it and do not fold the card.
void GoalCard::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_head->geometry().contains(e->position().toPoint()))
        setExpanded(!m_expanded);
    QFrame::mouseReleaseEvent(e);
}

} // namespace vexo
