#include "ui/shell/fab_clearance.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <cmath>

namespace vexo {

namespace {
const char *const kRoom = "vfabRoom";       // pixels of room asked for below the last row
const char *const kBase = "vfabBaseMax";    // the scroll bar's maximum as the area itself set it
const char *const kSetting = "vfabSetting"; // the maximum is being set here: its echo is no news
const char *const kHooked = "vfabHooked";   // the area's range is followed
constexpr int kAir = 8;                     // between the last row and the button

// Where the content ends inside the viewport while nothing is scrolled away; -1 when unknown.
int contentEnd(QAbstractScrollArea *area)
{
    if (auto *sa = qobject_cast<QScrollArea *>(area)) {
        const QWidget *w = sa->widget();
        if (!w)
            return -1;
        const QRect kids = w->childrenRect(); // shown children only: a stretch below them is empty
        return kids.isEmpty() ? 0 : kids.bottom() + 1;
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
        const QAbstractItemModel *m = view->model();
        if (!m)
            return -1;
        const int rows = m->rowCount(view->rootIndex());
        if (rows == 0)
            return 0;
        const QRect last = view->visualRect(m->index(rows - 1, 0, view->rootIndex()));
        return last.isValid() ? last.bottom() + 1 : -1;
    }
    return -1;
}

// One step of the scroll bar in pixels: items or lines where the area scrolls by them.
double pixelsPerStep(QAbstractScrollArea *area)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(area);
        view && view->verticalScrollMode() == QAbstractItemView::ScrollPerItem && view->model()) {
        const QRect first = view->visualRect(view->model()->index(0, 0, view->rootIndex()));
        return first.isValid() && first.height() > 0 ? first.height() : 1.0;
    }
    if (auto *edit = qobject_cast<QPlainTextEdit *>(area))
        return std::max(1, edit->fontMetrics().lineSpacing());
    return 1.0;
}

// Sets the bar's maximum: the area's own, and the room where the area asks for it. Content that
// overflows gets the whole room; content that fits only what its end lacks below it.
void adjust(QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    const int base = area->property(kBase).toInt();
    const int room = area->property(kRoom).toInt();
    int px = 0;
    if (room > 0) {
        if (base > 0) {
            px = room;
        } else if (const int end = contentEnd(area); end >= 0) {
            px = std::max(0, end + room - area->viewport()->height());
        }
    }
    const int want = base + int(std::ceil(px / pixelsPerStep(area)));
    if (bar->maximum() == want)
        return;
    area->setProperty(kSetting, true);
    bar->setMaximum(want);
    area->setProperty(kSetting, false);
}

void hook(QAbstractScrollArea *area)
{
    if (area->property(kHooked).toBool())
        return;
    area->setProperty(kHooked, true);
    QScrollBar *bar = area->verticalScrollBar();
    area->setProperty(kBase, bar->maximum());
    QObject::connect(bar, &QScrollBar::rangeChanged, area, [area](int, int max) {
        if (area->property(kSetting).toBool())
            return;
        area->setProperty(kBase, max); // the area measured its content again
        adjust(area);
    });
}

// A scroll area inside another that scrolls up and down moves with that one: the outer takes the room.
bool insideScrolling(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (auto *outer = qobject_cast<const QAbstractScrollArea *>(p);
            outer && outer->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return true;
    return false;
}
} // namespace

FabClearance::FabClearance(QWidget *content, QWidget *fab, std::function<QWidget *()> shownView)
    : QObject(content), m_content(content), m_fab(fab), m_shownView(std::move(shownView))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &FabClearance::apply);
    qApp->installEventFilter(this);
}

FabClearance::~FabClearance() { qApp->removeEventFilter(this); }

void FabClearance::schedule() { m_timer.start(); }

int FabClearance::roomOf(const QAbstractScrollArea *area) { return area->property(kRoom).toInt(); }

bool FabClearance::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    const bool placed = t == QEvent::Show || t == QEvent::Hide || t == QEvent::Resize || t == QEvent::Move;
    if ((placed || t == QEvent::LayoutRequest) && watched->isWidgetType() && m_content && !m_timer.isActive()) {
        auto *w = static_cast<QWidget *>(watched);
        // The column a scroll area scrolls: where its last row ends changes with its layout.
        const QWidget *port = w->parentWidget();
        const bool column = port && qobject_cast<QScrollArea *>(port->parentWidget()) &&
                            static_cast<QScrollArea *>(port->parentWidget())->widget() == w;
        if (((placed && (w == m_fab || qobject_cast<QAbstractScrollArea *>(w))) || column) &&
            w->window() == m_content->window())
            schedule();
    }
    return false;
}

void FabClearance::apply()
{
    QWidget *view = m_shownView ? m_shownView() : nullptr;
    if (!m_content || !m_fab || !view)
        return;
    const bool fabShown = m_fab->isVisible();
    const QRect fab = m_fab->geometry();
    for (QAbstractScrollArea *area : view->findChildren<QAbstractScrollArea *>()) {
        // Drop-down lists and other windows of their own lie elsewhere.
        if (area->window() != m_content->window())
            continue;
        int room = 0;
        if (fabShown && area->isVisible() && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
            !insideScrolling(area, view)) {
            const QWidget *port = area->viewport();
            const QRect r(port->mapTo(m_content, QPoint(0, 0)), port->size());
            if (r.left() <= fab.right() && r.right() >= fab.left() && r.bottom() >= fab.top())
                room = r.bottom() + 1 - fab.top() + kAir;
        }
        if (room > 0)
            hook(area);
        area->setProperty(kRoom, room);
        // Also when the room stays: a list that fits may have grown towards the button.
        if (area->property(kHooked).toBool())
            adjust(area);
    }
}

} // namespace vexo
