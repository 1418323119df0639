/*
 * Holds the dashboard's blocks together with the list models, painters and small coroutines they
 * share. Data flows one way: a snapshot reaches a block's apply, which rebuilds its widgets or
 * resets its model, and a user's action is written to the database by a detached coroutine, or
 * leads to another screen. Blocks that must answer clicks between snapshots keep the last one in
 * m_s and check it for null. Code that runs after a wait, and many click handlers, hold the block
 * through a QPointer, since it may be gone by then.
 */
#include "ui/dashboard/builtin_blocks.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "services/focus_service.h"
#include "services/game_launch.h"
#include "ui/dashboard/dash_kit.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/icons.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/vexo_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace dashkit;

namespace {

// An amount that blurs itself in place while amounts are hidden.
MoneyText *moneyText(double amount, double px, Tint color, int weight)
{
    auto *t = new MoneyText(Money::round(amount));
    t->setFont(vFont(px, weight));
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The tint is resolved inside the callback and not once up here, so each run of it reads the
    // colour that applies then.
    onTheme(t, [t, color] { t->setColor(color.get()); });
    return t;
}

// A vertical scroller without frame whose column the caller fills.
QVBoxLayout *scrollColumn(QWidget *host, QScrollArea **out = nullptr)
{
    auto *scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the width of the viewport; without this it would keep its own
    // size and rows would not stretch.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    // The layout goes in before setWidget, as Qt asks; one added afterwards would leave the
    // content unseen.
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(2);
    scroll->setWidget(inner);
    // The caller fills the returned column but has to place the scroll area itself, so it needs
    // both.
    if (out)
        *out = scroll;
    return col;
}

// Installs the layout on the widget, so it may be called only once for a widget that has none yet.
// Margins are zero, and blocks clear and refill the returned column on each snapshot.
QVBoxLayout *blockColumn(QWidget *w, int spacing = 6)
{
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

QLabel *centred(const QString &s, QWidget *parent = nullptr)
{
    auto *l = text(s, 12.5, VColor::muted, QFont::Normal, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// These small coroutines take their records by value: the copy lives in the coroutine frame until
// the save is done, even when the handler that started it has long returned.
QCoro::Task<> saveTodoCopy(Todo t) { co_await AppDb::instance().saveTodo(t); }
QCoro::Task<> saveJournalCopy(JournalEntry e) { co_await AppDb::instance().saveJournal(e); }
QCoro::Task<> saveMediaCopy(MediaItem m, QPointer<QWidget> anchor)
{
    // The message comes after the wait, so a save that throws skips it, and the anchor is tested
    // because its widget may have closed meanwhile.
    co_await AppDb::instance().saveMediaItem(m);
    if (anchor)
        showSnack(anchor, QStringLiteral("Added to the watch list 🎬"), 2000);
}
QCoro::Task<> setSettingTask(QString key, QString value) { co_await AppDb::instance().setSetting(key, value); }

QString eventIcon(EventTag t)
{
    // There is no default case, so a compiler can warn when a new tag is not handled. General
    // events leave the switch and share the last icon.
    switch (t) {
    case EventTag::flight:
        return QStringLiteral("flight_takeoff_rounded");
    case EventTag::hotel:
        return QStringLiteral("hotel_rounded");
    case EventTag::investment:
        return QStringLiteral("trending_up_rounded");
    case EventTag::general:
        break;
    }
    return QStringLiteral("event_rounded");
}

Tint eventTint(EventTag t)
{
    // General events use a theme colour, while the other tags carry a fixed colour of their own.
    if (t == EventTag::general)
        return Tint(VColor::purpleHi);
    return Tint(QColor::fromRgba(eventTagColor(t).argb));
}

} // namespace

// ======================= progress =======================

namespace {

// A clickable tile painted by hand, with a large number, a label and an arrow. Text positions
// follow width(), so the tile still draws properly when its holder makes it narrower than its own
// 108.
class StatTile : public QWidget {
public:
    StatTile(const QString &label, qint64 count, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_label(label + QStringLiteral(" ✓")), m_count(QString::number(count)),
          m_onTap(std::move(onTap))
    {
        setFixedSize(108, 64);
        setCursor(Qt::PointingHandCursor);
        // The tooltip gets the plain label, without the tick that the painted one carries.
        setToolTip(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlphaF(Vexo::line, 0.6), 1));
        p.setBrush(m_hover ? withAlphaF(Vexo::purple, 0.12) : withAlphaF(Vexo::bg2, 0.7));
        // The half-pixel inset puts the one-pixel border on whole pixels, which keeps it sharp and
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(Vexo::text);
        p.setFont(vFont(24, QFont::ExtraBold, true));
        p.drawText(QRect(10, 6, width() - 20, 32), Qt::AlignLeft | Qt::AlignVCenter, m_count);
        p.setPen(Vexo::faint);
        p.setFont(iconFont(13));
        p.drawText(QRect(width() - 24, 8, 16, 16), Qt::AlignCenter, glyphText(QStringLiteral("north_east_rounded")));
        p.setPen(Vexo::muted);
        p.setFont(vFont(11));
        p.drawText(QRect(10, 38, width() - 20, 18), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Calling an empty std::function would throw, hence the second test.
        if (e->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }

private:
    QString m_label, m_count;
    std::function<void()> m_onTap;
    bool m_hover = false;
};

// Scales its child down (never up) to fit, aligned left.
class Fit : public QWidget {
public:
    Fit(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
    {
        // Makes this widget the owner. There is no layout here, so the child's place is set by
        // hand in resizeEvent.
        child->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumWidth(40);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize natural = m_child->sizeHint().expandedTo(m_child->minimumSize());
        // Widgets do not scale; a tile that does not fit shrinks its box instead.
        const int w = qMin(natural.width(), width());
        m_child->setFixedSize(w, natural.height());
        // Centres the child vertically: a 64 high tile in a height of 80 starts at 8.
        m_child->move(0, (height() - natural.height()) / 2);
    }

private:
    QWidget *m_child;
};

// A small bar chart with one bar per entry and a letter below each. The last entry is highlighted,
// and the bar heights and letters come from the dash helpers.
class WeekChart : public QWidget {
public:
    WeekChart(QList<int> perDay, int weekday, QWidget *parent)
        : QWidget(parent), m_perDay(std::move(perDay)), m_weekday(weekday)
    {
        // Each bar has a slot of 20, with 20 more for the sides, and there is room for at least
        // seven: 7 entries give 160, 10 give 220.
        setFixedWidth(qMax(7, int(m_perDay.size())) * 20 + 20);
        setMinimumHeight(64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlphaF(Vexo::line, 0.6), 1));
        p.setBrush(withAlphaF(Vexo::bg2, 0.7));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const int n = int(m_perDay.size());
        const QStringList letters = dash::weekLetters(n, m_weekday);
        // The lowest 22 pixels are kept for the letters, and bars grow upwards from this line.
        const int base = height() - 22;
        for (int i = 0; i < n; ++i) {
            const double h = dash::weekBarHeight(m_perDay[i], m_perDay);
            const double x = 14 + i * 20;
            p.setPen(Qt::NoPen);
            p.setBrush(i == n - 1 ? Vexo::purpleHi : Vexo::purpleDeep);
            p.drawRoundedRect(QRectF(x, base - h, 9, h), 3, 3);
            p.setPen(i == n - 1 ? Vexo::purpleHi : Vexo::faint);
            p.setFont(vFont(9.5, QFont::DemiBold));
            // The box is 17 wide and starts 4 left of the 9 wide bar, so both share a centre.
            // value() gives an empty text if there are fewer letters than bars.
            p.drawText(QRectF(x - 4, base + 3, 17, 14), Qt::AlignCenter, letters.value(i));
        }
    }

private:
    QList<int> m_perDay;
    int m_weekday;
};

} // namespace

StatsBlock::StatsBlock(QWidget *parent) : SnapshotBlock(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
}

void StatsBlock::apply(const SnapshotPtr &s)
{
    // Kept for showCompleted, which takes the project names for its tags from it.
    m_s = s;
    clearLayout(m_row);
    // The old chart was in the row just cleared, so the pointer is reset at once; resizeEvent must
    // not find it before the new one exists.
    m_chart = nullptr;
    const QDateTime now = s->now;
    const QDate d = now.date();
    // Makes one tile whose tap opens the list of what was completed since `from`. The inner
    // handler copies title and start, because it outlives this lambda's arguments.
    auto tile = [&](const QString &label, qint64 count, QString title, QDateTime from) {
        QPointer<StatsBlock> self(this);
        auto *t = new StatTile(
            label, count,
            [self, title, from] {
                if (self)
                    self->showCompleted(title, from);
            },
            nullptr);
        // The equal stretch shares the width left by the fixed-width chart among the three tiles.
        m_row->addWidget(new Fit(t, this), 1);
    };
    // All three periods start at their first moment: on 17 May the month tile counts from 1 May,
    // 00:00, and the year tile from 1 January, 00:00.
    tile(QStringLiteral("This week"), s->doneWeek, QStringLiteral("Completed this week"), weekStartOf(now));
    tile(QStringLiteral("This month"), s->doneMonth, QStringLiteral("Completed this month"),
         QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)));
    tile(QStringLiteral("This year"), s->doneYear, QStringLiteral("Completed this year"),
         QDateTime(QDate(d.year(), 1, 1), QTime(0, 0)));
    m_chart = new WeekChart(s->perDay, d.dayOfWeek(), this);
    m_row->addWidget(m_chart);
    m_chart->setVisible(!vMobile(this));
}

void StatsBlock::resizeEvent(QResizeEvent *)
{
    // A resize can arrive before the first snapshot, when there is no chart yet. The check is
    // repeated here because the answer of vMobile may change with the size.
    if (m_chart)
        m_chart->setVisible(!vMobile(this));
}

namespace {

// A free coroutine whose arguments are all copies, so nothing it needs is tied to the block while
// the database is read. The block itself is used only to find the window for the dialog.
QCoro::Task<> showCompletedTask(QPointer<StatsBlock> self, QString title, QDateTime from,
                                QHash<qint64, Project> projects)
{
    // The end lies a day after now, so that no completion up to this moment is cut off by the
    // upper bound.
    const QList<Todo> items = co_await AppDb::instance().completedBetween(from, Clock::current().addSecs(24 * 3600));
    // Closing the dashboard during the read leaves no window to show the dialog on, so the result
    // is dropped.
    if (!self)
        co_return;
    QDialog dlg(self->window());
    dlg.setWindowTitle(title);
    dlg.setFixedWidth(520);
    dlg.setMaximumHeight(620);
    auto *col = new QVBoxLayout(&dlg);
    auto *head = new QHBoxLayout;
    head->addWidget(vLabel(title, TextRole::headlineSmall));
    head->addWidget(text(QString::number(items.size()), 13, VColor::muted));
    head->addStretch();
    auto *close = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, &dlg, &QDialog::accept);
    head->addWidget(close);
    col->addLayout(head);
    if (items.isEmpty()) {
        col->addWidget(centred(QStringLiteral("Nothing completed in this period.")));
    } else {
        QScrollArea *scroll = nullptr;
        auto *list = scrollColumn(&dlg, &scroll);
        for (const Todo &t : items) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 3, 0, 3);
            h->addWidget(new VIcon(QStringLiteral("check_circle"), 16, VColor::ok));
            auto *title = text(t.title, 12.5, VColor::text);
            h->addWidget(title, 1);
            // contains is asked first, because operator[] on this non-const hash would insert a
            // blank project for an unknown id.
            if (t.projectId && projects.contains(*t.projectId)) {
                const Project &p = projects[*t.projectId];
                const QColor pc = argb(p.colorValue);
                auto *tag = new QLabel(p.name);
                // The tag is written in the project's colour on a 14 percent tint of the same
                // colour.
                tag->setFont(vFont(10.5, QFont::DemiBold));
                tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                                       .arg(cssColor(pc), cssColor(withAlphaF(pc, 0.14))));
                h->addWidget(tag);
            }
            h->addWidget(text(t.completedAt ? t.completedAt->toString(QStringLiteral("d MMM")) : QString(), 11.5,
                              VColor::faint));
            list->addWidget(row);
        }
        list->addStretch();
        // Grows with the list up to a limit: 10 rows ask for 288, while 17 would ask for 484 and
        // get 480.
        scroll->setMinimumHeight(qMin(480, int(items.size()) * 28 + 8));
        col->addWidget(scroll, 1);
    }
    // Runs an event loop of its own, so the coroutine stays here, with the dialog on its frame,
    // until it is closed.
    dlg.exec();
}

} // namespace

