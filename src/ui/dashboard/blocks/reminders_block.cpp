/*
 * Shows reminders as a painted list under a head with their count and an Add button. apply() hands
 * the snapshot's reminders to the model and chooses between the list and the empty state; the
 * delegate then measures and paints the rows straight from the model, with no widget per row. A
 * click on the quick action completes or advances the reminder, and one elsewhere opens the
 * editor. Neither touches the model, which changes when apply() brings new rows. The sums in
 * rowHeight() and the steps in paint() have to match, since a row gets its height before it is
 * drawn.
 */
#include "ui/dashboard/blocks/reminders_block.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/ops/reminder_ops.h"
#include "services/error_log.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/dash_links.h"
#include "ui/kit/icons.h"
#include "ui/kit/painted_list.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_text.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>

namespace vexo {

using namespace kit;
using namespace dashblocks;

namespace {

// A row: a card with the bell, the title in up to two lines, the moment, the repeat rule, then
// the time left and the quick action; a gap below each card.
constexpr int kPadX = 12, kPadY = 10, kGap = 7, kBell = 20, kAction = 30, kRelGap = 10;

QFont titleFont() { return vFont(13.5, QFont::DemiBold); }
QFont momentFont() { return vFont(11.5); }
QFont relFont() { return vFont(12, QFont::Bold); }

// Overdue wins over notified: a reminder that is both gets the error colour. The bell, the moment
// and the time left all use the result.
QColor stateColor(const Reminder &r)
{
    if (r.overdue())
        return Vexo::err;
    return r.notifiedAt ? Vexo::warn : Vexo::purpleHi;
}

// The reminder is taken by value, so the coroutine keeps its own copy even if the model's rows are
// replaced while the save is running. saveReminder() gets the changed copy together with the one
// first loaded.
QCoro::Task<> actOn(Reminder loaded)
{
    // A one-off reminder is marked done; a repeating one skips to its next moment.
    Reminder r = loaded;
    if (r.repeat == RepeatRule::none)
        r.done = true;
    else
        r.advance();
    co_await ops::saveReminder(AppDb::instance(), r, loaded);
}

class ReminderDelegate : public QStyledItemDelegate {
public:
    // The view is the parent and so owns the delegate; setItemDelegate() alone would not take
    // ownership.
    ReminderDelegate(RemindersModel *m, QListView *view) : QStyledItemDelegate(view), m_model(m), m_view(view) {}

    // The room of the title and the moment: from after the bell to before the time left. The
    // lines are wrapped and drawn in the same room, so none runs past it.
    static int titleWidth(int rowWidth, int relAdvance)
    {
        // For a row 400 wide and a time left of 50, the action starts at 400 - 4 - 4 - 8 - 30 =
        // 354, and 354 - 10 - 50 - 10 - 42 leaves 242 for the text. The height passed in has no
        // effect on left().
        const int actionLeft = RemindersBlock::actionRect(QSize(rowWidth - 4, kAction)).left();
        return actionLeft - kRelGap - relAdvance - 10 - (kPadX + kBell + 10);
    }

    static QStringList titleLines(const Reminder &r, int rowWidth)
    {
        // Width, font and line limit must stay the same as in titleLineCount(), or a title could
        // get the height of one line and be drawn in two. The floor of 40 keeps the width positive
        // in a very narrow row.
        const int relAdvance = qRound(lineAdvance(relFont(), relativeLabel(r.remindAt, Clock::current())));
        return clampLines(r.title, titleFont(), std::max(40, titleWidth(rowWidth, relAdvance)), 2);
    }

