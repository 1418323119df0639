/*
 * Shows the dashboard's blocks as cards on a scrolled canvas and lets the user drag, resize, hide
 * and bring them back. The list of blocks is the one state: each edit changes it through the
 * dashgrid functions, and emitChanged then lays everything out and tells the listeners. relayout
 * places tray, empty cells and cards from that list, and runs again on every resize, so it reuses
 * its widgets and rebuilds only what differs. Bodies are made one a turn after the first painted
 * frame, and edit controls a few a turn. Edits begun by a cell, card or button are queued, because
 * the layout that follows may move or delete the widget still handling the event.
 */
#include "ui/dashboard/dash_grid.h"

#include "services/boot_trace.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/role_label.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace vexo {

namespace g = dashgrid;

namespace {

// Used by the painting, by placeParts and by narrowHeight alike; these have to agree on the
// metrics, or the body would overlap the title or be cut off.
constexpr int kTitleH = 18;
constexpr int kPadL = 14, kPadR = 14, kPadT = 10, kPadB = 12;
// How long makePendingControls may work in one turn of the event loop before it lets input and
// painting in.
constexpr int kControlsBudgetMs = 4;

// An empty result stands for no data as well as for a drag of something else, so callers need just
// one test to turn both away.
QString keyOf(const QMimeData *mime)
{
    return mime && mime->hasFormat(kDashMime) ? QString::fromUtf8(mime->data(kDashMime)) : QString();
}

} // namespace

// An empty cell of the wide grid while editing: takes any block dropped on it.
class DashCell : public QWidget {
public:
    DashCell(DashGrid *grid, int x, int y, QWidget *parent) : QWidget(parent), m_grid(grid), m_x(x), m_y(y)
    {
        setAcceptDrops(true);
        setObjectName(QStringLiteral("dashCell_%1_%2").arg(x).arg(y));
    }
    // The grid reuses its cells from layout to layout, so the place a drop reports and the object
    // name have to change together.
    void moveTo(int x, int y)
    {
        m_x = x;
        m_y = y;
        setObjectName(QStringLiteral("dashCell_%1_%2").arg(x).arg(y));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_hover) {
            p.setBrush(withAlphaF(Vexo::purple, 0.22));
            p.setPen(QPen(Vexo::purpleHi, 1.6));
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withAlphaF(Vexo::line, 0.35), 1));
        }
        // Drawn one pixel inside the edge, so that the wider hover outline isn't clipped by the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        // A drag that isn't accepted on entering is not offered to this widget as a drop.
        if (keyOf(e->mimeData()).isEmpty())
            return;
        e->acceptProposedAction();
        m_hover = true;
        update();
    }
    void dragLeaveEvent(QDragLeaveEvent *) override
    {
        m_hover = false;
        update();
    }
    void dropEvent(QDropEvent *e) override
    {
        m_hover = false;
        update();
        const QString key = keyOf(e->mimeData());
        if (key.isEmpty())
            return;
        e->acceptProposedAction();
        // The grid rebuilds its cells; finish with this event first.
        QMetaObject::invokeMethod(
            m_grid,
            [g = QPointer<DashGrid>(m_grid), key, x = m_x, y = m_y] {
                // Works on copies of key and place, since by now the cell may have been moved
                // elsewhere. The guarded pointer covers a grid that has gone in the meantime.
                if (g)
                    g->dropAt(key, x, y);
            },
            Qt::QueuedConnection);
    }

private:
    DashGrid *m_grid;
    // Column and row in the grid, not pixels.
    int m_x, m_y;
    bool m_hover = false;
};

// ---- card ----

DashCard::DashCard(DashGrid *grid, const QString &key) : QWidget(grid->canvas()), m_grid(grid), m_key(key)
{
    setObjectName(QStringLiteral("dashCard_") + key);
    m_titleRow = nullptr;
    m_controls = new QWidget(this);
    m_controls->hide();
    m_bodyHost = new QWidget(this);
    auto *lay = new QVBoxLayout(m_bodyHost);
    lay->setContentsMargins(0, 0, 0, 0);
    m_bodyHost->installEventFilter(grid); // a body whose height follows its width asks for a new layout
}