void StatsBlock::showCompleted(const QString &title, QDateTime from)
{
    // Without a snapshot the list still opens, only without project tags.
    detach(showCompletedTask(QPointer<StatsBlock>(this), title, from, m_s ? m_s->projects : QHash<qint64, Project>{}));
}

// ======================= to-do =======================

void TodoListModel::setLists(QList<Todo> open, qint64 total, QList<Todo> done, bool withDone,
                             QHash<qint64, Project> projects)
{
    // Rows run in a fixed order: the open to-dos, a gap if there are any, the caption, then the
    // done ones. The whole content changes, so the view is reset and asks for everything again.
    beginResetModel();
    m_open = std::move(open);
    // The total is never below the number of rows at hand, whatever count came with them.
    m_total = std::max<qint64>(total, m_open.size());
    // A page still on its way was asked for by the old list, and must not keep the new one from
    // fetching.
    m_fetching = false;
    m_done = std::move(done);
    // An empty done list switches the part off, so the caption never stands without rows below it.
    m_withDone = withDone && !m_done.isEmpty();
    m_projects = std::move(projects);
    endResetModel();
}

// Adds a fetched page below the loaded open rows. Open to-dos come first in the model, so the new
// rows go in at m_open.size(), above the gap, caption and done rows.
void TodoListModel::appendOpen(const QList<Todo> &more)
{
    m_fetching = false;
    if (more.isEmpty()) {
        // Without this, canFetchMore would stay true and the view would ask for the same empty
        // page again and again.
        m_total = m_open.size(); // fewer than counted: the list ends here
        return;
    }
    const int at = int(m_open.size());
    // The gap row between open and done rows appears with the first open row.
    const int gap = m_withDone && at == 0 ? 1 : 0;
    // Qt wants the first and last new row: 2 rows after 3 loaded ones are rows 3 to 4, while 2
    // rows into an empty open list with done ones below are 0 to 2, gap included.
    beginInsertRows({}, at, at + int(more.size()) - 1 + gap);
    m_open += more;
    m_total = std::max<qint64>(m_total, m_open.size());
    endInsertRows();
}

void TodoListModel::moveOpen(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_open.size() || to >= m_open.size())
        return;
    // Qt counts the destination before the row is taken out, while QList::move wants the final
    // index. Moving row 1 to 3 therefore passes 4 here, and moving 3 to 1 passes 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_open.move(from, to);
    endMoveRows();
}

bool TodoListModel::canFetchMore(const QModelIndex &parent) const
{
    // The list is flat, so only the root can grow, and one request runs at a time.
    return !parent.isValid() && !m_fetching && onFetch && m_open.size() < m_total;
}

void TodoListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Set before the call, so that a view asking again meanwhile is turned away. It stays set
    // until appendOpen or setLists clears it.
    m_fetching = true;
    // The number of loaded open rows is the offset of the next page.
    onFetch(int(m_open.size()));
}

int TodoListModel::rowCount(const QModelIndex &) const
{
    const int open = loadedOpen();
    if (!m_withDone)
        return open;
    // With 3 open and 2 done this gives 3 + 1 + 1 + 2 = 7 rows; with none open the gap goes and 3
    // remain.
    return open + (open > 0 ? 1 : 0) + 1 + int(m_done.size());
}

// Turns a row number into its kind and to-do, and must agree with the count in rowCount. After the
// open rows are taken off, the rest is read as gap, caption and done: with 3 open, row 3 is the
// gap, 4 the caption and 5 the first done to-do.
TodoListModel::Item TodoListModel::item(int row) const
{
    if (row < m_open.size())
        return {Open, m_open[row]};
    row -= int(m_open.size());
    if (!m_open.isEmpty()) {
        if (row == 0)
            return {Gap, Todo()};
        --row;
    }
    if (row == 0)
        return {Caption, Todo()};
    return {Done, m_done.value(row - 1)};
}

QVariant TodoListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Only the title is offered as data; the delegate reads the full record through item()
    // instead.
    if (role == Qt::DisplayRole)
        return item(index.row()).todo.title;
    return {};
}

