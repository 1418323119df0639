#include "ui/widgets/kanban_board.h"

#include "core/count_text.h"
#include "services/error_log.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vexo {

namespace {

constexpr int kPadX = 10, kPadY = 9, kCardGap = 7;
// The height of one title line, 1.3 times the size in titleFont: 15.6 px. Three lines take 46.8,
// which cardHeight rounds up to 47.
constexpr double kLine = 12 * 1.3;
// Code points in the icon font, drawn as text by paintIcon.
constexpr char32_t kInbox = 0xE156, kBolt = 0xEA0B, kCheck = 0xE86C, kClock = 0xE8B5;

QFont titleFont() { return vFont(12); }
QFont smallFont() { return vFont(9.5); }

void paintIcon(QPainter &p, const QRectF &box, char32_t code, double size, const QColor &color)
{
    QFont f(kIconFamily);
    // A font refuses a pixel size of 0 or less, hence the lower bound.
    f.setPixelSize(qMax(1, qRound(size)));
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    p.restore();
}

// Up to three lines of the title at `width`, the last cut with an ellipsis when more follows.
QStringList titleLines(const QString &title, int width)
{
    QStringList out;
    QTextLayout layout(title, titleFont());
    layout.beginLayout();
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The fourth line is laid out only to learn that text is left over; it is not kept.
        if (out.size() == 3) {
            more = true;
            break;
        }
        out << title.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // The ellipsis is added first, because elidedText leaves a line alone that fits. If the line
    // is now too wide, it is shortened until it fits with one.
    if (more)
        out.last() = QFontMetrics(titleFont()).elidedText(out.last() + QStringLiteral("\u2026"), Qt::ElideRight, width);
    // Even an empty title has one line, so a card has at least one line's height.
    if (out.isEmpty())
        out << QString();
    return out;
}

// Shared by cardHeight and paintCard, so that a line is given room exactly when it is painted.
bool hasDueLine(const Todo &t, bool done) { return t.dueAt && !done; }
bool hasDoneLine(const Todo &t, bool done) { return done && t.completedAt; }

// Adds up the same steps that paintCard takes, so a spacing changed in one must change in the
// other. One title line and no date give 9 + 16 + 9 = 34.
int cardHeight(const Todo &t, int width, bool done)
{
    // The floor keeps the wrapping width positive in a very narrow column. paintCard has the same
    // one, or its titles would break differently from the measured ones.
    const int inner = qMax(20, width - 2 * kPadX);
    int h = kPadY + int(std::ceil(kLine * titleLines(t.title, inner).size()));
    const int small = QFontMetrics(smallFont()).height();
    if (hasDueLine(t, done))
        h += 5 + small;
    if (hasDoneLine(t, done))
        h += 4 + small;
    return h + kPadY;
}

void paintCard(QPainter &p, const QRectF &r, const Todo &t, bool done)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(done ? withAlphaF(Vexo::ok, 0.35) : withAlphaF(Vexo::line, 0.7), 1));
    p.setBrush(Vexo::panel);
    p.drawRoundedRect(box, 9, 9);
    const int inner = qMax(20, int(r.width()) - 2 * kPadX);
    double y = r.top() + kPadY;
    QFont f = titleFont();
    // Set on the painting font only: titleLines measures with a plain titleFont, and a strike-out
    // does not alter the breaks.
    f.setStrikeOut(done);
    p.setFont(f);
    p.setPen(done ? Vexo::faint : Vexo::text);
    for (const QString &line : titleLines(t.title, inner)) {
        p.drawText(QRectF(r.left() + kPadX, y, inner, kLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += kLine;
    }
    const int small = QFontMetrics(smallFont()).height();
    if (hasDueLine(t, done)) {
        y += 5;
        const QColor c = t.overdue() ? Vexo::err : Vexo::faint;
        paintIcon(p, QRectF(r.left() + kPadX, y, 10, small), kClock, 10, c);
        p.setFont(smallFont());
        p.setPen(c);
        p.drawText(QRectF(r.left() + kPadX + 13, y, inner - 13, small), Qt::AlignLeft | Qt::AlignVCenter,
                   QLocale().toString(*t.dueAt, QStringLiteral("d MMM HH:mm")));
        y += small;
    }
    if (hasDoneLine(t, done)) {
        y += 4;
        p.setFont(smallFont());
        p.setPen(Vexo::ok);
        p.drawText(QRectF(r.left() + kPadX, y, inner, small), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("\u2713 ") + QLocale().toString(t.completedAt->date(), QStringLiteral("d MMM")));
    }
    p.restore();
}

class CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(KanbanCardsView *view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The floor of 60 gives a view that has no real width yet something to measure against.
        const int w = qMax(60, m_view->viewport()->width() - 1);
        const Todo &t = m_view->cards()->todos()[index.row()];
        // Wrapping a title is the dear part of a card's height: a reload of thousands of cards
        // measures only the ones whose text or width changed.
        const QString key =
            QString::number(w) + QLatin1Char(t.dueAt ? 'd' : '-') + QLatin1Char(t.completedAt ? 'c' : '-') + t.title;
        // The key is made of the width, a mark for each date and the title, as in "240d-Buy milk"
        // for an item that is due and not completed. The done style is left out because each view
        // has its own delegate, and so its own cache.
        auto it = m_heights.constFind(key);
        if (it == m_heights.constEnd()) {
            // Entries for old widths and titles are not removed one by one; past this size the
            // whole cache starts again.
            if (m_heights.size() > 50000)
                m_heights.clear();
            it = m_heights.insert(key, cardHeight(t, w, m_view->doneStyle()));
        }
        // The gap belongs to the row but not to the card: a card of 34 has a row of 41.
        return {w, it.value() + kCardGap};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const Todo &t = m_view->cards()->todos()[index.row()];
        // Measured again because the row's rectangle includes the gap, which must stay unpainted.
        const int h = cardHeight(t, opt.rect.width(), m_view->doneStyle());
        p->save();
        // The card being dragged stays in its column, faded.
        if (index.row() == m_view->draggingRow())
            p->setOpacity(0.3);
        paintCard(*p, QRectF(opt.rect.x(), opt.rect.y(), opt.rect.width(), h), t, m_view->doneStyle());
        p->restore();
    }

private:
    KanbanCardsView *m_view;
    mutable QHash<QString, int> m_heights;
};

} // namespace

