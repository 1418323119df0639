/*
 * Keeps the meetings in a flat model and paints them as tiles with a title of one or two lines, a
 * start and length line, and a mark. showRows is the way in: it sets the selection and the running
 * transcriptions, then either resets the model or swaps in the new records and repaints just the
 * rows that differ. The delegate reads the texts and marks through the model's roles, and its
 * sizeHint and paintRow must agree on the layout. Selection and running transcriptions are held by
 * meeting id, so they outlive a change of rows. A timer in the view turns the spinners while a
 * transcription runs.
 */
#include "ui/meetings/meeting_list.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/meetings/meeting_glyphs.h"

#include <QCache>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

namespace vexo {

namespace {

QFont titleFont() { return vFont(13.5, QFont::Bold); }
QFont metaFont() { return vFont(12); }
constexpr int kMarkSize = 18;

// Lays `text` out in at most two lines of `width`, the second cut with an ellipsis.
QStringList laidOutTwoLines(const QString &text, const QFont &font, int width)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Without a first line there is nothing to measure, so the text goes back whole as a single
    // entry.
    if (!first.isValid()) {
        layout.endLayout();
        return {text};
    }
    first.setLineWidth(width);
    out << text.mid(first.textStart(), first.textLength()).trimmed();
    QTextLine second = layout.createLine();
    if (second.isValid()) {
        second.setLineWidth(width);
        // Takes all that is left, not just what fits the second line, so elidedText sees the
        // overflow and marks it. Cut to the second line's length, a third line would vanish
        // without an ellipsis.
        const QString rest = text.mid(second.textStart()).trimmed();
        out << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    }
    layout.endLayout();
    return out;
}

QStringList twoLines(const QString &text, const QFont &font, int width)
{
    // Kept per font, width and text, as the shaped lines are: every repaint asks again.
    thread_local QCache<QString, QStringList> laidOut(2000);
    // The separators keep the parts apart: without them, width 12 with title "3x" and width 123
    // with title "x" would give the same key.
    const QString key = font.key() + QChar(0x1f) + QString::number(width) + QChar(0x1f) + text;
    if (const QStringList *kept = laidOut.object(key))
        return *kept;
    const QStringList out = laidOutTwoLines(text, font, width);
    // The cache owns the new list and may delete it when later entries push it out, so callers get
    // a copy and not a pointer into the cache.
    laidOut.insert(key, new QStringList(out));
    return out;
}

// What a row shows (its title, start, length and mark) comes from these fields alone; compared as
// they are, since making the texts of thousands of rows costs more than the rest of a reload.
bool looksAlike(const MeetingListRow &a, const MeetingListRow &b)
{
    // The id and a running transcription are not compared here: sameMeetings checks the ids, and
    // setTranscribing reports its own changes.
    return a.transcribed == b.transcribed && a.meeting.durationSec == b.meeting.durationSec &&
           a.meeting.title == b.meeting.title && a.meeting.startedAt == b.meeting.startedAt;
}

} // namespace

// The rows a reload replaced are freed on the pool: thousands of records take the interface
// thread milliseconds to free.
MeetingListModel::~MeetingListModel() { releaseOffUiThread(std::move(m_rows)); }

void MeetingListModel::setRows(QList<MeetingListRow> rows)
{
    beginResetModel();
    releaseOffUiThread(std::exchange(m_rows, std::move(rows)));
    endResetModel();
}

bool MeetingListModel::sameMeetings(const QList<MeetingListRow> &rows) const
{
    // Equal sizes make the indexing below valid. Order counts as well: the same meetings in
    // another order give false, which leads showRows to a full reset.
    if (rows.size() != m_rows.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].meeting.id != m_rows[i].meeting.id)
            return false;
    return true;
}

QList<int> MeetingListModel::changedRows(const QList<MeetingListRow> &rows) const
{
    QList<int> changed;
    for (qsizetype i = 0; i < rows.size() && i < m_rows.size(); ++i)
        if (!looksAlike(rows[i], m_rows[i]))
            changed << int(i);
    return changed;
}

void MeetingListModel::updateRows(QList<MeetingListRow> rows)
{
    // Sends no signal, so the caller must see to repainting and layout. It fits only when
    // sameMeetings holds; with another row count the view would go on with indexes that no longer
    // match.
    releaseOffUiThread(std::exchange(m_rows, std::move(rows)));
}

void MeetingListModel::setTranscribing(const QSet<qint64> &ids)
{
    if (ids == m_busy)
        return;
    // The union takes in marks that go on and marks that go off: a change from {2} to {1} touches
    // both rows. Ids that are not in the list give -1 from rowOf and are skipped.
    const QSet<qint64> touched = ids + m_busy;
    m_busy = ids;
    for (qint64 id : touched)
        if (const int r = rowOf(id); r >= 0)
            Q_EMIT dataChanged(index(r), index(r), {MarkRole});
}