namespace {

// Paints the four kinds of row from the model's item(). Open and done rows share one layout: a
// circle at the left, trailing details taken from the right, and the title in the space between.
class TodoDelegate : public QStyledItemDelegate {
public:
    explicit TodoDelegate(TodoListModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    // One height for every kind of row, gap and caption included, because the list view is set to
    // uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, 34}; }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const TodoListModel::Item item = m_model->item(index.row());
        const QRect r = opt.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (item.kind == TodoListModel::Gap) {
            p->restore();
            return;
        }
        if (item.kind == TodoListModel::Caption) {
            QFont f = vFont(10, QFont::Bold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
            p->setFont(f);
            p->setPen(Vexo::faint);
            p->drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("RECENTLY DONE"));
            p->restore();
            return;
        }
        const Todo &t = item.todo;
        const bool done = item.kind == TodoListModel::Done;
        // A to-do just ticked looks like a done one while its save is still to come, although it
        // remains an open row.
        const bool completing = t.id && m_model->completing.contains(*t.id);
        if (!done && (opt.state & QStyle::State_MouseOver)) {
            p->setPen(Qt::NoPen);
            p->setBrush(withAlphaF(Vexo::purple, 0.10));
            p->drawRoundedRect(QRectF(r).adjusted(0, 1, 0, -1), 8, 8);
        }
        const QRect circle(r.left() + 6, r.center().y() - 8, 16, 16);
        if (done || completing) {
            p->setPen(Vexo::ok);
            p->setFont(iconFont(16));
            p->drawText(circle.adjusted(-1, -1, 1, 1), Qt::AlignCenter, glyphText(QStringLiteral("check_circle")));
        } else {
            p->setPen(QPen(swatchColor(todoPriorityColor(t.priority)), 1.6));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(QRectF(circle).adjusted(1, 1, -1, -1));
        }
        // The right end of the free space, which the lambda below moves left with each item it
        // draws.
        int right = r.right() - 6;
        // Trailing: completion day for done rows; due time and project tag for open ones.
        auto trailing = [&](const QString &s, const QColor &c, const QFont &f, bool pill = false) {
            if (s.isEmpty())
                return;
            // A pill adds 12 for its padding. A 40 wide tag ending at 294 thus takes 242 to 294,
            // and the next item ends at 234.
            const int w = QFontMetrics(f).horizontalAdvance(s) + (pill ? 12 : 0);
            const QRect tr(right - w, r.top(), w, r.height());
            if (pill) {
                p->setPen(Qt::NoPen);
                p->setBrush(withAlphaF(c, 0.14));
                p->drawRoundedRect(QRectF(tr.left(), r.center().y() - 9, w, 18), 9, 9);
            }
            p->setPen(c);
            p->setFont(f);
            p->drawText(tr, Qt::AlignCenter, s);
            right -= w + 8;
        };
        if (done) {
            trailing(t.completedAt ? t.completedAt->toString(QStringLiteral("d MMM")) : QString(), Vexo::faint,
                     vFont(11));
        } else {
            // Drawn from the outside in: the project tag at the far right, then the due time, then
            // the repeat sign. A project missing from the map gets no tag.
            if (t.projectId && m_model->projects().contains(*t.projectId)) {
                const Project &pr = m_model->projects()[*t.projectId];
                trailing(pr.name, argb(pr.colorValue), vFont(10.5, QFont::DemiBold), true);
            }
            if (t.dueAt) {
                const bool overdue = *t.dueAt < Clock::current();
                // To-dos due today show the time and others the date. Overdue is judged by the
                // exact moment, so one due earlier today shows its time in the error colour.
                const bool sameDay = t.dueAt->date() == Clock::current().date();
                trailing(t.dueAt->toString(sameDay ? QStringLiteral("HH:mm") : QStringLiteral("d MMM")),
                         overdue ? Vexo::err : Vexo::muted, vFont(11, QFont::DemiBold));
            }
            if (t.recurring())
                trailing(glyphText(QStringLiteral("repeat_rounded")), Vexo::faint, iconFont(13));
        }
        QFont f = vFont(12.5);
        f.setStrikeOut(done || completing);
        p->setFont(f);
        p->setPen(done || completing ? Vexo::faint : Vexo::text);
        // What lies between the circle and the last trailing item, never below zero; a longer
        // title ends in an ellipsis.
        const QRect tr(circle.right() + 10, r.top(), qMax(0, right - circle.right() - 12), r.height());
        p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(t.title, Qt::ElideRight, tr.width()));
        p->restore();
    }

private:
    TodoListModel *m_model;
};

// A list view that reports clicks with their place inside the row, and can move a row by dragging.
// Press, move and release share m_pressRow and m_dropRow: a drag begins once the pointer has gone
// far enough on a row that canDrag allows, and from then on the base class sees no moves. Without
// a canDrag callback no drag ever starts.
class ClickList : public QListView {
public:
    std::function<void(const QModelIndex &, const QPoint &)> onClick;
    explicit ClickList(QWidget *parent) : QListView(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // The view measures one row and uses that for all, so a delegate used here must return the
        // same size for each row.
        setUniformItemSizes(true);
        // Sends moves without a pressed button too, so that the row under the pointer can be
        // painted as hovered.
        setMouseTracking(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        viewport()->setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    }

    // Dragging a row: `canDrag(row)` says which rows may move, `onMove(from, to)` gets the drop.
    std::function<bool(int)> canDrag;
    std::function<void(int, int)> onMove;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // A press beside the rows, or with another button, gives -1, which rules out a drag.
        m_pressRow = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()).row() : -1;
        m_pressPos = e->position().toPoint();
        m_dropRow = -1;
        QListView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPoint at = e->position().toPoint();
        // The start distance keeps a slightly shaky click from becoming a drag.
        if (m_dropRow < 0 && m_pressRow >= 0 && (e->buttons() & Qt::LeftButton) &&
            (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance() && canDrag &&
            canDrag(m_pressRow)) {
            m_dropRow = m_pressRow;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        // Moves during a drag are kept from the base class, and each one repaints the viewport to
        // bring the drop line up to date.
        if (m_dropRow >= 0) {
            m_dropRow = dropRowAt(at);
            viewport()->update();
            return;
        }
        QListView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_dropRow >= 0) {
            const int from = m_pressRow, to = dropRowAt(e->position().toPoint());
            // The drag state is cleared before onMove, so whatever the model change triggers
            // already finds the list at rest.
            m_pressRow = m_dropRow = -1;
            viewport()->unsetCursor();
            viewport()->update();
            if (from != to && onMove)
                onMove(from, to);
            return; // a drop is not a click
        }
        const QModelIndex idx = indexAt(e->position().toPoint());
        // The position is made relative to the row's corner, which lets the receiver tell the
        // parts of a row apart.
        if (e->button() == Qt::LeftButton && idx.isValid() && onClick)
            onClick(idx, e->position().toPoint() - visualRect(idx).topLeft());
        QListView::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent *e) override
    {
        QListView::paintEvent(e);
        if (m_dropRow < 0)
            return;
        // Where the row will land: a line over the row it replaces.
        const QRect r = visualRect(model()->index(m_dropRow, 0));
        // Painted on the viewport after the rows, so the line lies on top of them.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Vexo::color(VColor::purpleHi), 2));
        // The line follows the direction: dragging row 1 to 3 puts it below row 3, since the rows
        // between move up, while dragging 3 to 1 puts it above row 1.
        const int y = m_dropRow > m_pressRow ? r.bottom() : r.top() + 1;
        p.drawLine(r.left() + 4, y, r.right() - 4, y);
    }

private:
    // The movable row nearest to `at`.
    int dropRowAt(const QPoint &at) const
    {
        int row = indexAt(at).row();
        // Above the list counts as the first row, and any other empty place as the last.
        if (row < 0)
            row = at.y() < 0 ? 0 : model()->rowCount() - 1;
        // Walks up to a row that may move. With 3 open rows, a release over the caption at row 4
        // passes the gap at 3 and ends at row 2, the last open one.
        while (row > 0 && canDrag && !canDrag(row))
            --row;
        return row;
    }
    int m_pressRow = -1;
    QPoint m_pressPos;
    int m_dropRow = -1; // >= 0 while a row is dragged
};

} // namespace

TodoBlock::TodoBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 8);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    m_count = text(QStringLiteral("0 open"), 12, VColor::muted, QFont::DemiBold);
    head->addWidget(m_count);
    head->addStretch();
    head->addWidget(new VIcon(QStringLiteral("sort_rounded"), 15, VColor::faint));
    m_sortBox = new QComboBox;
    m_sortBox->addItem(QStringLiteral("Manual"), QStringLiteral("manual"));
    m_sortBox->addItem(QStringLiteral("Priority"), QStringLiteral("priority"));
    m_sortBox->addItem(QStringLiteral("Due time"), QStringLiteral("due"));
    m_sortBox->setObjectName(QStringLiteral("todoSort"));
    m_sortBox->setFont(vFont(12));
    head->addWidget(m_sortBox);
    m_eye = new QToolButton;
    m_eye->setAutoRaise(true);
    m_eye->setIconSize(QSize(16, 16));
    m_eye->setCursor(Qt::PointingHandCursor);
    head->addWidget(m_eye);
    col->addLayout(head);

    auto *add = new QHBoxLayout;
    add->setSpacing(8);
    m_quickAdd = new QLineEdit;
    m_quickAdd->setObjectName(QStringLiteral("todoQuickAdd"));
    m_quickAdd->setPlaceholderText(QStringLiteral("Add a to-do and press Enter"));
    m_quickAdd->setFixedHeight(40);
    m_quickAdd->addAction(glyphIcon(QStringLiteral("add"), VColor::faint), QLineEdit::LeadingPosition);
    add->addWidget(m_quickAdd, 1);
    // Opens the full editor for a new to-do, for when a title alone is not enough.
    add->addWidget(button(QStringLiteral("+ time"), {}, ButtonKind::outlined, [this] { dashlinks::editTodo(this); }));
    col->addLayout(add);

    m_model = new TodoListModel(this);
    auto *list = new ClickList(this);
    list->setModel(m_model);
    list->setItemDelegate(new TodoDelegate(m_model, list));
    list->onClick = [this](const QModelIndex &i, const QPoint &pos) { onClicked(i, pos); };
    // In manual order the open rows can be dragged to a new place.
    list->canDrag = [this](int row) {
        return m_sort == QLatin1String("manual") && row >= 0 && row < m_model->loadedOpen();
    };
    list->onMove = [this](int from, int to) { moveTodo(from, to); };
    m_model->onFetch = [this](int offset) { detach(fetchPage(offset)); };
    m_list = list;
    m_allClear = centred(QStringLiteral("All clear! Add your next move above."));
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    // The list is page 0 and the note page 1, the numbers that rebuildRows switches between.
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_allClear);
    col->addWidget(stackHost, 1);

    connect(m_quickAdd, &QLineEdit::returnPressed, this, &TodoBlock::quickAddTodo);
    // activated comes only from the user, so setSort may change the box without an echo of
    // sortChosen.
    connect(m_sortBox, &QComboBox::activated, this, [this](int i) {
        const QString v = m_sortBox->itemData(i).toString();
        m_sort = v.isEmpty() ? QStringLiteral("manual") : v;
        Q_EMIT sortChosen(m_sort);
    });
    connect(m_eye, &QToolButton::clicked, this, [this] {
        setShowDone(!m_showDone);
        Q_EMIT showDoneToggled(m_showDone);
    });
    // Sets the first icon and tooltip of the eye; the rebuild inside does nothing yet, as there is
    // no snapshot.
    setShowDone(true);
}