    // Heights are asked for every row on each layout (a reload, a resize, a palette switch), and
    // wrapping a title is the costly part: the line count is kept per title and width.
    int titleLineCount(const Reminder &r, int rowWidth) const
    {
        const int relAdvance = qRound(lineAdvance(relFont(), relativeLabel(r.remindAt, Clock::current())));
        const int width = std::max(40, titleWidth(rowWidth, relAdvance));
        const auto key = std::make_pair(r.title, width);
        // The time left is not in the key itself but acts through the width: a longer label
        // narrows the title and leads to another entry. Reminders with the same title and width
        // share one.
        if (const auto it = m_lineCounts.constFind(key); it != m_lineCounts.cend())
            return *it;
        // Each new width adds an entry per title, so repeated resizing would let the table grow
        // without end. Starting over costs no more than wrapping the titles again.
        if (m_lineCounts.size() > 50000)
            m_lineCounts.clear();
        // An empty wrapping result still counts as one line, so the row keeps room for a title.
        const int lines = int(std::max<qsizetype>(1, clampLines(r.title, titleFont(), width, 2).size()));
        m_lineCounts.insert(key, lines);
        return lines;
    }

    // Adds up what paint() steps through from top to bottom. With a title line of 20 and a moment
    // line of 16, two title lines and a repeat rule make 10 + 40 + 3 + 16 + 19 + 10 + 7 = 105.
    int rowHeight(const Reminder &r, int rowWidth) const
    {
        const int lines = titleLineCount(r, rowWidth);
        int h = kPadY + lines * QFontMetrics(titleFont()).lineSpacing() + 3 + QFontMetrics(momentFont()).lineSpacing();
        if (r.repeat != RepeatRule::none)
            h += 3 + 16;
        return h + kPadY + kGap;
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Titles wrap to the viewport's width, not to the nominal 300 returned here, so the
        // heights hold for one viewport width and must be asked for again after a resize.
        return {300, rowHeight(m_model->reminder(index.row()), m_view->viewport()->width())};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const Reminder &r = m_model->reminder(index.row());
        const QColor state = stateColor(r);
        // Four pixels stay free at the right. titleWidth() and titleLines() expect the full width,
        // hence the + 4 in the calls below.
        const QRect row = opt.rect.adjusted(0, 0, -4, 0);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The half pixel puts the one-pixel border on the pixel grid, so antialiasing does not
        // smear it over two. The gap is taken off the bottom, as rowHeight() includes it in the
        // row.
        const QRectF box = QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5 - kGap);
        const bool hover = opt.state & QStyle::State_MouseOver;
        p->setBrush(hover ? Vexo::panel2 : Vexo::panel);
        p->setPen(QPen(r.overdue() ? withAlphaF(Vexo::err, 0.5) : withAlphaF(Vexo::line, 0.65), 1));
        p->drawRoundedRect(box, 11, 11);

        int x = row.left() + kPadX;
        int y = row.top() + kPadY;
        p->setPen(state);
        p->setFont(iconFont(kBell));
        p->drawText(QRect(x, y, kBell, kBell), Qt::AlignCenter,
                    glyphText(r.notifiedAt ? QStringLiteral("notifications_active_rounded")
                                           : QStringLiteral("notifications_none_rounded")));
        x += kBell + 10;

        // Right side: the quick action, then the time left before it.
        const QRect action = RemindersBlock::actionRect(row.size()).translated(row.topLeft());
        const bool once = r.repeat == RepeatRule::none;
        p->setPen(Vexo::muted);
        p->setFont(iconFont(19));
        p->drawText(action, Qt::AlignCenter,
                    glyphText(once ? QStringLiteral("check_rounded") : QStringLiteral("skip_next_rounded")));
        const QString rel = relativeLabel(r.remindAt, Clock::current());
        p->setFont(relFont());
        p->setPen(state);
        const int relW = QFontMetrics(relFont()).horizontalAdvance(rel);
        const int cardH = row.height() - kGap;
        p->drawText(QRect(action.left() - kRelGap - relW, row.top(), relW, cardH), Qt::AlignVCenter, rel);