bool DashCard::bodyHeightFollowsWidth() const { return m_body && m_body->sizePolicy().hasHeightForWidth(); }

// The height of the card in the one-column list: what the wrapped body needs, but at least `base`.
// A card 360 wide leaves its body 332; if that needs 200, the sum is 10 + 18 + 8 + 200 + 12 = 248,
// which wins over a base of 160 but not over one of 300. The 8 is the gap placeParts leaves under
// the title.
int DashCard::narrowHeight(int cardWidth, int base) const
{
    if (!bodyHeightFollowsWidth())
        return base;
    const int body = m_body->heightForWidth(qMax(0, cardWidth - kPadL - kPadR));
    return qMax(base, kPadT + kTitleH + 8 + body + kPadB);
}

void DashCard::setBody(QWidget *content)
{
    if (m_body == content)
        return;
    // The former body is only hidden. It remains a child of the host, where a hidden widget takes
    // up no room in the layout.
    if (m_body)
        m_body->hide();
    m_body = content;
    if (content) {
        m_bodyHost->layout()->addWidget(content);
        // Needed for a body that setContent hid because its card didn't exist yet.
        content->show();
    }
}

// Runs for each shown card on every layout, so it must stay cheap. With `makeNow` off, missing
// controls are left for makePendingControls.
void DashCard::setEditing(bool editing, bool narrowWindow, const DashBlock &block, bool makeNow)
{
    m_editing = editing;
    setAcceptDrops(editing);
    // While editing, the block's own controls stay out of the way of dragging.
    m_bodyHost->setAttribute(Qt::WA_TransparentForMouseEvents, editing);
    setCursor(editing ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // Every resize of the window lays the grid out again; the controls change only with these.
    // Those of the last edit stay, hidden, for the next one.
    if (editing) {
        // Everything the look of the controls depends on, in one text: a 2 by 1 block in a wide
        // window at theme revision 5 gives "0 2 1 5". Whatever else comes to affect the controls
        // has to go in here too, or they would be kept when they are out of date.
        m_wantControls =
            QStringLiteral("%1 %2 %3 %4").arg(int(narrowWindow)).arg(block.w).arg(block.h).arg(themeRev().value());
        // Kept because makeControls may run in a later turn, without the block at hand.
        m_controlsNarrow = narrowWindow;
        m_controlsW = block.w;
        m_controlsH = block.h;
        if (makeNow && controlsPending()) {
            makeControls();
            // makeControls has already set the visibility and placed the parts.
            return;
        }
    }
    // Controls made for another size or theme stay hidden until their replacements are there.
    m_controls->setVisible(editing && !controlsPending());
    placeParts();
}

void DashCard::makeControls()
{
    if (!controlsPending())
        return;
    m_controlsFor = m_wantControls;
    // This can delete the very button whose click led to the new size, which is why clicks reach
    // the grid through the queue.
    kit::discardWidget(m_controls);
    m_controls = new QWidget(this);
    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The button actions outlive this call, so they capture copies of the key and a guarded
    // pointer to the grid.
    const QString key = m_key;
    QPointer<DashGrid> grid(m_grid);
    // Adds a button whose action runs on the grid in a later turn, after the click has been fully
    // handled.
    auto btn = [&](const QString &icon, const QString &tip, std::function<void()> action, bool enabled = true) {
        auto *b = new QToolButton(m_controls);
        b->setIcon(glyphIcon(icon, enabled ? VColor::muted : VColor::line));
        b->setIconSize(QSize(15, 15));
        b->setFixedSize(19, 19);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        b->setEnabled(enabled);
        b->setCursor(Qt::PointingHandCursor);
        QObject::connect(b, &QToolButton::clicked, m_controls, [grid, action] {
            if (grid)
                QMetaObject::invokeMethod(grid, action, Qt::QueuedConnection);
        });
        row->addWidget(b);
    };
    auto size = [&](const QString &text) {
        // The sheet's role, not a sheet of its own: a label's own sheet costs a style of its own.
        auto *l = vLabel(text, TextRole::faint, m_controls);
        l->setFont(vFont(9.5));
        row->addWidget(l);
    };
    const int w = m_controlsW, h = m_controlsH;
    // In a narrow window only the hide button is offered. Width and height both run from 1 to 4,
    // and the button at a limit is disabled: a block of width 1 can't be made narrower.
    if (!m_controlsNarrow) {
        btn(
            QStringLiteral("chevron_left_rounded"), QStringLiteral("Narrower"),
            [grid, key] { grid->resizeBlock(key, -1, 0); }, w > 1);
        size(QString::number(w) + QLatin1Char('w'));
        btn(
            QStringLiteral("chevron_right_rounded"), QStringLiteral("Wider"),
            [grid, key] { grid->resizeBlock(key, 1, 0); }, w < 4);
        row->addSpacing(6);
        btn(
            QStringLiteral("expand_less_rounded"), QStringLiteral("Shorter"),
            [grid, key] { grid->resizeBlock(key, 0, -1); }, h > 1);
        size(QString::number(h) + QLatin1Char('h'));
        btn(
            QStringLiteral("expand_more_rounded"), QStringLiteral("Taller"),
            [grid, key] { grid->resizeBlock(key, 0, 1); }, h < 4);
        row->addSpacing(6);
    }
    btn(QStringLiteral("visibility_off_rounded"), QStringLiteral("Hide"), [grid, key] { grid->hideBlock(key); });
    if (!m_controlsNarrow) {
        // Merely a sign. The drag itself is started by the card's own mouse handlers, from
        // wherever on the card the press reaches them.
        auto *handle = new VIcon(QStringLiteral("drag_indicator_rounded"), 15, VColor::faint, m_controls);
        handle->setToolTip(QStringLiteral("Drag to move"));
        row->addWidget(handle);
    }
    m_controls->adjustSize();
    // They may be finished after editing has ended; then they stay hidden for the next edit.
    m_controls->setVisible(m_editing);
    placeParts();
}

// Puts the controls at the right end of the title row and gives the body what is left. On a card
// of 300 by 200, controls 120 wide start at 300 - 14 - 120 = 166, and the body gets 272 by 152,
// starting 36 down. The lower bound of 0 covers a card smaller than its paddings.
void DashCard::placeParts()
{
    const QSize s = m_controls->sizeHint();
    m_controls->setGeometry(width() - kPadR - s.width(), kPadT + (kTitleH - s.height()) / 2, s.width(), s.height());
    m_bodyHost->setGeometry(kPadL, kPadT + kTitleH + 8, qMax(0, width() - kPadL - kPadR),
                            qMax(0, height() - kPadT - kTitleH - 8 - kPadB));
    update();
}

void DashCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_dragging)
        p.setOpacity(0.25);
    // Half a pixel in, so that the one-pixel outline falls on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(withAlphaF(Vexo::panel, m_editing ? 0.85 : 0.4));
    p.setPen(QPen(m_editing ? withAlphaF(Vexo::purple, 0.5) : withAlphaF(Vexo::line, 0.5), 1));
    p.drawRoundedRect(r, 14, 14);
    if (m_dropHover) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Vexo::purpleHi, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
    // Title row: icon, 7 px, the title upper-cased.
    const QRect titleRect(kPadL, kPadT, width() - kPadL - kPadR, kTitleH);
    p.setPen(Vexo::purpleHi);
    p.setFont(iconFont(14));
    p.drawText(QRect(titleRect.left(), titleRect.top(), 14, kTitleH), Qt::AlignVCenter | Qt::AlignLeft,
               glyphText(dashBlockIcon(m_key)));
    QFont f = vFont(11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(f);
    p.setPen(Vexo::muted);
    int right = titleRect.right();
    // The title gives way to the controls and ends 6 px before them. With controls at 166 that is
    // 160, which leaves 160 - 14 - 21 = 125 px for the text; the 21 is the icon's 14 and the gap
    // of 7. A longer title is elided.
    if (m_editing && m_controls->isVisibleTo(this))
        right = m_controls->geometry().left() - 6;
    const QRect textRect(titleRect.left() + 21, titleRect.top(), qMax(0, right - titleRect.left() - 21), kTitleH);
    const QString title = QFontMetrics(f).elidedText(dashBlockTitle(m_key).toUpper(), Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, title);
}