// Takes a stored choice without telling anyone. A value the box does not know shows its first
// entry, although m_sort keeps it as given.
void TodoBlock::setSort(const QString &sort)
{
    m_sort = sort;
    const int i = m_sortBox->findData(sort);
    m_sortBox->setCurrentIndex(i < 0 ? 0 : i);
}

void TodoBlock::setShowDone(bool show)
{
    m_showDone = show;
    m_eye->setIcon(glyphIcon(show ? QStringLiteral("visibility_rounded") : QStringLiteral("visibility_off_rounded"),
                             show ? VColor::purpleHi : VColor::faint));
    m_eye->setToolTip(show ? QStringLiteral("Hide recently done") : QStringLiteral("Show recently done"));
    rebuildRows();
}

void TodoBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    // The ticks belong to the rows being replaced; the new ones are drawn from what the store
    // holds.
    m_model->completing.clear();
    rebuildRows();
}

void TodoBlock::rebuildRows()
{
    if (!m_s)
        return;
    // Marks pages still being read for the old rows as outdated; fetchPage compares this number
    // when they arrive.
    ++m_listGeneration;
    m_count->setText(QString::number(m_s->openTodos) + QStringLiteral(" open"));
    const bool withDone = m_showDone && !m_s->recentDone.isEmpty();
    m_model->setLists(m_s->todos, m_s->openTodos, m_s->recentDone, withDone, m_s->projects);
    // The note shows only if neither open nor done rows are visible.
    m_stack->setCurrentIndex(m_s->todos.isEmpty() && !withDone ? 1 : 0);
}

QCoro::Task<> TodoBlock::fetchPage(int offset)
{
    QPointer<TodoBlock> self(this);
    // Generation and sort are copied before the wait, as either may change on the block while the
    // page is read.
    const quint64 generation = m_listGeneration;
    const QString sort = m_sort;
    try {
        TodoPage page = co_await dashboardTodoPage(AppDb::instance(), sort, offset, kTodoPage);
        if (self && self->m_listGeneration == generation)
            self->m_model->appendOpen(page.rows);
    } catch (...) {
        // A failure is reported to the model only if the list that asked is still shown; setLists
        // has already ended the request of an older one.
        if (self && self->m_listGeneration == generation)
            self->m_model->fetchFailed();
        throw;
    }
}

void TodoBlock::quickAddTodo()
{
    const QString title = m_quickAdd->text().trimmed();
    // Enter on blanks does nothing, and Enter during a running save would store the title twice.
    if (title.isEmpty() || m_adding)
        return;
    detach(addTodo(title));
}

QCoro::Task<> TodoBlock::addTodo(QString title)
{
    // The to-do shows once it is stored (the write's reload brings it); until then the field
    // keeps its text, and keeps it when the save fails.
    QPointer<TodoBlock> self(this);
    // Kept untrimmed, so it equals the field's text after the save unless the user has typed on.
    const QString typed = m_quickAdd->text();
    m_adding = true;
    Todo t;
    t.title = title;
    QString error;
    try {
        co_await AppDb::instance().saveTodo(t);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Members may be used again only after this test, because the save can outlast the block.
    if (!self)
        co_return;
    m_adding = false;
    if (!error.isEmpty()) {
        showSnack(this, QStringLiteral("Couldn't save the to-do: %1").arg(error), 4000);
        co_return;
    }
    // Words typed during the save differ from `typed` and are left alone.
    if (m_quickAdd->text() == typed)
        m_quickAdd->clear();
}

void TodoBlock::moveTodo(int from, int to)
{
    // Moving makes sense in manual order alone, and both rows must be loaded open ones.
    if (m_sort != QLatin1String("manual") || from < 0 || to < 0 || from >= m_model->loadedOpen() ||
        to >= m_model->loadedOpen() || from == to)
        return;
    // Taken before the move, after which this row holds another to-do.
    const std::optional<qint64> id = m_model->item(from).todo.id;
    if (!id)
        return;
    // Shown in the new order at once; the write stores it, and its reload reads it back.
    m_model->moveOpen(from, to);
    detach(moveDashboardTodo(AppDb::instance(), *id, to));
}

// Only stored open to-dos react: the left part of a row completes the to-do, and the rest opens
// the editor.
void TodoBlock::onClicked(const QModelIndex &index, const QPoint &pos)
{
    const TodoListModel::Item item = m_model->item(index.row());
    if (item.kind != TodoListModel::Open || !item.todo.id)
        return;
    if (pos.x() < 30) {
        // The tick shows for a moment before the write reloads the list.
        const qint64 id = *item.todo.id;
        // A second click during the delay would otherwise start another save.
        if (m_model->completing.contains(id))
            return;
        m_model->completing.insert(id);
        // The set is not part of the model's signals, so the view has to be told to paint the
        // tick.
        m_list->viewport()->update();
        Todo t = item.todo;
        // The block is the timer's context, so the handler cannot run on a destroyed block. The
        // lambda is mutable because complete() changes its own copy, and saveTodoCopy then takes
        // another that lasts until the save ends.
        QTimer::singleShot(950, this, [t]() mutable {
            t.complete();
            detach(saveTodoCopy(t));
        });
        return;
    }
    dashlinks::editTodo(this, item.todo);
}

// ======================= reminders =======================

RemindersBlock::RemindersBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 8);
    auto *head = new QHBoxLayout;
    m_count = text(QStringLiteral("0"), 12, VColor::muted, QFont::DemiBold);
    head->addWidget(m_count);
    head->addStretch();
    head->addWidget(button(QStringLiteral("Add"), QStringLiteral("add"), ButtonKind::outlined,
                           [this] { dashlinks::editReminder(this); }));
    col->addLayout(head);
    auto *host = new QWidget;
    // The list has a host of its own, so clearing it on each snapshot leaves the count and the Add
    // button in place.
    m_body = blockColumn(host, 0);
    col->addWidget(host, 1);
}

void RemindersBlock::apply(const SnapshotPtr &s)
{
    // Counts all reminders, including those the cut below leaves out.
    m_count->setText(QString::number(s->reminders.size()));
    clearLayout(m_body);
    if (s->reminders.isEmpty()) {
        m_body->addWidget(new VEmptyState(QStringLiteral("Nothing to be reminded about."),
                                          QStringLiteral("notifications_none_rounded"),
                                          QStringLiteral("Add a reminder"), [this] { dashlinks::editReminder(this); }));
        return;
    }
    QScrollArea *scroll = nullptr;
    auto *list = scrollColumn(this, &scroll);
    list->setSpacing(0); // each tile keeps its own gap below
    // A long list is cut: the block is a glance, the calendar holds the rest.
    const int shown = int(qMin<qsizetype>(s->reminders.size(), 60));
    for (int i = 0; i < shown; ++i)
        list->addWidget(new ReminderTile(s->reminders[i], QString(), Vexo::purpleHi));
    // With 75 reminders, 60 are shown and this line reads "+15 more".
    if (s->reminders.size() > shown)
        list->addWidget(text(QStringLiteral("+%1 more").arg(s->reminders.size() - shown), 11, VColor::faint));
    list->addStretch();
    m_body->addWidget(scroll);
}

// ======================= notes =======================

void NotesModel::setNotes(QList<Note> notes, const QString &query, const std::optional<QString> &folder)
{
    beginResetModel();
    m_notes = std::move(notes);
    // Holds positions in m_notes and not copies: if notes 0 and 3 of five match, the model has two
    // rows, 0 and 3. The two lists must therefore change together, inside the reset.
    m_rows.clear();
    const QString q = query.toLower();
    for (int i = 0; i < m_notes.size(); ++i) {
        const Note &n = m_notes[i];
        // No folder at all means every note passes, which differs from a folder with an empty
        // name.
        if (folder && n.folder != *folder)
            continue;
        // Both sides are lowered, so the search ignores case; an empty query lets everything
        // through.
        if (!q.isEmpty() && !n.text.toLower().contains(q))
            continue;
        m_rows << i;
    }
    endResetModel();
}

QStringList NotesBlock::foldersOf(const QList<Note> &notes)
{
    QSet<QString> set;
    for (const auto &n : notes)
        if (!n.folder.isEmpty())
            set.insert(n.folder);
    QStringList out(set.begin(), set.end());
    // The set has no fixed order, so without sorting the box could list the folders differently
    // each time. Upper case comes before lower case: "Zoo" stands before "apple".
    std::sort(out.begin(), out.end()); // by character codes
    return out;
}

