/*
 * Shows the sidebar sections as rows in four groups and turns clicks, drags and picked times into
 * stored rules and a stored order. apply() brings rules and order in; the rows, made once in the
 * constructor, are then placed in their group's list and redrawn. A drop makes a list emit moved()
 * with positions inside the group, which the card translates into a new m_order, shows and stores.
 * Switch and window changes go through save(), which updates m_rules only once the store has
 * succeeded. Storing is asynchronous, so code that touches the card after a wait checks first that
 * it still exists.
 */
#include "ui/settings/sections_card.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/section_ops.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/settings/card_look.h"
#include "ui/settings/section_row.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/time_pick_dialog.h"
#include "ui/widgets/narrow_window.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Marks a drag as one of these rows; draggedFrom() turns down data without this format.
const char kDragMime[] = "application/x-vexo-section-row";
constexpr int kLongPressMs = 500;

QString groupLabel(NavGroup g) { return g == NavGroup::pinned ? QStringLiteral("PINNED") : navGroupName(g).toUpper(); }

// Keeps the relative order of `order`, so a position in the result is the same position that
// reorderInGroup() and the drag code count in.
QList<PortalSection> groupSections(const QList<PortalSection> &order, NavGroup g)
{
    QList<PortalSection> out;
    for (PortalSection s : order)
        if (sectionGroup(s) == g)
            out.append(s);
    return out;
}
} // namespace

std::optional<QList<PortalSection>> reorderInGroup(const QList<PortalSection> &order, NavGroup group, int from, int to)
{
    // Indexes in `order` that belong to the group. They stay fixed while the members are shuffled
    // among them, which is why sections of other groups never shift.
    QList<int> places;
    for (int i = 0; i < order.size(); ++i)
        if (sectionGroup(order[i]) == group)
            places.append(i);
    if (from < 0 || from >= places.size())
        return std::nullopt;
    QList<PortalSection> members;
    for (int i : places)
        members.append(order[i]);
    const PortalSection moved = members.takeAt(from);
    // `members` is already one shorter here, so its size is the last valid target. Moving the
    // first of three with `to` 5 gives 2, the end of the group.
    const int at = qBound(0, to, int(members.size()));
    if (at == from)
        return std::nullopt;
    members.insert(at, moved);
    QList<PortalSection> out = order;
    // With order A1 B1 A2 A3, moving A's position 0 to 2 gives places 0, 2, 3 and members A2 A3
    // A1, so the result is A2 B1 A3 A1.
    for (int k = 0; k < places.size(); ++k)
        out[places[k]] = members[k];
    return out;
}

QString windowPickerHelp(PortalSection section, bool from)
{
    return sectionLabel(section) +
           (from ? QStringLiteral(" \u2014 available FROM") : QStringLiteral(" \u2014 available UNTIL"));
}

// ---- one group ----

SectionGroupList::SectionGroupList(NavGroup group, QWidget *parent) : QWidget(parent), m_group(group)
{
    // Without this Qt sends the list no drag or drop events.
    setAcceptDrops(true);
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(8);
    m_empty = new QLabel(QStringLiteral("Nothing here."));
    m_empty->setFont(vFont(11.5));
    setTextRole(m_empty, TextRole::faint);
    m_col->addWidget(m_empty);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    // m_pressed is read when the timer fires, so the drag takes the row of the latest press. Its
    // starting value of -1 is turned away by startDrag().
    connect(m_longPress, &QTimer::timeout, this, [this] { startDrag(m_pressed); });
}

void SectionGroupList::setRows(const QList<SectionRow *> &rows)
{
    // The same rows in the same order keep their holders, so applying a snapshot that moves
    // nothing costs no new layout.
    if (rows == m_rows)
        return;
    m_rows = rows;
    relayout();
}