void DashCard::mousePressEvent(QMouseEvent *e)
{
    if (m_editing && e->button() == Qt::LeftButton)
        m_pressAt = e->position().toPoint();
    QWidget::mousePressEvent(e);
}

void DashCard::mouseMoveEvent(QMouseEvent *e)
{
    // Asks for the buttons held down, as a move event names no button of its own. The distance
    // keeps a slightly shaky click from becoming a drag.
    if (m_editing && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
    QWidget::mouseMoveEvent(e);
}

// Runs one whole drag and returns when it is over. The card hands out only its key; the cell or
// card that takes the drop has the grid change the blocks.
void DashCard::startDrag()
{
    auto *mime = new QMimeData;
    mime->setData(kDashMime, m_key.toUtf8());
    // A copy of the card, fitted into 240 × 120 and slightly see-through, held where grabbed.
    const QPixmap shot = grab();
    QPixmap img(240, 120);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setOpacity(0.9);
        const QPixmap fitted = shot.scaled(img.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(0, 0, fitted);
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(img);
    const double sx = shot.width() > 0 ? double(qMin(240, shot.width())) / shot.width() : 1;
    drag->setHotSpot(QPoint(int(m_pressAt.x() * sx), int(m_pressAt.y() * sx)));
    m_dragging = true;
    update();
    // exec runs an event loop of its own in which the card may be deleted, so its members are
    // touched afterwards only if it is still there.
    QPointer<DashCard> self(this);
    drag->exec(Qt::MoveAction);
    if (self) {
        m_dragging = false;
        update();
    }
}

void DashCard::dragEnterEvent(QDragEnterEvent *e)
{
    // The card's own key passes here as well; dropEvent is where a drop on itself is sorted out.
    if (keyOf(e->mimeData()).isEmpty())
        return;
    e->acceptProposedAction();
    m_dropHover = true;
    update();
}

void DashCard::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropHover = false;
    update();
}

void DashCard::dropEvent(QDropEvent *e)
{
    m_dropHover = false;
    update();
    const QString key = keyOf(e->mimeData());
    if (key.isEmpty())
        return;
    e->acceptProposedAction();
    // Dropped on itself: accepted, but nothing moves and no change is reported.
    if (key == m_key)
        return;
    // The dropped block is sent to the top left cell of this card's block, looked up now because
    // the layout may have changed since the card was made.
    int x = 0, y = 0;
    for (const auto &b : m_grid->blocks()) {
        if (b.id == m_key) {
            x = b.x;
            y = b.y;
        }
    }
    QMetaObject::invokeMethod(
        m_grid,
        [g = QPointer<DashGrid>(m_grid), key, x, y] {
            if (g)
                g->dropAt(key, x, y);
        },
        Qt::QueuedConnection);
}

// ---- grid ----

DashGrid::DashGrid(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_scroll = kit::scrollArea(nullptr, this, true);
    m_scroll->setWidgetResizable(false); // the grid sets the canvas's size itself
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("dashCanvas"));
    m_canvas->setAutoFillBackground(false);
    m_scroll->setWidget(m_canvas);
    lay->addWidget(m_scroll);
    // The viewport is watched for its resizes, the canvas for its first paint.
    m_scroll->viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
}