void MeetingListModel::setSelected(std::optional<qint64> id)
{
    if (id == m_selected)
        return;
    // The new value is stored before the signals go out, because a view answering them reads
    // SelectedRole back through data.
    const std::optional<qint64> old = m_selected;
    m_selected = id;
    for (const std::optional<qint64> &one : {old, id})
        if (one)
            if (const int r = rowOf(*one); r >= 0)
                Q_EMIT dataChanged(index(r), index(r), {SelectedRole});
}

int MeetingListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int MeetingListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].meeting.id == id)
            return i;
    return -1;
}

QVariant MeetingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MeetingListRow &r = m_rows[index.row()];
    // A meeting without an id reports -1, and the view's picked signal passes that on when such a
    // row is clicked.
    const qint64 id = r.meeting.id.value_or(-1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return r.meeting.displayTitle();
    case IdRole:
        return id;
    case WhenRole:
        return r.meeting.startedAt.toString(QStringLiteral("d MMM · HH:mm"));
    case LengthRole:
        return r.meeting.lengthLabel();
    case MarkRole:
        // A running transcription goes before a finished one, so a meeting being transcribed again
        // shows the spinner and not the lines.
        return int(m_busy.contains(id) ? busy : r.transcribed ? transcribed : hourglass);
    case SelectedRole:
        return m_selected == id;
    default:
        return {};
    }
}

MeetingDelegate::MeetingDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_titleLine(QFontMetrics(titleFont()).lineSpacing()),
      m_metaLine(QFontMetrics(metaFont()).lineSpacing())
{
}

int MeetingDelegate::titleAdvance(const QString &title) const
{
    if (const auto it = m_advance.constFind(title); it != m_advance.constEnd())
        return *it;
    // Widths are kept by title alone, which works because the title font is fixed. Past 20000
    // entries the whole store is dropped and fills again as rows are measured.
    if (m_advance.size() > 20000)
        m_advance.clear();
    const int advance = QFontMetrics(titleFont()).horizontalAdvance(title);
    m_advance.insert(title, advance);
    return advance;
}

QSize MeetingDelegate::sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    const int width = std::max(80, opt.rect.width());
    const int lines = titleAdvance(index.data(Qt::DisplayRole).toString()) > width - 2 * kPadX ? 2 : 1;
    // Adds up the same parts that paintRow steps through: padding, title lines, 4 pixels, the meta
    // line, padding, and the gap below the tile. A change in one place needs the same change in
    // the other, or the text no longer fits its tile.
    const int h = kPadY + lines * m_titleLine + 4 + m_metaLine + kPadY;
    return {width, h + kGap};
}

void MeetingDelegate::paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    const bool hovered = opt.state & QStyle::State_MouseOver;
    // A row at rest is painted again only when what it shows changed; a turning spinner is always
    // painted.
    const int mark = index.data(MeetingListModel::MarkRole).toInt();
    // The key has to name whatever paintRow draws from, or an outdated picture of the row would be
    // reused. The spinner's phase is not in it, hence the empty key for a busy row.
    const QString key = mark == MeetingListModel::busy
                            ? QString()
                            : QStringLiteral("%1 %2 %3\x1f%4\x1f%5\x1f")
                                      .arg(int(hovered))
                                      .arg(mark)
                                      .arg(int(index.data(MeetingListModel::SelectedRole).toBool()))
                                      .arg(index.data(MeetingListModel::WhenRole).toString(),
                                           index.data(MeetingListModel::LengthRole).toString()) +
                                  index.data(Qt::DisplayRole).toString();
    if (m_kept.drawItem(*p, opt, Vexo::bg, key, [&](QPainter &q, const QRect &r) { paintRow(&q, r, index, hovered); }))
        return;
    paintRow(p, opt.rect, index, hovered);
}