        const int textW = std::max(40, titleWidth(row.width() + 4, qRound(lineAdvance(relFont(), rel))));
        p->setFont(titleFont());
        p->setPen(Vexo::text);
        const int titleH = QFontMetrics(titleFont()).lineSpacing();
        const QStringList lines = titleLines(r, row.width() + 4);
        // y moves down with each line drawn, so the moment follows directly below a title of one
        // line or two.
        for (const QString &l : lines) {
            p->drawText(QRect(x, y, textW, titleH), Qt::AlignLeft | Qt::AlignVCenter, l);
            y += titleH;
        }
        y += 3;
        // The moment and the repeat rule are figures: drawn smaller when narrow, never cut.
        const QString moment = tileMomentText(r.remindAt);
        p->setFont(moneyFitFont(momentFont(), moment, textW));
        p->setPen(state);
        // The height comes from the unshrunk font, as in rowHeight(), so a moment drawn smaller
        // does not shift what follows.
        const int momentH = QFontMetrics(momentFont()).lineSpacing();
        p->drawText(QRect(x, y, textW, momentH), Qt::AlignLeft | Qt::AlignVCenter, moment);
        y += momentH;
        if (r.repeat != RepeatRule::none) {
            y += 3;
            p->setPen(Vexo::purpleHi);
            p->setFont(iconFont(13));
            p->drawText(QRect(x, y, 14, 16), Qt::AlignCenter, glyphText(QStringLiteral("repeat_rounded")));
            const QString repeat = r.repeatLabel();
            p->setFont(moneyFitFont(vFont(11), repeat, textW - 18));
            p->drawText(QRect(x + 18, y, textW - 18, 16), Qt::AlignLeft | Qt::AlignVCenter, repeat);
        }
        p->restore();
    }

private:
    RemindersModel *m_model;
    QListView *m_view;
    mutable QHash<std::pair<QString, int>, int> m_lineCounts;
};

} // namespace

// The reset tells the view to forget its layout and ask for the heights again. References handed
// out by reminder() are no longer valid afterwards.
void RemindersModel::setReminders(QList<Reminder> reminders)
{
    beginResetModel();
    m_rows = std::move(reminders);
    endResetModel();
}

// The delegate reads rows through reminder(); the title is given here for Qt's own uses of the
// display text, such as type-ahead search.
QVariant RemindersModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid() && index.row() < m_rows.size())
        return m_rows[index.row()].title;
    return {};
}

// A row 396 wide and 87 high has a card of 80, which puts the square at x = 396 - 4 - 8 - 30 = 354
// and y = (80 - 30) / 2 = 25. The row's position is not included, so a painter has to translate
// the result.
QRect RemindersBlock::actionRect(const QSize &row)
{
    const int cardH = row.height() - kGap;
    return {row.width() - 4 - 8 - kAction, (cardH - kAction) / 2, kAction, kAction};
}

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

    m_model = new RemindersModel(this);
    auto *list = new PaintedList(this);
    // Rows differ in height (a second title line, the repeat rule); they follow the width.
    list->setUniformItemSizes(false);
    list->setResizeMode(QListView::Adjust);
    list->setModel(m_model);
    list->setItemDelegate(new ReminderDelegate(m_model, list));
    list->onClick = [this](const QModelIndex &i, const QPoint &pos) {
        // Copied out of the model, because a reference would dangle if new rows arrived while the
        // click is still being handled.
        const Reminder r = m_model->reminder(i.row());
        if (actionRect(m_list->visualRect(i).size()).contains(pos))
            runLogged(actOn(r));
        else
            dashlinks::editReminder(this, r);
    };
    m_list = list;
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    // The order matters: the list is page 0 and the empty state page 1, and apply() selects them
    // by number.
    m_stack->addWidget(m_list);
    m_stack->addWidget(new VEmptyState(QStringLiteral("Nothing to be reminded about."),
                                       QStringLiteral("notifications_none_rounded"), QStringLiteral("Add a reminder"),
                                       [this] { dashlinks::editReminder(this); }));
    col->addWidget(stackHost, 1);
}

void RemindersBlock::apply(const SnapshotPtr &s)
{
    m_count->setText(groupedCount(s->reminders.size()));
    m_model->setReminders(s->reminders);
    m_stack->setCurrentIndex(s->reminders.isEmpty() ? 1 : 0);
}

} // namespace vexo