// The window is known for certain only once the grid is shown, and may be another one at the next
// showing; the filter then moves over, so that the old window causes no more layouts.
void DashGrid::showEvent(QShowEvent *e)
{
    // The size controls follow the window's width, not the grid's.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    QWidget::showEvent(e);
    relayout();
}

bool DashGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_scroll->viewport() || watched == m_watchedWindow))
        relayout();
    // A body that wraps (new tiles, a chart shown or hidden) may need another height in the list.
    if (event->type() == QEvent::LayoutRequest && !m_relayoutQueued && narrow()) {
        // Just a body host has a card as its parent, so the other watched widgets drop out at the
        // cast.
        auto *card = qobject_cast<DashCard *>(watched->parent());
        if (card && card->bodyHost() == watched && card->bodyHeightFollowsWidth()) {
            // A burst of requests ends in a single layout. The flag is cleared before that layout
            // runs, so a request it causes can queue another.
            m_relayoutQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_relayoutQueued = false;
                    relayout();
                },
                Qt::QueuedConnection);
        }
    }
    // Queued from the first paint: the bodies are made once that frame is out.
    if (event->type() == QEvent::Paint && watched == m_canvas && !m_painted) {
        // Set at once, so that further paints before the timer fires don't start the chain of
        // bodies twice.
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            Q_EMIT firstFrameShown();
            BootTrace::afterStart(this, [this] { makeNextContent(); });
        });
    }
    return QWidget::eventFilter(watched, event);
}

