/*
 * Shows the totals, the week's groups and the recent sessions, and reuses widgets between
 * snapshots. setData() works out the figures and passes them to showGroups() and showSessions(),
 * which compare the new data with what they showed last, in m_groupNames and m_sessions, and keep
 * rows that match. A row's delete button only emits removeSession(); the row goes when a later
 * snapshot comes without that session. Session rows dropped while the pointer is over this widget
 * can leave a blank place, tracked in m_held until leaveEvent().
 */
#include "ui/focus/focus_stats.h"

#include "ui/kit/icons.h"
#include "ui/kit/shaped_label.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

QLabel *heading(const QString &text)
{
    auto *l = shapedLabel(text, TextRole::faint);
    QFont f = vFont(11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setCssFont(l, f);
    return l;
}

// Returns the card and hands its figure label out through `value`, so setData() can change the
// text later.
QWidget *tile(const QString &caption, QLabel *&value)
{
    auto *t = vCard();
    auto *col = new QVBoxLayout(t);
    col->setContentsMargins(14, 12, 14, 12);
    value = shapedLabel(QStringLiteral("0m"));
    setCssFont(value, vFont(22, QFont::ExtraBold));
    col->addWidget(value);
    col->addWidget(shapedLabel(caption, TextRole::muted));
    return t;
}

class Bar : public QWidget {
public:
    explicit Bar(double fill) : m_fill(fill) { setFixedHeight(5); }
    // Repaints only on a real change, so feeding the same totals again causes no painting.
    void setFill(double fill)
    {
        if (fill != m_fill) {
            m_fill = fill;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Vexo::bg2);
        p.drawRoundedRect(rect(), 2.5, 2.5);
        p.setBrush(Vexo::purpleHi);
        // Clamped here, so m_fill itself may lie outside 0 to 1; a fill of 0.5 on a bar 200 wide
        // paints 100.
        p.drawRoundedRect(QRectF(0, 0, width() * qBound(0.0, m_fill, 1.0), height()), 2.5, 2.5);
    }

private:
    double m_fill;
};

void clear(QVBoxLayout *col)
{
    // Deleting a layout item leaves its widget alive, so the widget is disposed of as well.
    // Layouts nested directly in the column are not walked: both columns cleared this way hold
    // plain widgets.
    while (QLayoutItem *item = col->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

// Everything a session's row shows: equal keys, equal rows.
QString sessionKey(const FocusSession &s, const QString &title, bool wide)
{
    // The separators keep neighbouring fields apart: without them id 1 with 23 minutes and id 12
    // with 3 minutes would both begin "123". The title is appended after the substitutions, so a
    // "%1" in a project name stays as typed. `wide` belongs to the key because the date format and
    // the title width depend on it.
    return QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f")
               .arg(s.id.value_or(0))
               .arg(s.minutes)
               .arg(s.startedAt.toMSecsSinceEpoch())
               .arg(int(wide)) +
           title;
}

} // namespace

FocusStats::FocusStats(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("focusStats"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addWidget(tile(QStringLiteral("today"), m_today), 1);
    tiles->addWidget(tile(QStringLiteral("this week"), m_week), 1);
    m_today->setObjectName(QStringLiteral("focusToday"));
    m_week->setObjectName(QStringLiteral("focusWeek"));
    col->addLayout(tiles);
    m_groups = new QWidget;
    auto *groups = new QVBoxLayout(m_groups);
    groups->setContentsMargins(0, 6, 0, 0);
    groups->setSpacing(8);
    groups->addWidget(heading(QStringLiteral("THIS WEEK BY PROJECT")));
    m_groupCol = new QVBoxLayout;
    m_groupCol->setSpacing(10);
    groups->addLayout(m_groupCol);
    col->addWidget(m_groups);
    col->addWidget(heading(QStringLiteral("RECENT SESSIONS")));
    m_sessionCol = new QVBoxLayout;
    m_sessionCol->setSpacing(6);
    col->addLayout(m_sessionCol);
    col->addStretch(1);
}

void FocusStats::setData(FocusSnapshotPtr snap, const QDateTime &now, bool wide)
{
    m_today->setText(focusMinutesText(focusTodayTotal(snap->recent, now)));
    int week = 0;
    // Starts at 1, so it can't be zero when showGroups() divides by it. Totals of 90 and 30 give a
    // week of "2h 0m" and bars filled to 1 and to a third.
    int largest = 1;
    for (const auto &g : snap->weekTotals) {
        week += g.second;
        largest = qMax(largest, g.second);
    }
    m_week->setText(focusMinutesText(week));
    m_groups->setVisible(!snap->weekTotals.isEmpty());
    showGroups(focusSortedGroups(snap->weekTotals), largest);
    showSessions(*snap, wide);
}

void FocusStats::showGroups(const QList<QPair<QString, int>> &groups, int largest)
{
    QStringList names;
    for (const auto &g : groups)
        names << g.first;
    // The same groups in the same order keep their rows: only the minutes and bars move.
    if (names == m_groupNames) {
        // Equal names mean m_groupRows has one entry for each group in this same order. When two
        // groups merely swap places the lists differ, and the rows are built again.
        for (int i = 0; i < groups.size(); ++i) {
            m_groupRows[i].minutes->setText(focusMinutesText(groups[i].second));
            static_cast<Bar *>(m_groupRows[i].bar)->setFill(double(groups[i].second) / largest);
        }
        return;
    }
    m_groupNames = names;
    m_groupRows.clear();
    clear(m_groupCol);
    for (const auto &g : groups) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("focusGroupRow"));
        auto *rc = new QVBoxLayout(row);
        rc->setContentsMargins(0, 0, 0, 0);
        rc->setSpacing(4);
        auto *line = new QHBoxLayout;
        auto *name = shapedLabel(g.first);
        name->setMinimumWidth(40);
        // The ignored width lets a long name shrink instead of widening the column; the tooltip
        // keeps the full text.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setText(name->fontMetrics().elidedText(g.first, Qt::ElideRight, 260));
        name->setToolTip(g.first);
        line->addWidget(name, 1);
        auto *minutes = shapedLabel(focusMinutesText(g.second), TextRole::muted);
        line->addWidget(minutes);
        rc->addLayout(line);
        auto *bar = new Bar(double(g.second) / largest);
        rc->addWidget(bar);
        m_groupCol->addWidget(row);
        m_groupRows.append({row, name, minutes, bar});
    }
}

void FocusStats::showSessions(const FocusSnapshot &snap, bool wide)
{
    if (snap.recent.isEmpty()) {
        m_sessionRows = 0;
        // The notice is already up, and the rows were cleared when it was made.
        if (m_noSessions)
            return;
        clear(m_sessionCol);
        m_sessions.clear();
        // clear() has disposed of the held rows as well, so their pointers must go too, or
        // leaveEvent() would later use destroyed widgets.
        m_held.clear();
        auto *none =
            shapedLabel(QStringLiteral("No sessions yet — start the timer and get one on the board."), TextRole::faint);
        none->setWordWrap(true);
        m_sessionCol->addWidget(none);
        m_noSessions = none;
        return;
    }
    if (m_noSessions) {
        m_sessionCol->removeWidget(m_noSessions);
        m_noSessions->deleteLater();
        m_noSessions = nullptr;
    }
    // A new session moves the others down one: the rows still shown keep their widgets and only
    // the new one is made.
    QHash<QString, QWidget *> kept;
    for (const auto &[key, row] : std::as_const(m_sessions))
        kept.insert(key, row);
    QList<QPair<QString, QWidget *>> shown;
    for (const FocusSession &s : snap.recent) {
        const QString key = sessionKey(s, focusGroupName(s, snap.projects, QStringLiteral("Focus")), wide);
        // take() removes what is reused, so after the loop `kept` holds just the rows to drop.
        QWidget *row = kept.take(key);
        shown.append({key, row ? row : sessionRow(s, snap.projects, wide)});
    }
    // While the pointer is here, a dropped row is hidden but keeps its space. Otherwise the rows
    // below would slide up, and a second click could hit the delete button of another session.
    const bool holding = underMouse();
    for (QWidget *gone : std::as_const(kept)) {
        if (holding) {
            QSizePolicy keep = gone->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            gone->setSizePolicy(keep);
            gone->hide();
            m_held << gone;
            continue;
        }
        m_sessionCol->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Only the rows out of place are moved (a new session goes in at the top): the others keep
    // their layout items and with them their measured sizes. Held places are passed over.
    int at = 0;
    for (const auto &[key, row] : std::as_const(shown)) {
        // With A, B and C on screen and B dropped under the pointer, A matches at place 0, B's
        // held place 1 is passed over and C matches at 2, so nothing moves.
        while (QLayoutItem *item = m_sessionCol->itemAt(at)) {
            if (!m_held.contains(item->widget()))
                break;
            ++at;
        }
        if (QLayoutItem *item = m_sessionCol->itemAt(at); item && item->widget() == row) {
            ++at;
            continue;
        }
        if (const int was = m_sessionCol->indexOf(row); was >= 0) {
            // Only the layout item is deleted, so `row` can go in again. If it stood before `at`,
            // the places after it have moved up by one and `at` follows.
            delete m_sessionCol->takeAt(was);
            if (was < at)
                --at;
        }
        m_sessionCol->insertWidget(at++, row);
    }
    m_sessions = std::move(shown);
    m_sessionRows = int(m_sessions.size());
}

void FocusStats::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // With the pointer gone the blank places can close up.
    for (QWidget *held : std::as_const(m_held)) {
        m_sessionCol->removeWidget(held);
        held->deleteLater();
    }
    m_held.clear();
}

QWidget *FocusStats::sessionRow(const FocusSession &s, const FocusProjects &projects, bool wide)
{
    auto *row = vCard();
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(12, 8, 6, 8);
    rl->setSpacing(10);
    rl->addWidget(new VIcon(QStringLiteral("timer"), 18, VColor::purpleHi));
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    const QString title = focusGroupName(s, projects, QStringLiteral("Focus"));
    auto *t = shapedLabel(title);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    t->setText(t->fontMetrics().elidedText(title, Qt::ElideRight, wide ? 300 : 180));
    t->setToolTip(title);
    text->addWidget(t);
    auto *when = shapedLabel(
        QStringLiteral("%1 min · %2")
            .arg(s.minutes)
            .arg(QLocale().toString(s.startedAt, wide ? QStringLiteral("ddd d MMM · HH:mm") : QStringLiteral("d MMM"))),
        TextRole::faint);
    text->addWidget(when);
    rl->addLayout(text, 1);
    auto *del = vIconButton(QStringLiteral("close"), 16, QStringLiteral("Delete session"));
    const qint64 id = s.id.value_or(0);
    // Id and title are captured by value, since the row can outlive the snapshot its session came
    // from.
    connect(del, &QToolButton::clicked, this, [this, id, title] { Q_EMIT removeSession(id, title); });
    rl->addWidget(del);
    return row;
}

} // namespace vexo