// ---- mime ----

TodoMimeData::TodoMimeData(const Todo &todo) : m_todo(todo)
{
    // The id goes out as text, 0 for an item that has none. The columns do not read it: they cast
    // the mime object back and ask it for the item, which works only for drags within this
    // process.
    setData(kFormat, QByteArray::number(todo.id.value_or(0)));
}

// ---- model ----

void KanbanCardsModel::setTodos(QList<Todo> todos)
{
    // The reset makes the view drop its indexes and lay out anew. Row numbers kept elsewhere, such
    // as m_pressRow, survive it and must be checked before use.
    beginResetModel();
    m_todos = std::move(todos);
    endResetModel();
}

// The list is flat, so a card has no children.
int KanbanCardsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_todos.size()); }

QVariant KanbanCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_todos.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_todos[index.row()].title;
    return {};
}

// ---- cards view ----

KanbanCardsView::KanbanCardsView(KanbanColumn *column, bool doneStyle)
    : PaintedList(column, Pointer::own), m_column(column), m_model(new KanbanCardsModel(this)), m_done(doneStyle)
{
    // Heights differ with the title's lines and the dates, so the view has to ask for each row.
    setUniformItemSizes(false);
    setModel(m_model);
    setItemDelegate(new CardDelegate(this));
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    // Drops go to the column around the list; the list itself never reorders.
    setAcceptDrops(false);
    // Qt's own item drag stays off; mouseMoveEvent starts one with its own picture and data.
    setDragEnabled(false);
    viewport()->setAcceptDrops(false);
    setCursor(Qt::OpenHandCursor);
}

QPixmap KanbanCardsView::cardPixmap(int row, int width) const
{
    const Todo &t = m_model->todos()[row];
    const int h = cardHeight(t, width, m_done);
    const qreal dpr = devicePixelRatioF();
    // Made in device pixels and marked with the ratio, so the picture is sharp on scaled screens:
    // 220 wide at a ratio of 2 is 440 pixels.
    QPixmap pm(QSize(width, h) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, which would show around the rounded corners.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setOpacity(0.92);
    paintCard(p, QRectF(0, 0, width, h), t, m_done);
    return pm;
}

void KanbanCardsView::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    // -1 stands for no press on a card: another button or the space between and below them. The
    // press is not passed to QListView, so it selects nothing.
    m_pressRow = e->button() == Qt::LeftButton && idx.isValid() ? idx.row() : -1;
    m_pressPos = e->position().toPoint();
    e->accept();
}