// Cards are made on first need and then kept by key. A body set before its card existed is taken
// in here.
DashCard *DashGrid::ensureCard(const QString &key)
{
    if (auto *c = m_cards.value(key))
        return c;
    auto *c = new DashCard(this, key);
    m_cards.insert(key, c);
    if (auto content = m_contents.value(key))
        c->setBody(content);
    return c;
}

// Without a card the body is kept hidden until ensureCard picks it up.
void DashGrid::setContent(const QString &key, QWidget *content)
{
    m_contents.insert(key, content);
    if (auto *c = m_cards.value(key))
        c->setBody(content);
    else if (content)
        content->hide();
}

QWidget *DashGrid::content(const QString &key) const { return m_contents.value(key); }

void DashGrid::setContentMaker(ContentMaker make)
{
    m_make = std::move(make);
    relayout();
}

// Makes a body ahead of its turn when someone needs it now. The result is null if there is no
// maker yet or it makes nothing for this key.
QWidget *DashGrid::ensureContent(const QString &key)
{
    if (QWidget *c = m_contents.value(key))
        return c;
    if (!m_make)
        return nullptr;
    // The card has to come first, since its host is the parent the maker builds into.
    DashCard *card = ensureCard(key);
    // Made inside its card: a body built elsewhere and moved in would be styled twice.
    QWidget *c = m_make(key, card->bodyHost());
    if (!c)
        return nullptr;
    m_contents.insert(key, c);
    card->setBody(c);
    return c;
}

void DashGrid::makeNextContent()
{
    if (!m_make)
        return;
    // One body a turn, so that input and repaints get their turns between them: the shown
    // blocks in view first, then the other shown ones, the hidden ones last.
    const QRect inView(0, m_scroll->verticalScrollBar()->value(), m_scroll->viewport()->width(),
                       m_scroll->viewport()->height());
    const DashBlock *next = nullptr;
    int rank = 3;
    for (const auto &b : m_blocks) {
        if (m_contents.value(b.id))
            continue;
        const DashCard *c = m_cards.value(b.id);
        // 0 for a card in view, 1 for one shown elsewhere, 2 for a hidden block. The scroll
        // position is read anew each turn, so scrolling changes what comes next; between equals,
        // the earlier block in the list wins.
        const int r = !b.visible ? 2 : c && c->isVisible() && c->geometry().intersects(inView) ? 0 : 1;
        if (r < rank) {
            rank = r;
            next = &b;
        }
    }
    if (!next)
        return;
    ensureContent(next->id);
    // Queues the next turn; the chain ends when no block is without a body.
    QTimer::singleShot(0, this, &DashGrid::makeNextContent);
}

// Takes over a list from outside and doesn't emit changed, which is kept for edits made in the
// grid.
void DashGrid::setBlocks(const QList<DashBlock> &blocks)
{
    m_blocks = blocks;
    relayout();
}

void DashGrid::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    // On only during this one layout, which therefore makes just the controls of the cards in
    // view. Leaving edit mode never sets it.
    m_enteringEdit = editing;
    relayout();
    m_enteringEdit = false;
}