void SectionGroupList::relayout()
{
    // Holders are rebuilt; the rows themselves move between them. Each move passes the style
    // down a row's whole tree again, so a row moves only out of a holder about to go, and a
    // holder joins the list before it takes its row.
    for (SectionRow *r : m_rows)
        if (m_holders.contains(r->parentWidget()))
            r->setParent(this);
    // Deleting a widget deletes its children too, so the rows must have left the old holders by
    // this point.
    for (QWidget *h : m_holders)
        kit::discardWidget(h);
    m_holders.clear();
    m_handles.clear();
    m_empty->setVisible(m_rows.isEmpty());
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *holder = new QWidget;
        m_col->addWidget(holder);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto *handle = new QWidget;
        auto *handleLine = new QHBoxLayout(handle);
        handleLine->setContentsMargins(2, 0, 8, 0);
        handleLine->addWidget(new VIcon(QStringLiteral("drag_indicator_rounded"), 18, VColor::faint));
        handle->setCursor(Qt::OpenHandCursor);
        handle->setToolTip(QStringLiteral("Drag to reorder"));
        // Handles are new after each layout, so the narrow state that setNarrow() remembered has
        // to be applied again.
        handle->setVisible(!m_narrow);
        handle->installEventFilter(this);
        line->addWidget(handle, 0, Qt::AlignVCenter);
        line->addWidget(m_rows[i], 1);
        // The same rows pass here on each layout. Qt does not add a filter twice to one object, so
        // the row's events still reach eventFilter() once.
        m_rows[i]->installEventFilter(this);
        // Showing a row polishes its tree. While the list is hidden its card may still be on
        // its way into the page, which would polish every row once more: the row is then shown
        // when the list is polished, before its layout is first measured.
        if (isVisible())
            m_rows[i]->show();
        // m_rows, m_holders and m_handles run in parallel: index i means the same row in all
        // three. eventFilter() finds an index in one list and startDrag() uses it in another.
        m_holders.append(holder);
        m_handles.append(handle);
    }
}

bool SectionGroupList::event(QEvent *e)
{
    // The base class handles the event first; the rows are shown after it. Show is watched as well
    // as Polish because a list that is polished once and then hidden can be given new rows, and no
    // second Polish need follow.
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::Polish || e->type() == QEvent::Show)
        showRows();
    return done;
}

void SectionGroupList::showRows()
{
    // isHidden() looks at the row's own flag, not at its ancestors. isVisible() would be false for
    // each row while the card itself is not yet on screen.
    for (SectionRow *r : std::as_const(m_rows))
        if (r->isHidden())
            r->show();
}

void SectionGroupList::setNarrow(bool narrow)
{
    m_narrow = narrow;
    for (QWidget *h : m_handles)
        h->setVisible(!narrow);
}

// Counts the other rows whose middle lies above `y`. With middles at 20, 68 and 116 and row 0
// dragged, a drop at 80 passes only the one at 68 and gives 1. Leaving out the dragged row makes
// the result a position after the move, as reorderInGroup() expects.
int SectionGroupList::dropIndexAt(int y, int dragged) const
{
    int at = 0;
    for (int i = 0; i < m_holders.size(); ++i) {
        if (i == dragged)
            continue;
        if (m_holders[i]->geometry().center().y() < y)
            ++at;
    }
    return at;
}

bool SectionGroupList::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // A watched object is either a handle or a row; indexOf() gives -1 for the list it is not in.
    // The cast to SectionRow further down serves only to compare pointers.
    const int handleAt = m_handles.indexOf(w);
    if (handleAt >= 0 && !m_narrow && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Pressing the handle starts the drag at once.
        QTimer::singleShot(0, this, [this, handleAt] { startDrag(handleAt); });
        // The press ends here and goes no further. The drag itself waits for the next turn of the
        // event loop, because QDrag::exec() blocks and would otherwise run inside the delivery of
        // this press.
        return true;
    }
    const int rowAt = m_rows.indexOf(static_cast<SectionRow *>(w));
    if (rowAt >= 0 && m_narrow) {
        // On a narrow window a long press on the row starts the drag.
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = rowAt;
            m_longPress->start();
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Leave) {
            // Letting go or leaving the row before kLongPressMs has passed cancels the drag. Press
            // and release are still passed on, so an ordinary tap works as usual.
            m_longPress->stop();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The index can come from a timer, after the rows have changed, so it is checked against the
// current holders.
void SectionGroupList::startDrag(int index)
{
    if (index < 0 || index >= m_holders.size())
        return;
    QWidget *holder = m_holders[index];
    // The lifted row, 2 % larger, on a transparent surface.
    const QPixmap shot = holder->grab();
    QPixmap lifted(QSize(qRound(shot.width() * 1.02), qRound(shot.height() * 1.02)) * shot.devicePixelRatio());
    lifted.setDevicePixelRatio(shot.devicePixelRatio());
    lifted.fill(Qt::transparent);
    {
        QPainter p(&lifted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(lifted.size()) / lifted.devicePixelRatio()), shot, shot.rect());
    }
    auto *mime = new QMimeData;
    // The data is the group's number and the row's index with a colon between them: row 3 of a
    // group numbered 1 travels as "1:3".
    mime->setData(QString::fromLatin1(kDragMime), QByteArray::number(int(m_group)) + ':' + QByteArray::number(index));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(lifted);
    // The hot spot is in logical pixels while a pixmap's height is in device pixels, hence the
    // division by the ratio before halving.
    drag->setHotSpot(QPoint(12, lifted.height() / lifted.devicePixelRatio() / 2));
    // Runs its own event loop until the drag ends. A drop on this list emits moved() and may
    // rebuild the holders before exec() returns, so `holder` and `index` must not be used after
    // it.
    drag->exec(Qt::MoveAction);
}