namespace {

constexpr int kNoteCardH = 118;

class NoteDelegate : public QStyledItemDelegate {
public:
    explicit NoteDelegate(NotesModel *m, QObject *parent) : QStyledItemDelegate(parent), m_model(m) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {300, kNoteCardH}; }

    // Returns a 64 by 64 picture, or a null pixmap if the file cannot be read. Results are kept in
    // the shared pixmap cache, under a prefix that sets them apart from other users' keys, because
    // painting asks for them again on each repaint.
    static QPixmap thumb(const QString &path)
    {
        QPixmap pm;
        const QString key = QStringLiteral("dashthumb:") + path;
        if (QPixmapCache::find(key, &pm))
            return pm;
        QImageReader reader(path);
        const QSize sz = reader.size();
        // Large pictures are scaled while decoding, which saves memory: 4000 by 3000 is read as
        // 128 by 96. A very flat one, such as 10000 by 50, would come out 0 high and is kept at 1.
        if (sz.isValid() && sz.width() > 128)
            reader.setScaledSize(QSize(128, qMax(1, sz.height() * 128 / sz.width())));
        const QImage img = reader.read();
        if (img.isNull())
            return {};
        pm = QPixmap::fromImage(img.scaled(64, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        // Cuts the middle square out: 128 by 96 becomes 85 by 64, and 10 pixels are dropped at the
        // left.
        pm = pm.copy((pm.width() - 64) / 2, (pm.height() - 64) / 2, 64, 64);
        QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const Note &n = m_model->note(index.row());
        // The larger insets at the right and the bottom are the gaps between cards, since the view
        // itself puts no spacing between rows.
        const QRectF card = QRectF(opt.rect).adjusted(0.5, 0.5, -4.5, -8.5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool hover = opt.state & QStyle::State_MouseOver;
        // The pinned look wins over hover, so a pinned card does not change under the pointer.
        p->setBrush(n.pinned ? Vexo::panel2 : (hover ? withAlphaF(Vexo::panel2, 0.7) : Vexo::panel));
        p->setPen(QPen(n.pinned ? withAlphaF(Vexo::purple, 0.5) : withAlphaF(Vexo::line, 0.65), 1));
        p->drawRoundedRect(card, 12, 12);
        const QRect inner = card.toRect().adjusted(12, 9, -12, -9);
        // Pictures sit on the right: up to four that exist, then "+n" for the rest.
        int right = inner.right();
        if (!n.images.isEmpty()) {
            QList<QPixmap> shots;
            for (int i = 0; i < n.images.size() && i < 4; ++i) {
                const QString path = AppDb::resolveAsset(n.images[i]);
                if (QFileInfo::exists(path)) {
                    const QPixmap pm = thumb(path);
                    if (!pm.isNull())
                        shots << pm;
                }
            }
            // Counted from the note's list and not from the pictures found: 6 images give "+2".
            const int extra = int(n.images.size()) - 4;
            if (extra > 0) {
                const QString more = QStringLiteral("+") + QString::number(extra);
                p->setFont(vFont(11, QFont::Bold));
                p->setPen(Vexo::muted);
                const int w = QFontMetrics(p->font()).horizontalAdvance(more) + 6;
                p->drawText(QRect(right - w, inner.top(), w, 64), Qt::AlignCenter, more);
                right -= w + 4;
            }
            // Drawn from last to first while moving left, so the first picture ends up leftmost.
            // Each step of 70 is the 64 wide picture and a gap of 6.
            for (int i = int(shots.size()) - 1; i >= 0; --i) {
                const QRect tr(right - 64, inner.top(), 64, 64);
                QPainterPath clip;
                clip.addRoundedRect(tr, 8, 8);
                // The inner save and restore limit the rounded clip to this one picture.
                p->save();
                p->setClipPath(clip);
                p->drawPixmap(tr, shots[i]);
                p->restore();
                right -= 70;
            }
        }
        int x = inner.left();
        const int rowH = 18;
        if (!n.folder.isEmpty()) {
            p->setPen(Vexo::lilac);
            p->setFont(iconFont(13));
            p->drawText(QRect(x, inner.top(), 14, rowH), Qt::AlignCenter, glyphText(QStringLiteral("folder_rounded")));
            x += 17;
            p->setFont(vFont(11, QFont::DemiBold));
            const int fw = QFontMetrics(p->font()).horizontalAdvance(n.folder);
            p->drawText(QRect(x, inner.top(), fw, rowH), Qt::AlignVCenter, n.folder);
            x += fw + 8;
        }
        // The title lies between the folder at the left and the pin or the pictures at the right;
        // a pin takes 18 from its width.
        int titleRight = right - 4;
        if (n.pinned) {
            p->setPen(Vexo::lilac);
            p->setFont(iconFont(13));
            p->drawText(QRect(titleRight - 14, inner.top(), 14, rowH), Qt::AlignCenter,
                        glyphText(QStringLiteral("push_pin")));
            titleRight -= 18;
        }
        QFont tf = vFont(13, QFont::Bold);
        p->setFont(tf);
        p->setPen(Vexo::text);
        const QRect titleRect(x, inner.top(), qMax(0, titleRight - x), rowH);
        p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(tf).elidedText(n.title(), Qt::ElideRight, titleRect.width()));
        const QString body = n.body();
        // Starts below the title row and leaves the bottom of the card free for the date.
        const QRect bodyRect(inner.left(), inner.top() + rowH + 3, qMax(0, right - 4 - inner.left()),
                             inner.height() - rowH - 20);
        if (!body.isEmpty()) {
            p->setFont(vFont(11.5));
            p->setPen(Vexo::muted);
            // No more than this could show on a card, and the cut keeps the measuring below short
            // for long notes.
            QString shown = body.left(600);
            shown.replace(QLatin1Char('\n'), QStringLiteral("  "));
            const QFontMetrics fm(p->font());
            // Up to four lines, the last cut with an ellipsis.
            QStringList lines;
            QString rest = shown;
            const int maxLines = qMax(1, bodyRect.height() / fm.lineSpacing());
            while (!rest.isEmpty() && lines.size() < maxLines) {
                // Finds how many characters fit: shrinks by a quarter until the text is narrow
                // enough, then grows one at a time. With 100 left and room for 50, it goes 100,
                // 75, 56, 42 and back up to 50. It stops at one character, so each round uses some
                // text and the loop ends.
                int fit = rest.size();
                while (fit > 1 && fm.horizontalAdvance(rest.left(fit)) > bodyRect.width())
                    fit = fit * 3 / 4;
                while (fit < rest.size() && fm.horizontalAdvance(rest.left(fit + 1)) <= bodyRect.width())
                    ++fit;
                int cut = fit;
                if (fit < rest.size()) {
                    const int sp = rest.left(fit).lastIndexOf(QLatin1Char(' '));
                    // Breaks after a space only if that keeps more than half the line: with 50
                    // fitting, a space at 44 cuts at 45, but one at 20 is ignored and the word is
                    // split at 50.
                    if (sp > fit / 2)
                        cut = sp + 1;
                }
                lines << rest.left(cut);
                rest = rest.mid(cut);
            }
            // Text is left over, so some of it is added to the last line to make it too long,
            // which makes elidedText end it with an ellipsis.
            if (!rest.isEmpty() && !lines.isEmpty())
                lines.last() = fm.elidedText(lines.last() + rest.left(40), Qt::ElideRight, bodyRect.width());
            for (int i = 0; i < lines.size(); ++i)
                p->drawText(
                    QRect(bodyRect.left(), bodyRect.top() + i * fm.lineSpacing(), bodyRect.width(), fm.lineSpacing()),
                    Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
        p->setFont(vFont(10.5));
        p->setPen(Vexo::faint);
        p->drawText(QRect(inner.left(), inner.bottom() - 14, inner.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
                    n.updatedAt.toString(QStringLiteral("d MMM · HH:mm")));
        p->restore();
    }

private:
    NotesModel *m_model;
};

} // namespace

NotesBlock::NotesBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("noteSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search notes"));
    m_search->setFixedHeight(34);
    m_search->addAction(glyphIcon(QStringLiteral("search"), VColor::faint), QLineEdit::LeadingPosition);
    row->addWidget(m_search, 1);
    m_folderBox = new QComboBox;
    m_folderBox->setFont(vFont(12));
    m_folderBox->hide();
    row->addWidget(m_folderBox);
    auto *add = vIconButton(QStringLiteral("add"), 18, QStringLiteral("New note"), VColor::purpleHi);
    connect(add, &QToolButton::clicked, this, [this] { dashlinks::editNote(this); });
    row->addWidget(add);
    col->addLayout(row);

    m_model = new NotesModel(this);
    auto *list = new ClickList(this);
    list->setModel(m_model);
    list->setItemDelegate(new NoteDelegate(m_model, list));
    list->onClick = [this](const QModelIndex &i, const QPoint &) { dashlinks::viewNote(this, m_model->note(i.row())); };
    m_list = list;
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(m_list);
    m_emptyHost = new QWidget;
    // Gives the host the column that refilter later casts its layout to.
    blockColumn(m_emptyHost, 0);
    m_stack->addWidget(m_emptyHost);
    col->addWidget(stackHost, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        refilter();
    });
    connect(m_folderBox, &QComboBox::activated, this, [this](int i) {
        // The entry for all folders carries a null variant, which becomes no filter at all.
        const QVariant v = m_folderBox->itemData(i);
        m_folder = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
        refilter();
    });
}

void NotesBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    const QStringList folders = foldersOf(s->notes);
    // Refilling does not touch m_folder, since that changes only through activated, which the user
    // alone triggers.
    m_folderBox->clear();
    m_folderBox->addItem(QStringLiteral("All folders"), QVariant());
    for (const auto &f : folders)
        m_folderBox->addItem(f, f);
    m_folderBox->setVisible(!folders.isEmpty());
    const int at = m_folder ? m_folderBox->findData(*m_folder) : 0;
    m_folderBox->setCurrentIndex(qMax(0, at));
    refilter();
}