// Goes by the room the grid has, whereas the size controls go by the window; the two can differ.
bool DashGrid::narrow() const { return m_scroll->viewport()->width() < g::kNarrowBelow; }

void DashGrid::emitChanged()
{
    // Comes before the signal because a wide layout normalises the blocks, and listeners should
    // get the list as it is shown.
    relayout();
    Q_EMIT changed(m_blocks);
}

void DashGrid::dropAt(const QString &key, int x, int y)
{
    // x and y count grid cells, not pixels.
    g::dropAt(m_blocks, key, x, y);
    emitChanged();
}

void DashGrid::resizeBlock(const QString &key, int dw, int dh)
{
    g::resize(m_blocks, key, dw, dh);
    emitChanged();
}

void DashGrid::hideBlock(const QString &key)
{
    g::hide(m_blocks, key);
    emitChanged();
}

void DashGrid::showBlock(const QString &key)
{
    g::show(m_blocks, key);
    emitChanged();
}

namespace {

class TrayBox : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Vexo::bg2);
        p.setPen(QPen(Vexo::line, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

void DashGrid::rebuildTray()
{
    QList<DashBlock> hidden;
    QStringList ids;
    for (const auto &b : m_blocks)
        if (!b.visible) {
            hidden << b;
            ids << b.id;
        }
    // Each resize lays the grid out again: the tray is rebuilt only when what it shows changed.
    const QString trayFor = m_editing && !hidden.isEmpty()
                                ? ids.join(QLatin1Char(' ')) + QLatin1Char('|') + QString::number(themeRev().value())
                                : QString();
    if (trayFor == m_trayFor)
        return;
    m_trayFor = trayFor;
    kit::discardWidget(m_tray);
    m_tray = nullptr;
    if (trayFor.isEmpty())
        return;
    m_tray = new TrayBox(m_canvas);
    m_tray->setObjectName(QStringLiteral("dashHiddenTray"));
    auto *flow = new FlowLayout(8, 6, false, m_tray);
    flow->setContentsMargins(10, 10, 10, 10);
    auto *label = new QLabel(QStringLiteral("Hidden:"), m_tray);
    label->setFont(vFont(12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint)));
    flow->addWidget(label);
    for (const auto &b : hidden) {
        auto *chip = new QPushButton(glyphIcon(dashBlockIcon(b.id), VColor::purpleHi), dashBlockTitle(b.id), m_tray);
        chip->setObjectName(QStringLiteral("dashChip_") + b.id);
        chip->setIconSize(QSize(14, 14));
        chip->setFont(vFont(12));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 8px; padding: 4px 10px; font-weight: 500; }")
                                .arg(cssColor(Vexo::panel), cssColor(Vexo::text), cssColor(Vexo::line)));
        // A copy for the click, which is queued because showing the block rebuilds the tray and
        // deletes this chip.
        const QString key = b.id;
        connect(chip, &QPushButton::clicked, this, [this, key] {
            QMetaObject::invokeMethod(
                this, [this, key] { showBlock(key); }, Qt::QueuedConnection);
        });
        flow->addWidget(chip);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_tray->show();
}