namespace {
// The dragged row's index when it comes from `group`; otherwise none.
std::optional<int> draggedFrom(const QMimeData *mime, NavGroup group)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kDragMime)))
        return std::nullopt;
    const QList<QByteArray> parts = mime->data(QString::fromLatin1(kDragMime)).split(':');
    // A row of another group counts as no row at all, which keeps rows from being dropped outside
    // their own group.
    if (parts.size() != 2 || parts[0].toInt() != int(group))
        return std::nullopt;
    return parts[1].toInt();
}
} // namespace

void SectionGroupList::dragEnterEvent(QDragEnterEvent *e)
{
    if (draggedFrom(e->mimeData(), m_group))
        e->acceptProposedAction();
    else
        e->ignore();
}

void SectionGroupList::dragMoveEvent(QDragMoveEvent *e)
{
    if (draggedFrom(e->mimeData(), m_group))
        e->acceptProposedAction();
    else
        e->ignore();
}

void SectionGroupList::dropEvent(QDropEvent *e)
{
    const std::optional<int> from = draggedFrom(e->mimeData(), m_group);
    if (!from)
        return;
    e->acceptProposedAction();
    // The drop position and the holders' geometry are both relative to this list, so they compare
    // directly.
    const int to = dropIndexAt(e->position().toPoint().y(), *from);
    if (to != *from)
        Q_EMIT moved(m_group, *from, to);
}

// ---- the card ----

SectionsCard::TimePicker &SectionsCard::pickTime()
{
    // One picker is shared by all cards. It is handed out by reference, so assigning to the result
    // replaces it for each later pickWindow().
    static TimePicker picker = &pickDayTime;
    return picker;
}

SectionsCard::SectionsCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("sectionsCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("view_sidebar_outlined"), QStringLiteral("SECTIONS")));
    col->addSpacing(4);
    col->addWidget(cardHelp(
        QStringLiteral("Turn them on or off, give one a daily window, and drag to reorder within its group.")));

    for (PortalSection s : allSections()) {
        if (s == PortalSection::dashboard)
            continue;
        auto *row = new SectionRow(s, this);
        // Hidden on purpose: the group list shows the row once it has a holder and the list is
        // visible or being polished.
        row->hide();
        m_rowsBySection.insert(s, row);
        // The section is captured by value, since the loop variable is gone when the signal fires.
        connect(row, &SectionRow::switched, this, [this, s](bool on) { runLogged(setSectionEnabled(s, on)); });
        connect(row, &SectionRow::windowPressed, this, [this, s] { runLogged(pickWindow(s)); });
        connect(row, &SectionRow::clearPressed, this, [this, s] { runLogged(clearWindow(s)); });
    }
    for (NavGroup g : {NavGroup::pinned, NavGroup::work, NavGroup::life, NavGroup::play}) {
        col->addSpacing(16);
        auto *label = new QLabel(groupLabel(g));
        QFont f = vFont(9.5, QFont::ExtraBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
        label->setFont(f);
        onTheme(label, [label] {
            label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withAlphaF(Vexo::purpleHi, 0.8))));
        });
        col->addWidget(label);
        col->addSpacing(6);
        auto *list = new SectionGroupList(g);
        connect(list, &SectionGroupList::moved, this,
                [this](NavGroup group, int from, int to) { runLogged(reorderWithinGroup(group, from, to)); });
        m_groups.append(list);
        col->addWidget(list);
    }
    // Gives the rows places before the first snapshot arrives. m_rules is still empty then, so
    // ruleOf() supplies a default rule for each.
    m_order = settingsSectionOrder(QString());
    placeRows();
    redraw();
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
}

SectionGroupList *SectionsCard::groupList(NavGroup group) const
{
    for (SectionGroupList *l : m_groups)
        if (l->group() == group)
            return l;
    return nullptr;
}

void SectionsCard::apply(const SettingsSnapshot &s)
{
    m_rules = s.rules;
    m_order = s.order;
    placeRows();
    redraw();
}

void SectionsCard::placeRows()
{
    for (SectionGroupList *list : m_groups) {
        QList<SectionRow *> rows;
        // Each section of these groups needs a row in m_rowsBySection: value() gives null for one
        // without, and the list uses its rows unchecked.
        for (PortalSection s : groupSections(m_order, list->group()))
            rows.append(m_rowsBySection.value(s));
        list->setRows(rows);
    }
}