void KanbanCardsView::mouseMoveEvent(QMouseEvent *e)
{
    // Until the pointer has gone the system's drag distance, the press can still become a click,
    // so m_pressRow is kept.
    if (m_pressRow < 0 || !(e->buttons() & Qt::LeftButton) ||
        (e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QListView::mouseMoveEvent(e);
        return;
    }
    const int row = m_pressRow;
    // Forgotten before the drag begins, so that no later release is taken for a click on this
    // card.
    m_pressRow = -1;
    // The items may have been replaced by a shorter list since the press.
    if (row >= m_model->todos().size())
        return;
    // The pointer carries the card 220 wide, held where it was grabbed.
    const QRect cell = visualRect(m_model->index(row, 0));
    auto *drag = new QDrag(this);
    drag->setMimeData(new TodoMimeData(m_model->todos()[row]));
    drag->setPixmap(cardPixmap(row, 220));
    const QPoint grab = m_pressPos - cell.topLeft();
    // Scales the grab point across to the picture's width: grabbed at 150 in a cell of 330, the
    // card hangs at 100. The height is not scaled.
    drag->setHotSpot(QPoint(qBound(0, grab.x() * 220 / qMax(1, cell.width()), 219), qMax(0, grab.y())));
    // The delegate fades this row. exec returns only when the drag is over, so the row is set just
    // before it and cleared right after.
    m_dragRow = row;
    viewport()->update();
    drag->exec(Qt::MoveAction);
    m_dragRow = -1;
    viewport()->update();
}

void KanbanCardsView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int row = m_pressRow;
    m_pressRow = -1;
    e->accept();
    // A click needs press and release of the left button on the same row. After a drag has
    // started, row is -1 here.
    if (e->button() == Qt::LeftButton && row >= 0 && idx.isValid() && idx.row() == row && row < m_model->todos().size())
        m_column->board()->tapped(m_model->todos()[row]);
}

// The second press is swallowed and sets no m_pressRow, so its release does nothing and a double
// click opens the item once.
void KanbanCardsView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

void KanbanCardsView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    scheduleDelayedItemsLayout(); // card heights follow the width
}

// ---- column ----

KanbanColumn::KanbanColumn(KanbanBoard *board, QString key, QString title, char32_t icon, bool doneStyle)
    : QFrame(board), m_board(board), m_key(std::move(key)), m_title(std::move(title)), m_icon(icon)
{
    setObjectName(QStringLiteral("kanbanColumn_") + m_key);
    setAttribute(Qt::WA_TranslucentBackground);
    // The card list inside refuses drops, so drags over the cards reach the column as well.
    setAcceptDrops(true);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(120);
    // m_mix runs between 0, at rest, and 1, hovered; paintEvent blends its colours by it.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_mix = v.toDouble();
        update();
    });

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(9, 9, 9, 9);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(5);
    // An empty widget that only keeps room in the header; paintEvent draws the icon at its place.
    m_iconView = new QWidget;
    m_iconView->setFixedSize(14, 14);
    m_titleLabel = new QLabel(m_title);
    QFont tf = vFont(10, QFont::Bold);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_titleLabel->setFont(tf);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("kanbanCount"));
    m_count->setFont(vFont(10));
    head->addWidget(m_iconView);
    head->addWidget(m_titleLabel);
    head->addWidget(m_count);
    head->addStretch(1);
    col->addLayout(head);
    col->addSpacing(8);
    m_body = new QStackedWidget;
    m_empty = new QLabel(QStringLiteral("\u2014"));
    m_empty->setObjectName(QStringLiteral("kanbanEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(vFont(11.5));
    m_view = new KanbanCardsView(this, doneStyle);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_view);
    col->addWidget(m_body, 1);
    // Needs the labels, the view and the stack made above; the column starts on its empty page.
    setTodos({});
    onTheme(this, [this] {
        // A column without a colour starts with faint. Otherwise its own is applied again, which
        // also renews the empty label's style.
        setColor(m_color.isValid() ? m_color : Vexo::faint);
        m_count->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(Vexo::faint)));
    });
}

void KanbanColumn::setColor(const QColor &c)
{
    m_color = c;
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(c)));
    // The title gets the colour through its style sheet, but icon and frame are painted from
    // m_color and need a repaint.
    m_iconView->update();
    refreshEmpty();
    update();
}

void KanbanColumn::setTodos(QList<Todo> todos)
{
    m_count->setText(groupedCount(todos.size()));
    // Read before the list is moved from, after which its content is no longer to be relied on.
    const bool empty = todos.isEmpty();
    m_view->cards()->setTodos(std::move(todos));
    m_body->setCurrentWidget(empty ? static_cast<QWidget *>(m_empty) : m_view);
}

void KanbanColumn::refreshEmpty()
{
    m_empty->setText(m_hover ? QStringLiteral("Drop here") : QStringLiteral("\u2014"));
    m_empty->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(cssColor(m_hover ? m_color : Vexo::faint)));
}