void DashGrid::relayout()
{
    // Placing cards and sizing the canvas can bring on resizes that lead back here through the
    // event filter; those are ignored while a layout runs.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const int W = m_scroll->viewport()->width();
    const bool isNarrow = W < g::kNarrowBelow;
    const bool narrowWindow = vMobile(this);
    // The wide grid needs valid positions before anything is placed. The list needs only the
    // order, so a narrow window leaves the stored positions to be used again when there is room.
    if (!isNarrow)
        g::normalize(m_blocks);
    else
        g::sortByPosition(m_blocks);

    rebuildTray();
    int top = 0;
    if (m_tray) {
        const int h = m_tray->layout()->heightForWidth(W);
        m_tray->setGeometry(0, 0, W, h);
        // Everything below starts from here, 14 px under the tray, or at 0 without one.
        top = h + 14;
    }

    // Empty cells under the cards while editing the wide grid. A cell under a card could take
    // nothing (the card above it takes the drop), so it is not shown; cells are kept, hidden,
    // for the next edit.
    const int rows = g::rowsOf(m_blocks, m_editing);
    const int cellCount = (!isNarrow && m_editing) ? rows * g::kColumns : 0;
    while (m_cells.size() < cellCount)
        m_cells.append(new DashCell(this, 0, 0, m_canvas));
    // Has one entry for each cell in use and none in the list or outside edit mode, so the index
    // is checked against cellCount before each write and read.
    QList<bool> covered(cellCount, false);
    for (const auto &b : std::as_const(m_blocks))
        if (b.visible)
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x)
                    if (x >= 0 && x < g::kColumns && y >= 0 && y * g::kColumns + x < cellCount)
                        covered[y * g::kColumns + x] = true;
    for (int i = 0; i < m_cells.size(); ++i) {
        DashCell *cell = m_cells[i];
        if (i >= cellCount || covered[i]) {
            cell->hide();
            continue;
        }
        // Cells are numbered row by row: with 4 columns, number 6 is column 2 of row 1, both
        // counted from 0.
        const int cx = i % g::kColumns, cy = i / g::kColumns;
        cell->moveTo(cx, cy);
        cell->setGeometry(g::cellRect(W, cx, cy, 1, 1).translated(0, top).toRect());
        cell->show();
        // Cells stay under the cards, so that a card gets the drops over its own area.
        cell->lower();
    }

    // Entering edit mode makes the controls of the cards in view; those of the others follow a
    // few a turn (makePendingControls). Any other pass makes whatever is still missing.
    const QRect inView(0, m_scroll->verticalScrollBar()->value(), W, m_scroll->viewport()->height());
    bool pending = false;
    int bottom = top;
    QSet<QString> shown;
    for (const auto &b : m_blocks) {
        DashCard *c = ensureCard(b.id);
        if (!b.visible) {
            c->hide();
            continue;
        }
        shown.insert(b.id);
        QRect r;
        if (isNarrow) {
            r = QRect(0, bottom, W, c->narrowHeight(W, g::narrowCardHeight(b.h)));
            // QRect's bottom is the last row inside, hence the 1; the 12 is the gap. A first card
            // of height 160 ends at 159 and the next starts at 172.
            bottom = r.bottom() + 1 + 12;
        } else {
            r = g::cellRect(W, b.x, b.y, b.w, b.h).translated(0, top).toRect();
        }
        // Comes before setEditing, which places the controls and the body by the card's size.
        c->setGeometry(r);
        c->setEditing(m_editing, narrowWindow, b, !m_enteringEdit || r.intersects(inView));
        pending = pending || c->controlsPending();
        c->show();
        c->raise();
    }
    // Also catches cards whose block is no longer in the list. They are hidden and kept, not
    // deleted.
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
        if (!shown.contains(it.key()))
            it.value()->hide();
    const int height = isNarrow ? bottom : top + int(g::areaHeight(rows));
    m_canvas->setFixedSize(W, height + 20);
    m_inLayout = false;
    if (pending && !m_controlsQueued) {
        // Keeps a series of layouts from queueing more than one call.
        m_controlsQueued = true;
        QMetaObject::invokeMethod(this, &DashGrid::makePendingControls, Qt::QueuedConnection);
    }
}

void DashGrid::makePendingControls()
{
    m_controlsQueued = false;
    // A few milliseconds' worth a turn, in the order of the layout.
    QElapsedTimer spent;
    spent.start();
    for (const auto &b : std::as_const(m_blocks)) {
        DashCard *c = m_cards.value(b.id);
        // Visibility is asked relative to the canvas, so the cards of shown blocks count even
        // while the whole grid is off screen.
        if (!c || !c->controlsPending() || !c->isVisibleTo(m_canvas))
            continue;
        // Checked between cards, so a single slow card can run over the budget. The next turn
        // starts again from the first block and passes over those already done.
        if (spent.elapsed() >= kControlsBudgetMs) {
            m_controlsQueued = true;
            QMetaObject::invokeMethod(this, &DashGrid::makePendingControls, Qt::QueuedConnection);
            return;
        }
        c->makeControls();
    }
}

} // namespace vexo