void NotesBlock::refilter()
{
    if (!m_s)
        return;
    // Filters the snapshot's full list each time, so widening the search brings back notes that
    // the last query hid.
    m_model->setNotes(m_s->notes, m_query, m_folder);
    if (m_model->rowCount() > 0) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // The cast holds because the constructor gave this host a blockColumn, and nothing here
    // replaces it.
    auto *col = static_cast<QVBoxLayout *>(m_emptyHost->layout());
    clearLayout(col);
    // No notes at all invites writing one, while a search without a match only says so.
    if (m_s->notes.isEmpty())
        col->addWidget(new VEmptyState(QStringLiteral("Nothing written down yet."),
                                       QStringLiteral("sticky_note_2_outlined"), QStringLiteral("Write a note"),
                                       [this] { dashlinks::editNote(this); }));
    else
        col->addWidget(new VEmptyState(QStringLiteral("No notes match that."), QStringLiteral("search_off_rounded")));
    m_stack->setCurrentIndex(1);
}

// ======================= coming up =======================

UpcomingBlock::UpcomingBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 0); }

void UpcomingBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    // The note goes straight into the body; the scroll area is made only when there are rows for
    // it.
    if (s->upcoming.isEmpty()) {
        m_body->addWidget(centred(QStringLiteral("Nothing in the next two weeks.")));
        return;
    }
    QScrollArea *scroll = nullptr;
    auto *list = scrollColumn(this, &scroll);
    for (const EventItem &e : s->upcoming) {
        // The year is left out; a booked event on a Monday reads like "Mon 3 Mar ✓".
        QString trailing = e.startAt.toString(QStringLiteral("ddd d MMM"));
        if (e.booked)
            trailing += QStringLiteral(" ✓");
        list->addWidget(new MiniRow(eventIcon(e.tag), eventTint(e.tag), e.title, trailing,
                                    [] { dashlinks::openSection(PortalSection::events); }));
    }
    list->addStretch();
    m_body->addWidget(scroll);
}

// ======================= this month =======================

MoneyBlock::MoneyBlock(QWidget *parent) : SnapshotBlock(parent)
{
    m_body = blockColumn(this, 4);
    // The whole block is one link to the finances, so the rows need no handlers of their own.
    onTap(this, [] { dashlinks::openSection(PortalSection::finances); });
}

void MoneyBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    // Adds the label and amount as one row. It captures by reference, which is fine as it is used
    // only within this call.
    auto line = [&](const QString &label, double amount, VColor c) {
        auto *row = new QHBoxLayout;
        row->addWidget(text(label, 12.5, VColor::muted));
        row->addStretch();
        row->addWidget(moneyText(amount, 14, c, QFont::Bold));
        m_body->addLayout(row);
    };
    // Together with the stretch at the end this keeps the lines centred in the block's height.
    m_body->addStretch();
    line(QStringLiteral("Income"), s->income, VColor::ok);
    line(QStringLiteral("Expenses"), s->expenses, VColor::err);
    line(QStringLiteral("Subs"), s->subs, VColor::warn);
    m_body->addWidget(vDivider());
    // Subscriptions are taken off apart from the expenses: 1000 income, 400 expenses and 100 subs
    // leave 500. A net of exactly zero still gets the good colour.
    const double net = s->income - s->expenses - s->subs;
    auto *row = new QHBoxLayout;
    row->addWidget(text(QStringLiteral("Net"), 13, VColor::text, QFont::DemiBold));
    row->addStretch();
    row->addWidget(moneyText(net, 18, net >= 0 ? VColor::ok : VColor::err, QFont::ExtraBold));
    m_body->addLayout(row);
    m_body->addStretch();
}

// ======================= today =======================

TodayBlock::TodayBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 0); }

void TodayBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    const QList<Todo> &due = s->dueToday;
    const QList<Reminder> rems = dueReminders(*s);
    // The workout is left out of this test, so an open workout alone does not keep the note away.
    if (due.isEmpty() && s->todayEvents.isEmpty() && rems.isEmpty() && s->habitsTotal == 0) {
        m_body->addWidget(centred(QStringLiteral("Nothing on the plate today. 🎉")));
        return;
    }
    QScrollArea *scroll = nullptr;
    auto *list = scrollColumn(this, &scroll);
    if (s->habitsTotal > 0) {
        // Reaching or passing the total turns the row green.
        const bool all = s->habitsDone >= s->habitsTotal;
        list->addWidget(new MiniRow(QStringLiteral("local_fire_department_rounded"),
                                    all ? Tint(VColor::ok) : Tint(QColor::fromRgba(0xFFFF9F43)),
                                    QStringLiteral("Habits"),
                                    QStringLiteral("%1/%2 done").arg(s->habitsDone).arg(s->habitsTotal),
                                    [] { dashlinks::openSection(PortalSection::habits); }));
    }
    // Comes without a condition, so each list that gets this far has a workout row.
    list->addWidget(new MiniRow(QStringLiteral("fitness_center_rounded"), s->workoutDone ? VColor::ok : VColor::faint,
                                QStringLiteral("Workout"),
                                s->workoutDone ? QStringLiteral("done ✓") : QStringLiteral("not yet"),
                                [] { dashlinks::openSection(PortalSection::workout); }));
    for (int i = 0; i < due.size() && i < 5; ++i) {
        // The handler keeps this copy, since it may run after the snapshot has been replaced.
        const Todo t = due[i];
        // Relies on dueToday holding only to-dos with a due time. The snapshot's clock is used, so
        // the rows are judged at one moment.
        const bool overdue = *t.dueAt < s->now;
        QPointer<TodayBlock> self(this);
        list->addWidget(new MiniRow(
            QStringLiteral("check_circle_outline_rounded"), overdue ? VColor::err : VColor::purpleHi, t.title,
            overdue ? QStringLiteral("overdue") : t.dueAt->toString(QStringLiteral("HH:mm")), [self, t] {
                if (self)
                    dashlinks::editTodo(self, t);
            }));
    }
    // Each kind has its own limit, 5 to-dos, 4 events and 4 reminders, so a long one cannot crowd
    // out the rest.
    for (int i = 0; i < s->todayEvents.size() && i < 4; ++i) {
        const EventItem &e = s->todayEvents[i];
        list->addWidget(new MiniRow(eventIcon(e.tag), eventTint(e.tag), e.title,
                                    e.allDay ? QStringLiteral("all day") : e.startAt.toString(QStringLiteral("HH:mm")),
                                    [] { dashlinks::openSection(PortalSection::events); }));
    }
    for (int i = 0; i < rems.size() && i < 4; ++i) {
        const Reminder r = rems[i];
        QPointer<TodayBlock> self(this);
        list->addWidget(new MiniRow(QStringLiteral("notifications_active_rounded"), VColor::warn, r.title,
                                    r.remindAt.toString(QStringLiteral("HH:mm")), [self, r] {
                                        if (self)
                                            dashlinks::editReminder(self, r);
                                    }));
    }
    list->addStretch();
    m_body->addWidget(scroll);
}

// ======================= journal =======================

namespace {

// A mood button that paints itself. It has no checked state in Qt's sense: JournalBlock::apply
// sets `chosen` from the stored entry, so the face shows what was saved and not what was clicked.
class FaceButton : public QToolButton {
public:
    FaceButton(const QString &face, QWidget *parent) : QToolButton(parent), m_face(face)
    {
        setFixedSize(40, 36);
        setCursor(Qt::PointingHandCursor);
    }
    void setChosen(bool c)
    {
        m_chosen = c;
        update();
    }
    bool chosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The chosen look comes before hover, so a chosen face stays the same under the pointer.
        p.setBrush(m_chosen ? withAlphaF(Vexo::purpleDeep, 0.5)
                            : (underMouse() ? withAlphaF(Vexo::purple, 0.12) : Qt::transparent));
        p.setPen(QPen(m_chosen ? Vexo::purpleHi : withAlphaF(Vexo::line, 0.7), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QFont f = font();
        f.setPixelSize(m_chosen ? 19 : 16);
        p.setFont(f);
        p.setPen(Vexo::text);
        p.drawText(rect(), Qt::AlignCenter, m_face);
    }

private:
    QString m_face;
    bool m_chosen = false;
};

} // namespace

JournalBlock::JournalBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 6);
    col->addStretch();
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    const QStringList faces{QStringLiteral("😖"), QStringLiteral("😕"), QStringLiteral("😐"), QStringLiteral("🙂"),
                            QStringLiteral("😄")};
    // Moods run from 1 to 5, with 0 for none, hence the index one lower for the face. The object
    // name holds the same number.
    for (int m = 1; m <= 5; ++m) {
        auto *b = new FaceButton(faces[m - 1], this);
        b->setObjectName(QStringLiteral("mood%1").arg(m));
        connect(b, &QToolButton::clicked, this, [this, m] {
            // Without a snapshot neither the day nor an existing entry is known, so nothing can be
            // saved.
            if (!m_s)
                return;
            const int mood = m_s->todayEntry ? m_s->todayEntry->mood : 0;
            // The entry is built anew for the snapshot's day, so text and photo are carried over;
            // otherwise a tap on a face would send them to the save empty.
            JournalEntry e(dayKey(m_s->now.date()), m_s->todayEntry ? m_s->todayEntry->text : QString());
            e.photoPath = m_s->todayEntry ? m_s->todayEntry->photoPath : QString();
            // Tapping the current mood takes it back: with 3 stored, a tap on 3 saves 0 and a tap
            // on 4 saves 4.
            e.mood = m == mood ? 0 : m;
            detach(saveJournalCopy(e));
        });
        m_faces << b;
        row->addWidget(b);
    }
    row->addStretch();
    col->addLayout(row);
    m_line = text(QStringLiteral("Tap a mood, or write about today →"), 11.5, VColor::muted);
    onTap(m_line, [] { dashlinks::openSection(PortalSection::journal); });
    col->addWidget(m_line);
    col->addStretch();
}

void JournalBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    const int mood = s->todayEntry ? s->todayEntry->mood : 0;
    // The cast is sound because the constructor puts only FaceButtons in this list. A mood of 0
    // matches no face.
    for (int i = 0; i < m_faces.size(); ++i)
        static_cast<FaceButton *>(m_faces[i])->setChosen(mood == i + 1);
    m_line->setText(s->streak < 1 ? QStringLiteral("Tap a mood, or write about today →")
                                  : QStringLiteral("🔥 ") + QString::number(s->streak) +
                                        QStringLiteral("-day streak · write more →"));
}

// ======================= goals =======================

GoalsBlock::GoalsBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 0); }

void GoalsBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    if (s->goals.isEmpty()) {
        auto *l = centred(QStringLiteral("No active goals — set one →"));
        onTap(l, [] { dashlinks::openSection(PortalSection::goals); });
        m_body->addWidget(l);
        return;
    }
    QScrollArea *scroll = nullptr;
    auto *list = scrollColumn(this, &scroll);
    list->setSpacing(10);
    for (const Goal &g : s->goals) {
        // A goal without an id cannot have milestones in the map, and one missing from it gets an
        // empty list.
        const QList<GoalMilestone> ms = g.id ? s->milestones.value(*g.id) : QList<GoalMilestone>{};
        int done = 0;
        for (const auto &m : ms)
            done += m.done ? 1 : 0;
        // Title and bar share one widget, so a tap anywhere on the entry counts.
        auto *entry = new QWidget;
        auto *col = new QVBoxLayout(entry);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(5);
        auto *row = new QHBoxLayout;
        auto *title = text(g.title, 12.5, VColor::text, QFont::DemiBold);
        // With its width hint ignored, a long title gives way to the period label instead of
        // widening the row.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title, 1);
        row->addWidget(text(dash::goalPeriodLabel(g.period, g.quarter, g.year), 10.5, VColor::faint));
        col->addLayout(row);
        col->addWidget(new ThinBar(dash::goalProgress(int(ms.size()), done, g.done()), Tint(argb(g.colorValue)), 5));
        onTap(entry, [] { dashlinks::openSection(PortalSection::goals); });
        list->addWidget(entry);
    }
    list->addStretch();
    m_body->addWidget(scroll);
}

// ======================= focus =======================

FocusBlock::FocusBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *col = new QVBoxLayout;
    col->addStretch();
    m_today = text(QStringLiteral("0m"), 26, VColor::text, QFont::Black);
    m_today->setFont(vFont(26, QFont::Black, true));
    col->addWidget(m_today);
    m_week = text(QString(), 11, VColor::muted);
    col->addWidget(m_week);
    col->addStretch();
    row->addLayout(col, 1);
    // Kept apart from the texts, so refresh can swap the button without touching the figures.
    m_right = new QHBoxLayout;
    row->addLayout(m_right);
    connect(&FocusService::instance(), &FocusService::changed, this, [this] {
        // Only the switch between idle and active matters here; the seconds belong to the timer block.
        const bool idle = !FocusService::instance().active();
        // The property holds the state that refresh last drew; before the first refresh it is
        // unset and reads as false. Comparing with it avoids rebuilding the button on each tick.
        if (idle != property("idle").toBool())
            refresh();
    });
}

void FocusBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    m_today->setText(dash::minutesLabel(s->focusToday));
    m_week->setText(QStringLiteral("focused today · ") + dash::minutesLabel(s->focusWeek) +
                    QStringLiteral(" this week"));
    refresh();
}

void FocusBlock::refresh()
{
    clearLayout(m_right);
    FocusService &f = FocusService::instance();
    // Idle needs both: no running start time and nothing accumulated. A session with time already
    // on it thus still shows the remaining time.
    const bool idle = !f.startedAt() && f.accumulatedMs() == 0;
    setProperty("idle", idle);
    if (idle) {
        // Starting is followed by a refresh, so the button gives way to the remaining time at
        // once.
        m_right->addWidget(button(QString::number(f.minutes) + QStringLiteral(" min"),
                                  QStringLiteral("play_arrow_rounded"), ButtonKind::filled, [this] {
                                      FocusService::instance().start();
                                      refresh();
                                  }));
    } else {
        // The label is read once and stands still until the next refresh; a tap leads to the focus
        // section.
        auto *b =
            button(f.remainingLabel(), {}, ButtonKind::outlined, [] { dashlinks::openSection(PortalSection::focus); });
        b->setFont(vFont(13, QFont::Bold));
        m_right->addWidget(b);
    }
}

// ======================= reading =======================

ReadingBlock::ReadingBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 4); }

void ReadingBlock::apply(const SnapshotPtr &s)
{
    clearLayout(m_body);
    if (s->reading.isEmpty()) {
        m_body->addWidget(new VEmptyState(QStringLiteral("Nothing on the go."), QStringLiteral("menu_book_rounded"),
                                          QStringLiteral("Pick a book"),
                                          [] { dashlinks::openSection(PortalSection::backlog); }));
        return;
    }
    m_body->addStretch();
    for (const Book &b : s->reading) {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new VIcon(QStringLiteral("menu_book_rounded"), 15, VColor::purpleHi));
        auto *col = new QVBoxLayout;
        col->setSpacing(3);
        auto *title = text(b.title, 12, VColor::text, QFont::DemiBold);
        // A long title may be cut and so cannot push the percentage out of the row.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        col->addWidget(title);
        // Without a value there is neither a bar nor a percentage, and the division below is not
        // reached.
        const auto pct = dash::bookPercent(b.pages, b.pagesRead);
        // The cast avoids whole-number division, which would give 0 for any unfinished book. The
        // clamp keeps the bar in range, so 120 pages read of 100 fill it exactly.
        if (pct)
            col->addWidget(new ThinBar(std::clamp(double(b.pagesRead) / b.pages, 0.0, 1.0), VColor::purpleHi, 4));
        row->addLayout(col, 1);
        if (pct)
            row->addWidget(text(QString::number(*pct) + QLatin1Char('%'), 11, VColor::muted, QFont::DemiBold));
        onTap(line, [] { dashlinks::openSection(PortalSection::backlog); });
        m_body->addWidget(line);
    }
    m_body->addStretch();
}

// ======================= quick launch =======================

QuickLaunchTile::QuickLaunchTile(const QString &name, const QString &imagePath, std::function<void()> onTap,
                                 QWidget *parent)
    : QWidget(parent), m_name(name), m_imagePath(imagePath), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    if (!imagePath.isEmpty() && QFileInfo::exists(imagePath)) {
        QImageReader r(imagePath);
        const QSize sz = r.size();
        // Wide covers are reduced while decoding, which keeps memory low for large files; 1800 by
        // 1200 is read as 900 by 600. Without a readable file the cover stays null and paintEvent
        // draws an icon.
        if (sz.isValid() && sz.width() > 900)
            r.setScaledSize(QSize(900, sz.height() * 900 / sz.width()));
        m_cover = QPixmap::fromImage(r.read());
    }
}

int QuickLaunchTile::playSize(const QSize &tile)
{
    // 44 percent of the shorter side, kept between 26 and 46: a side of 80 gives 35, one of 50
    // would give 22 and gets 26, and 200 gets 46. Painting and hit testing both use it, so the
    // button reacts exactly where it is seen.
    return std::clamp(int(qMin(tile.width(), tile.height()) * 0.44), 26, 46);
}

void QuickLaunchTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The margin of 2 leaves room for the growth on hover, which is 1.68 a side when this box is
    // 96 wide.
    QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_hover) {
        const double dx = r.width() * 0.0175, dy = r.height() * 0.0175;
        r.adjust(-dx, -dy, dx, dy);
        // Glow.
        for (int i = 4; i >= 1; --i) {
            // Four strokes of width 8, 6, 4 and 2 lie over each other, so the faint colour adds up
            // towards the edge and fades outwards.
            p.setPen(QPen(withAlphaF(Vexo::purple, 0.10), i * 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 8, 8);
        }
    }
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, Vexo::bg2);
    if (!m_cover.isNull()) {
        // The cover fills the box and what sticks out is hidden by the clip, so the picture is
        // never distorted.
        const QSize s = m_cover.size().scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding);
        p.drawPixmap(QRectF(r.center().x() - s.width() / 2.0, r.center().y() - s.height() / 2.0, s.width(), s.height()),
                     m_cover, QRectF(m_cover.rect()));
    } else {
        p.setPen(Vexo::faint);
        p.setFont(iconFont(20));
        p.drawText(r, Qt::AlignCenter, glyphText(QStringLiteral("videogame_asset_rounded")));
    }
    // Darkens the lower half for the name: strongest at the bottom edge and gone at the centre,
    // above which it stays transparent.
    QLinearGradient grad(r.bottomLeft(), QPointF(r.left(), r.center().y()));
    grad.setColorAt(0, QColor(0, 0, 0, 0xCC));
    grad.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, grad);
    if (m_hover)
        p.fillRect(r, QColor(0, 0, 0, int(0.42 * 255)));
    p.setFont(vFont(11.5, QFont::Bold));
    const QRectF nameRect(r.left() + 8, r.top(), r.width() - 16, r.height() - 6);
    p.setPen(QColor(0, 0, 0, 160));
    // A dark copy one pixel lower serves as a shadow, which keeps the white name readable on
    // bright covers.
    p.drawText(nameRect.translated(0, 1), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, m_name);
    p.setPen(withAlphaF(Qt::white, m_hover ? 0.75 : 1.0));
    p.drawText(nameRect, Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, m_name);
    // Ends the clip before the border is drawn; otherwise the outer half of the line would be cut
    // off.
    p.restore();
    p.setPen(QPen(m_hover ? Vexo::purpleHi : Vexo::line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 8, 8);
    if (m_hover) {
        const int s = playSize(size());
        // Centred on the box, whose middle does not shift when it grows, so it is also the middle
        // that mouseReleaseEvent tests against.
        const QRectF c(r.center().x() - s / 2.0, r.center().y() - s / 2.0, s, s);
        p.setBrush(Vexo::purple);
        p.setPen(QPen(withAlphaF(Qt::white, 0.85), 2));
        p.drawEllipse(c);
        p.setPen(Qt::white);
        p.setFont(iconFont(int(s * 0.62)));
        p.drawText(c, Qt::AlignCenter, glyphText(QStringLiteral("play_arrow_rounded")));
    } else {
        const QRectF badge(r.right() - 4 - 19, r.bottom() - 4 - 19, 19, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.55 * 255)));
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.setFont(iconFont(13));
        p.drawText(badge, Qt::AlignCenter, glyphText(QStringLiteral("play_arrow_rounded")));
    }
}

void QuickLaunchTile::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void QuickLaunchTile::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void QuickLaunchTile::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_onTap)
        return;
    // With a pointer only the play button launches; a tap without hover launches from anywhere.
    if (m_hover) {
        const int s = playSize(size());
        // The square around the painted circle, so its corners count as well.
        const QRectF c(width() / 2.0 - s / 2.0, height() / 2.0 - s / 2.0, s, s);
        if (!c.contains(e->position()))
            return;
    }
    m_onTap();
}

GamingBlock::GamingBlock(QWidget *parent) : SnapshotBlock(parent) { m_body = blockColumn(this, 6); }

void GamingBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    clearLayout(m_body);
    if (s->picks.isEmpty()) {
        m_body->addStretch();
        // Both texts lead to the same dialog, which explains the missing library when it has
        // nothing to list.
        auto *b = button(s->launchers.isEmpty() ? QStringLiteral("Scan your library in Gaming first")
                                                : QStringLiteral("Pick up to 3 games to launch from here"),
                         QStringLiteral("videogame_asset_rounded"), ButtonKind::outlined, [this] { pickGames(); });
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(b);
        row->addStretch();
        m_body->addLayout(row);
        m_body->addStretch();
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (const Launcher &l : s->picks) {
        QPointer<GamingBlock> self(this);
        auto *tile = new QuickLaunchTile(l.name, AppDb::resolveAsset(l.imagePath), [self, l] {
            // The game is launched first and the block tested after, so a vanished block only
            // loses the error message.
            if (const auto err = launchGame(l); err && self)
                showSnack(self, *err);
        });
        tile->setToolTip(QStringLiteral("Launch ") + l.name);
        row->addWidget(tile, 1);
        row->addSpacing(8);
    }
    m_body->addLayout(row, 1);
    auto *change = text(QStringLiteral("Change picks →"), 11.5, VColor::purpleHi, QFont::DemiBold);
    onTap(change, [this] { pickGames(); });
    m_body->addWidget(change);
}

void GamingBlock::pickGames()
{
    if (!m_s)
        return;
    // Starts with the current picks, and the checkboxes below add to it or take from it.
    QList<qint64> chosen;
    for (const auto &l : m_s->picks)
        if (l.id)
            chosen << *l.id;
    // A copy, because a new snapshot may replace m_s while the dialog runs its own event loop.
    const QList<Launcher> all = m_s->launchers;
    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("Quick-launch games"));
    auto *col = new QVBoxLayout(&dlg);
    col->addWidget(vLabel(QStringLiteral("Quick-launch games"), TextRole::titleLarge));
    auto *content = new QWidget;
    content->setFixedSize(400, 380);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(
        text(all.isEmpty() ? QStringLiteral("No installed games yet - scan your library in the Gaming section first.")
                           : QStringLiteral("Pick up to 3 installed games to launch from the dashboard."),
             12, VColor::muted));
    QScrollArea *scroll = nullptr;
    auto *list = scrollColumn(content, &scroll);
    QList<QCheckBox *> boxes;
    for (const Launcher &l : all) {
        auto *box = new QCheckBox(l.name + QStringLiteral("\n") + l.source);
        box->setChecked(l.id && chosen.contains(*l.id));
        const std::optional<qint64> id = l.id;
        // `chosen` is taken by reference, which holds because the dialog and its boxes end before
        // this function does.
        QObject::connect(box, &QCheckBox::clicked, box, [box, id, &chosen](bool on) {
            if (!id)
                return;
            if (on) {
                // By the time clicked arrives the box is already ticked, so a fourth pick has to
                // be unticked again. setChecked does not send clicked, so this handler is not
                // entered a second time.
                if (chosen.size() < 3)
                    chosen << *id;
                else
                    box->setChecked(false);
            } else {
                chosen.removeAll(*id);
            }
        });
        list->addWidget(box);
    }
    list->addStretch();
    inner->addWidget(scroll, 1);
    col->addWidget(content);
    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonKind(cancel, ButtonKind::text);
    auto *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dlg, &QDialog::accept);
    col->addWidget(buttons);
    // Leaving any other way than Save drops the changes, since `chosen` is only local.
    if (dlg.exec() != QDialog::Accepted)
        return;
    QStringList ids;
    // Ids go in the order they were picked, earlier picks first, giving a text like "3,8,12"; no
    // picks give an empty text.
    for (qint64 id : chosen)
        ids << QString::number(id);
    detach(setSettingTask(QString::fromLatin1(dash_settings::kGamePicks), ids.join(QLatin1Char(','))));
}

// ======================= movies & series =======================

MediaBlock::MediaBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // The word passed here serves twice: as the dialog's wording and as the type stored with the
    // item.
    row->addWidget(button(QStringLiteral("+ Movie"), QStringLiteral("local_movies_rounded"), ButtonKind::filled,
                          [this] { quickAdd(QStringLiteral("Movie")); }));
    row->addWidget(button(QStringLiteral("+ Series"), QStringLiteral("tv_rounded"), ButtonKind::outlined,
                          [this] { quickAdd(QStringLiteral("Series")); }));
    row->addStretch();
}

void MediaBlock::quickAdd(const QString &type)
{
    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("Add ") + type);
    auto *col = new QVBoxLayout(&dlg);
    col->addWidget(vLabel(QStringLiteral("Add ") + type, TextRole::titleLarge));
    col->addWidget(text(type + QStringLiteral(" title"), 11.5, VColor::muted));
    auto *field = new QLineEdit;
    field->setFixedWidth(360);
    field->setPlaceholderText(QStringLiteral("Lands in your watch list"));
    col->addWidget(field);
    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonKind(cancel, ButtonKind::text);
    auto *add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(add, &QPushButton::clicked, &dlg, &QDialog::accept);
    // Enter in the field works like the Add button.
    QObject::connect(field, &QLineEdit::returnPressed, &dlg, &QDialog::accept);
    col->addWidget(buttons);
    field->setFocus();
    // A blank title is treated like Cancel and closes the dialog without a message.
    if (dlg.exec() != QDialog::Accepted || field->text().trimmed().isEmpty())
        return;
    MediaItem m;
    m.name = field->text().trimmed();
    m.type = type;
    // The item is copied into the coroutine, and the block serves only as a guarded place for the
    // message after the save.
    detach(saveMediaCopy(m, QPointer<QWidget>(this)));
}

} // namespace vexo