SectionRule SectionsCard::ruleOf(PortalSection section) const { return m_rules.value(section, SectionRule{}); }

void SectionsCard::redraw(std::optional<QTime> now)
{
    // The time is read once, so all rows are judged at the same moment.
    const QTime at = now.value_or(Clock::current().time());
    for (auto it = m_rowsBySection.cbegin(); it != m_rowsBySection.cend(); ++it)
        it.value()->showRule(ruleOf(it.key()), at);
}

void SectionsCard::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int narrow = vMobile(this) ? 1 : 0;
    // m_narrow starts at -1, which equals neither 0 nor 1, so the first resize passes the state
    // on. Later ones do so only when the window crosses the limit.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    for (SectionGroupList *l : m_groups)
        l->setNarrow(narrow);
    for (SectionRow *r : m_rowsBySection)
        r->setNarrow(narrow);
}

QCoro::Task<> SectionsCard::reorderWithinGroup(NavGroup group, int from, int to)
{
    // None means a bad position or a row dropped where it was, and nothing is stored.
    const std::optional<QList<PortalSection>> next = reorderInGroup(m_order, group, from, to);
    if (!next)
        co_return;
    // The new order shows before it is stored.
    m_order = *next;
    placeRows();
    QStringList names;
    for (PortalSection s : m_order)
        names.append(sectionName(s));
    // The whole order is stored, not only the group's part. Nothing of the card is used after the
    // wait, so no QPointer is needed here.
    co_await settings::set(settings_page::kSectionOrder, names.join(QLatin1Char(',')));
}

QCoro::Task<> SectionsCard::save(PortalSection section, SectionRule rule)
{
    // The card can be destroyed while the store is waited for. `self` turns null then, and no
    // member may be touched.
    QPointer<SectionsCard> self(this);
    try {
        co_await ops::saveSectionRule(AppDb::instance(), section, rule);
    } catch (...) {
        // The row goes back to the stored rule (the switch flipped itself on the click).
        if (self)
            redraw();
        // The error goes on to the caller, which is how the second time picker learns that the
        // save failed.
        throw;
    }
    if (!self)
        co_return;
    m_rules.insert(section, rule);
    redraw();
}

QCoro::Task<> SectionsCard::setSectionEnabled(PortalSection section, bool on)
{
    SectionRule rule = ruleOf(section);
    // Only the switch changes; a window already set is kept for when the section is turned on
    // again.
    rule.enabled = on;
    co_await save(section, rule);
}

QCoro::Task<> SectionsCard::clearWindow(PortalSection section)
{
    SectionRule rule = ruleOf(section);
    // Both ends go together, so no half-open window is left. The switch keeps its state.
    rule.from.reset();
    rule.to.reset();
    co_await save(section, rule);
}

QCoro::Task<> SectionsCard::pickWindow(PortalSection section)
{
    QPointer<SectionsCard> self(this);
    const SectionRule rule = ruleOf(section);
    // Starts at the stored time, or at 18:00 when there is none. A stored hour of 24 makes an
    // invalid QTime, which also falls back to 18:00.
    const QTime fromStart = rule.from ? QTime(rule.from->hour, rule.from->minute) : QTime(18, 0);
    auto askFrom =
        pickTime()(window(), windowPickerHelp(section, true), fromStart.isValid() ? fromStart : QTime(18, 0), {});
    const std::optional<QTime> from = co_await std::move(askFrom);
    // `self` is tested before m_page because m_page is a member of the card. Cancelling, or
    // leaving the page meanwhile, ends here with nothing stored.
    if (!from || !self || !m_page->isVisible())
        co_return;
    const QTime toStart = rule.to ? QTime(rule.to->hour, rule.to->minute) : QTime(23, 59);
    // The second picker stores the window itself, so a failed save keeps it open with the reason.
    const DayTime start{from->hour(), from->minute()};
    auto storeWindow = [self, section, start](QTime end) {
        SectionRule next;
        next.enabled = true;
        next.from = start;
        next.to = DayTime{end.hour(), end.minute()};
        // While the card lives, save() also updates m_rules and the row. If it is gone, the rule
        // is still stored, just without a redraw. Either way, picking a window turns the section
        // on.
        return self ? self->save(section, next) : ops::saveSectionRule(AppDb::instance(), section, next);
    };
    auto askTo = pickTime()(window(), windowPickerHelp(section, false), toStart.isValid() ? toStart : QTime(23, 59),
                            storeWindow);
    co_await std::move(askTo);
}

} // namespace vexo