void MeetingDelegate::paintRow(QPainter *p, const QRect &rect, const QModelIndex &index, bool hovered) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool selected = index.data(MeetingListModel::SelectedRole).toBool();
    const QRect tile = rect.adjusted(0, 0, 0, -kGap);
    QColor fill = selected ? withAlphaF(Vexo::purpleHi, 0.12) : withAlphaF(Vexo::panel2, 0.55);
    if (!selected && hovered)
        fill = withAlphaF(Vexo::panel2, 0.8);
    paintFramedBox(*p, tile, 12, fill, selected ? withAlphaF(Vexo::purpleHi, 0.45) : QColor(Qt::transparent));

    // Every run of text comes from the shared cache of shaped lines: a reload repaints every
    // visible row, and shaping its texts anew was most of that repaint.
    const QRect inner = tile.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const QFont tfont = titleFont();
    const int titleH = QFontMetrics(tfont).lineSpacing();
    p->setFont(tfont);
    p->setPen(selected ? Vexo::purpleHi : Vexo::text);
    int y = inner.top();
    for (const QString &line : twoLines(index.data(Qt::DisplayRole).toString(), tfont, inner.width())) {
        drawShapedLine(*p, QRect(inner.left(), y, inner.width(), titleH), Qt::AlignLeft, line);
        y += titleH;
    }
    y += 4;

    const QFont mfont = metaFont();
    p->setFont(mfont);
    const QRect metaRow(inner.left(), y, inner.width(), QFontMetrics(mfont).lineSpacing());
    // QRect::right() is the last pixel inside, hence the + 1: a row from x = 10 with width 200
    // ends at 209, so the mark starts at 192 and fills 192 to 209.
    const QRect mark(metaRow.right() - kMarkSize + 1, metaRow.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
    const int room = metaRow.width() - kMarkSize - 8;
    const auto advance = [&mfont](const QString &text) { return qRound(lineAdvance(mfont, text)); };
    const QString length = index.data(MeetingListModel::LengthRole).toString();
    const QString sep = QStringLiteral(" · ");
    const int tail = length.isEmpty() ? 0 : advance(sep) + advance(length);
    // The start gives way first, so the length keeps its place: with 174 pixels of room and a tail
    // of 60, the start is elided to 114. A tail wider than the room leaves it 0, not a negative
    // width.
    const QString when = elidedLine(mfont, index.data(MeetingListModel::WhenRole).toString(), std::max(0, room - tail));
    int x = metaRow.left();
    p->setPen(Vexo::muted);
    drawShapedLine(*p, QRect(x, metaRow.top(), room, metaRow.height()), Qt::AlignLeft, when);
    // Moves on by the elided text, so the separator follows what was really drawn.
    x += advance(when);
    if (!length.isEmpty()) {
        p->setPen(Vexo::faint);
        drawShapedLine(*p, QRect(x, metaRow.top(), room, metaRow.height()), Qt::AlignLeft, sep);
        x += advance(sep);
        p->setPen(Vexo::muted);
        drawShapedLine(*p, QRect(x, metaRow.top(), std::max(0, metaRow.left() + room - x), metaRow.height()),
                       Qt::AlignLeft, length);
    }

    switch (index.data(MeetingListModel::MarkRole).toInt()) {
    case MeetingListModel::busy:
        Spinner::paint(*p, QRectF(mark).adjusted(2, 2, -2, -2), m_phase * Spinner::stepDegrees(Spinner::Look::Ring),
                       Vexo::purpleHi, Spinner::Look::Ring);
        break;
    case MeetingListModel::transcribed:
        meetglyph::icon(meetglyph::kLines, VColor::purpleHi).paint(p, mark);
        break;
    default:
        meetglyph::icon(meetglyph::kHourglass, VColor::faint).paint(p, mark);
        break;
    }
    p->restore();
}

MeetingListView::MeetingListView(QWidget *parent)
    : PaintedList(parent, Pointer::own), m_model(new MeetingListModel(this)), m_delegate(new MeetingDelegate(this))
{
    // Titles take one or two lines, so the height of one row must not be used for the rest.
    setUniformItemSizes(false);
    setObjectName(QStringLiteral("meetingList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setResizeMode(QListView::Adjust);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex &i) { Q_EMIT picked(i.data(MeetingListModel::IdRole).toLongLong()); });
    m_spin.setInterval(50);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // The phase runs from 0 to 35 and starts over, so one round of 36 ticks at 50 ms takes 1.8
        // seconds.
        m_phase = (m_phase + 1) % 36;
        m_delegate->setPhase(m_phase);
        viewport()->update();
    });
    onTheme(this, [this] { viewport()->update(); });
}

void MeetingListView::showRows(const QList<MeetingListRow> &rows, const QSet<qint64> &busy,
                               std::optional<qint64> selected)
{
    // Kept because a model reset sends the list back to the top; it is put back once the rows are
    // in place.
    const int scroll = verticalScrollBar()->value();
    m_model->setSelected(selected);
    m_model->setTranscribing(busy);
    if (!m_model->sameMeetings(rows)) {
        m_model->setRows(rows);
    } else {
        // The same meetings (a rename, a transcription done): only the rows that look different
        // are painted again, and the list is laid out again only when one of them changed height.
        const QList<int> changed = m_model->changedRows(rows);
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        // Measured before updateRows, since sizeHint reads the title from the model and the old
        // one is gone afterwards. A rename that takes a title from one line to two shows up as a
        // difference; a new mark alone does not.
        QList<QSize> before;
        for (int r : changed)
            before << m_delegate->sizeHint(opt, m_model->index(r));
        m_model->updateRows(rows);
        bool heights = false;
        for (qsizetype i = 0; i < changed.size(); ++i)
            heights = heights || m_delegate->sizeHint(opt, m_model->index(changed[i])) != before[i];
        // A list view lays every row out again on any change of data; the rows keep their
        // heights here, so only they are painted again.
        if (heights)
            scheduleDelayedItemsLayout();
        else
            for (int r : changed)
                viewport()->update(visualRect(m_model->index(r)));
    }
    verticalScrollBar()->setValue(scroll);
    // With no transcription running the timer stops, so an idle list is not repainted 20 times a
    // second.
    if (m_model->anyBusy())
        m_spin.start();
    else
        m_spin.stop();
}

QRect MeetingListView::rowRect(qint64 id) const
{
    // An id that is not in the list gives an empty rectangle.
    const int r = m_model->rowOf(id);
    return r < 0 ? QRect() : visualRect(m_model->index(r));
}

void MeetingListView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    // Row heights depend on the width (one or two title lines).
    scheduleDelayedItemsLayout();
}

} // namespace vexo