void KanbanColumn::setHover(bool on)
{
    // Without this a repeated call would start the animation over.
    if (m_hover == on)
        return;
    m_hover = on;
    refreshEmpty();
    m_anim->stop();
    // Starts from the present mix, so a drag that leaves at 0.4 fades back from there without a
    // jump.
    m_anim->setStartValue(m_mix);
    m_anim->setEndValue(on ? 1.0 : 0.0);
    m_anim->start();
}

void KanbanColumn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto mix = [this](const QColor &a, const QColor &b) {
        const double t = m_mix;
        // Blends each channel, alpha included: halfway, the fill's alpha is 0.325, between 0.55
        // and 0.1.
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    const QColor fill = mix(withAlphaF(Vexo::bg2, 0.55), withAlphaF(m_color, 0.1));
    const QColor border = mix(withAlphaF(Vexo::line, 0.6), withAlphaF(m_color, 0.7));
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The column's icon, beside its title.
    const QRect ir = m_iconView->geometry();
    paintIcon(p, QRectF(ir), m_icon, 13, m_color);
}

void KanbanColumn::dragEnterEvent(QDragEnterEvent *e)
{
    // The cast gives null for a drag of any other kind, which is then ignored and lights up
    // nothing.
    const auto *m = dynamic_cast<const TodoMimeData *>(e->mimeData());
    if (!m || !KanbanBoard::accepts(m_key, m->todo())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    setHover(true);
}

void KanbanColumn::dragMoveEvent(QDragMoveEvent *e)
{
    const auto *m = dynamic_cast<const TodoMimeData *>(e->mimeData());
    if (!m || !KanbanBoard::accepts(m_key, m->todo())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void KanbanColumn::dragLeaveEvent(QDragLeaveEvent *) { setHover(false); }

void KanbanColumn::dropEvent(QDropEvent *e)
{
    // A drop comes in place of a leave event, so the hover has to end here, before any return.
    setHover(false);
    const auto *m = dynamic_cast<const TodoMimeData *>(e->mimeData());
    if (!m || !KanbanBoard::accepts(m_key, m->todo())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    m_board->dropped(m->todo(), m_key);
}

// ---- board ----

KanbanBoard::KanbanBoard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kanbanBoard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const QString backlog = QStringLiteral("backlog"); // lint: not a table (board column)
    // The order matters: setTodos and the theme code below reach the columns by index.
    m_columns << new KanbanColumn(this, backlog, QStringLiteral("BACKLOG"), kInbox, false)
              << new KanbanColumn(this, QStringLiteral("progress"), QStringLiteral("IN PROGRESS"), kBolt, false)
              << new KanbanColumn(this, QStringLiteral("done"), QStringLiteral("DONE"), kCheck, true);
    for (KanbanColumn *c : m_columns)
        row->addWidget(c, 1);
    onTheme(this, [this] {
        m_columns[0]->setColor(Vexo::faint);
        m_columns[2]->setColor(Vexo::ok);
    });
    // Holds only until the first setTodos, which brings the accent for this column.
    m_columns[1]->setColor(Vexo::purpleHi);
}

void KanbanBoard::setTodos(QList<Todo> open, QList<Todo> done, const QColor &accent)
{
    QList<Todo> backlog, progress;
    // columnOf looks at the item before it is moved into its list.
    for (Todo &t : open)
        (columnOf(t) == QLatin1String("progress") ? progress : backlog) << std::move(t);
    m_columns[0]->setTodos(std::move(backlog));
    m_columns[1]->setColor(accent);
    m_columns[1]->setTodos(std::move(progress));
    m_columns[2]->setTodos(std::move(done));
}

KanbanColumn *KanbanBoard::column(const QString &key) const
{
    for (KanbanColumn *c : m_columns)
        if (c->key() == key)
            return c;
    return nullptr;
}

QString KanbanBoard::columnOf(const Todo &t)
{
    // Any other value, an empty one included, counts as backlog, so no open item is left off the
    // board.
    return t.boardCol == QLatin1String("progress") ? QStringLiteral("progress")
                                                   : QStringLiteral("backlog"); // lint: not a table (board column)
}

bool KanbanBoard::accepts(const QString &key, const Todo &t)
{
    // Only a completed item over the done column is refused. An open item's own column takes it
    // too, so onMove can be called without a change of column.
    return !(key == QLatin1String("done") && t.completedAt);
}

void KanbanBoard::dropped(const Todo &todo, const QString &key)
{
    // With no handler set, a drop has no effect.
    if (onMove)
        runLogged(onMove(todo, key));
}

void KanbanBoard::tapped(const Todo &todo)
{
    if (onOpen)
        runLogged(onOpen(todo));
}

} // namespace vexo
