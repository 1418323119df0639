/*
 * Shows notes as painted cards with a search field, a folder filter and a button for a new note. A
 * snapshot supplies the first page; with a filter set, or more than a page loaded, the block reads
 * the rows from the store itself. NotesModel holds the loaded rows and whether more exist, and
 * NoteDelegate measures and paints them. Every replacement of the list raises m_generation, so
 * that a read started earlier is dropped when it finally arrives. After each load showState()
 * picks between the list and an empty message.
 */
#include "ui/dashboard/blocks/notes_block.h"
#include "ui/widgets/clamped_text.h"

#include "core/app_db.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/painted_list.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/money_text.h"

#include <QComboBox>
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
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vexo {

using namespace kit;
using namespace dashblocks;

// Replaces all rows. The paging state changes inside the reset, so views that react to its end
// already see the new rows and the new `more` together.
void NotesModel::setNotes(QList<Note> notes, bool more)
{
    beginResetModel();
    m_notes = std::move(notes);
    m_more = more;
    pageDone();
    endResetModel();
}

// Adds a further page below the loaded rows. The paging state is updated even for an empty page,
// as that is how the list learns that it has reached the end.
void NotesModel::appendNotes(const QList<Note> &notes, bool more)
{
    pageDone();
    m_more = more;
    if (notes.isEmpty())
        return;
    // The last index is inclusive: 50 loaded rows and 20 new ones announce 50 to 69. An empty page
    // would announce 50 to 49, an invalid range, hence the return above.
    beginInsertRows({}, int(m_notes.size()), int(m_notes.size() + notes.size() - 1));
    m_notes.append(notes);
    endInsertRows();
}

// The rows already loaded stay. Paging resumes once a later setNotes() reports more rows, for
// example after a new search.
void NotesModel::fetchFailed()
{
    pageDone();
    m_more = false; // a failing read is not retried on every scroll step
}

namespace {

// A card's parts, top to bottom: the title row, up to four body lines, the picture strip and the
// day of the last change. Its height comes from the note alone, so that a long list lays out
// without setting any text.
constexpr int kCardPadX = 12, kCardPadY = 9, kTitleH = 18, kStripH = 64, kDateH = 15, kCardGap = 8;
constexpr int kBodyLines = 4;

QFont bodyFont() { return vFont(11.5); }

// The body's lines at `width`, estimated from its length: the card's height and its painting
// agree on this count.
int bodyLineCount(const QString &body, int width)
{
    if (body.isEmpty() || width <= 0)
        return 0;
    // At a width of 300 and an average character of 6 pixels a line holds 50 characters, so a
    // paragraph of 120 counts as three lines. A blank paragraph still counts as one. The lower
    // limit of one character keeps the divisor sensible in a very narrow card.
    const double perLine = std::max(1.0, double(width) / QFontMetricsF(bodyFont()).averageCharWidth());
    int lines = 0;
    for (const QStringView para : QStringView(body).split(QLatin1Char('\n'))) {
        lines += std::max(1, int(std::ceil(para.trimmed().size() / perLine)));
        if (lines >= kBodyLines)
            return kBodyLines;
    }
    return lines;
}

// Adds up the same steps that NoteDelegate::paint() walks down: 3 above the body, 6 above the
// strip, 4 above the date. Change them in both places or the parts overlap. With a line height of
// 16, two body lines and pictures: 27 + 35 + 70 + 36 = 168. The gap between cards is part of the
// height.
int cardHeight(const Note &n, int innerWidth)
{
    const int lineH = QFontMetrics(bodyFont()).lineSpacing();
    const int body = bodyLineCount(n.body(), innerWidth);
    int h = kCardPadY + kTitleH;
    if (body > 0)
        h += 3 + body * lineH;
    if (!n.images.isEmpty())
        h += 6 + kStripH;
    return h + 4 + kDateH + kCardPadY + kCardGap;
}

class NoteDelegate : public QStyledItemDelegate {
public:
    NoteDelegate(NotesModel *m, QListView *view) : QStyledItemDelegate(view), m_model(m), m_view(view) {}

    // The text width inside a card: the 5 is what paint() trims from the row's sides (0.5 left,
    // 4.5 right), then the padding goes off both sides. A viewport of 329 leaves 300.
    int innerWidth() const { return m_view->viewport()->width() - 5 - 2 * kCardPadX; }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {300, cardHeight(m_model->note(index.row()), innerWidth())};
    }

    // Returns a square thumbnail of kStripH, kept in the pixmap cache so that repainting does not
    // decode the file again. An unreadable picture gives a null pixmap, which is not cached and
    // which paint() leaves out.
    static QPixmap thumb(const QString &path)
    {
        QPixmap pm;
        const QString key = QStringLiteral("dashthumb:") + path;
        if (QPixmapCache::find(key, &pm))
            return pm;
        QImageReader reader(path);
        const QSize sz = reader.size();
        // Lets the reader scale wide pictures while decoding, which saves memory. The height is at
        // least 1, since 10000×50 would otherwise round down to 0.
        if (sz.isValid() && sz.width() > 128)
            reader.setScaledSize(QSize(128, qMax(1, sz.height() * 128 / sz.width())));
        const QImage img = reader.read();
        if (img.isNull())
            return {};
        // Fills the square and cuts the overflow evenly: a picture decoded to 128×64 keeps its
        // size here and loses 32 columns on each side.
        pm = QPixmap::fromImage(img.scaled(kStripH, kStripH, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        pm = pm.copy((pm.width() - kStripH) / 2, (pm.height() - kStripH) / 2, kStripH, kStripH);
        QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const Note &n = m_model->note(index.row());
        // The half pixels put the one-pixel border on pixel centres so it draws sharp; the bottom
        // gives up kCardGap, which separates the cards.
        const QRectF card = QRectF(opt.rect).adjusted(0.5, 0.5, -4.5, -kCardGap - 0.5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool hover = opt.state & QStyle::State_MouseOver;
        p->setBrush(n.pinned ? Vexo::panel2 : (hover ? withAlphaF(Vexo::panel2, 0.7) : Vexo::panel));
        p->setPen(QPen(n.pinned ? withAlphaF(Vexo::purple, 0.5) : withAlphaF(Vexo::line, 0.65), 1));
        p->drawRoundedRect(card, 12, 12);
        const QRect inner = card.toRect().adjusted(kCardPadX, kCardPadY, -kCardPadX, -kCardPadY);
        int y = inner.top();

        // The title row: folder, title, pin.
        int x = inner.left();
        if (!n.folder.isEmpty()) {
            p->setPen(Vexo::lilac);
            p->setFont(iconFont(13));
            p->drawText(QRect(x, y, 14, kTitleH), Qt::AlignCenter, glyphText(QStringLiteral("folder_rounded")));
            x += 17;
            p->setFont(vFont(11, QFont::DemiBold));
            const QFontMetrics ffm(p->font());
            // The folder gets at most a third of the row, 100 of 300 pixels, so the title keeps
            // room.
            const QString folder = ffm.elidedText(n.folder, Qt::ElideRight, inner.width() / 3);
            const int fw = ffm.horizontalAdvance(folder);
            p->drawText(QRect(x, y, fw, kTitleH), Qt::AlignVCenter, folder);
            x += fw + 8;
        }
        int titleRight = inner.right();
        if (n.pinned) {
            p->setPen(Vexo::lilac);
            p->setFont(iconFont(13));
            p->drawText(QRect(titleRight - 14, y, 14, kTitleH), Qt::AlignCenter, glyphText(QStringLiteral("push_pin")));
            titleRight -= 18;
        }
        const QFont tf = vFont(13, QFont::Bold);
        p->setFont(tf);
        p->setPen(Vexo::text);
        const QRect titleRect(x, y, qMax(0, titleRight - x), kTitleH);
        p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(tf).elidedText(n.title(), Qt::ElideRight, titleRect.width()));
        y += kTitleH;

        // The body, its line breaks kept, at most four lines.
        const QString body = n.body();
        // Counted with innerWidth(), the width that sizeHint() used, and not with the painted
        // rectangle, so that both arrive at the same number of lines.
        const int lines = bodyLineCount(body, innerWidth());
        if (lines > 0) {
            y += 3;
            p->setFont(bodyFont());
            p->setPen(Vexo::muted);
            const int lineH = QFontMetrics(bodyFont()).lineSpacing();
            // Only the first 2000 characters are laid out, which bounds the cost of painting a
            // very long note.
            const QStringList shown = clampLines(body.left(2000), bodyFont(), inner.width(), lines);
            for (int i = 0; i < shown.size(); ++i)
                p->drawText(QRect(inner.left(), y + i * lineH, inner.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter,
                            shown[i]);
            // Advances by the estimated count even if fewer lines were drawn, since the card's
            // height was reserved for that many.
            y += lines * lineH;
        }

        // The picture strip: the first four pictures that exist, then "+n" beyond four.
        if (!n.images.isEmpty()) {
            y += 6;
            int px = inner.left();
            // Looks at the first four entries only. One that is missing, unreadable or too wide
            // for the remaining space is skipped without leaving a hole.
            for (int i = 0; i < n.images.size() && i < 4; ++i) {
                const QString path = AppDb::resolveAsset(n.images[i]);
                if (!QFileInfo::exists(path))
                    continue;
                const QPixmap pm = thumb(path);
                // QRect::right() is the last pixel inside, hence the + 1. With an inner width of
                // 200 the pictures start at 0, 70 and 140; the third would end at 204 and is left
                // out.
                if (pm.isNull() || px + kStripH > inner.right() + 1)
                    continue;
                const QRect tr(px, y, kStripH, kStripH);
                QPainterPath clip;
                clip.addRoundedRect(tr, 8, 8);
                p->save();
                p->setClipPath(clip);
                p->drawPixmap(tr, pm);
                p->restore();
                px += kStripH + 6;
            }
            // Counts the entries past the fourth, not the pictures left undrawn: six entries give
            // "+2".
            const int extra = int(n.images.size()) - 4;
            if (extra > 0) {
                p->setFont(vFont(11, QFont::Bold));
                p->setPen(Vexo::muted);
                p->drawText(QRect(px, y, std::max(0, inner.right() - px), kStripH), Qt::AlignLeft | Qt::AlignVCenter,
                            QStringLiteral("+") + QString::number(extra));
            }
            // The strip's height is used up even when no picture could be drawn, as cardHeight()
            // goes by the list of images alone.
            y += kStripH;
        }

        p->setFont(vFont(10.5));
        p->setPen(Vexo::faint);
        p->drawText(QRect(inner.left(), y + 4, inner.width(), kDateH), Qt::AlignLeft | Qt::AlignVCenter,
                    n.updatedAt.toString(QStringLiteral("d MMM · HH:mm")));
        p->restore();
    }

private:
    NotesModel *m_model;
    QListView *m_view;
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
    m_folderBox->setObjectName(QStringLiteral("folderBox"));
    m_folderBox->setFont(vFont(12));
    m_folderBox->hide();
    row->addWidget(m_folderBox);
    auto *add = vIconButton(QStringLiteral("add"), 18, QStringLiteral("New note"), VColor::purpleHi);
    connect(add, &QToolButton::clicked, this, [this] { dashlinks::editNote(this); });
    row->addWidget(add);
    col->addLayout(row);

    m_model = new NotesModel(this);
    auto *list = new PaintedList(this);
    // Cards differ in height; they are laid out a batch at a time, and again when the width changes.
    list->setUniformItemSizes(false);
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(200);
    list->setResizeMode(QListView::Adjust);
    list->setModel(m_model);
    list->setItemDelegate(new NoteDelegate(m_model, list));
    list->onClick = [this](const QModelIndex &i, const QPoint &) { dashlinks::viewNote(this, m_model->note(i.row())); };
    m_list = list;
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    // The order matters: showState() selects the list as index 0 and the empty host as index 1.
    m_stack->addWidget(m_list);
    m_emptyHost = new QWidget;
    // Gives the host the vertical layout that showState() later fetches and casts without a check.
    blockColumn(m_emptyHost, 0);
    m_stack->addWidget(m_emptyHost);
    col->addWidget(stackHost, 1);

    m_model->onFetch = [this](int offset) { runLogged(fetch(offset, kNotePage, false)); };
    // The search runs in the store: a short pause in the typing first, so a word costs one read.
    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(120);
    connect(m_searchDelay, &QTimer::timeout, this, [this] { refetch(kNotePage); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        // Starting a running timer restarts it, so the read happens 120 ms after the last change,
        // not the first.
        m_searchDelay->start();
    });
    // `activated` fires on a user's choice only, so refilling the box in apply() does not set off
    // another read.
    connect(m_folderBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_folderBox->itemData(i);
        // The "All folders" entry carries a null QVariant, which becomes no filter at all.
        m_folder = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
        refetch(kNotePage);
    });
}

void NotesBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    m_folderBox->clear();
    m_folderBox->addItem(QStringLiteral("All folders"), QVariant());
    for (const auto &f : s->noteFolders)
        m_folderBox->addItem(f, f);
    m_folderBox->setVisible(!s->noteFolders.isEmpty());
    const int at = m_folder ? m_folderBox->findData(*m_folder) : 0;
    m_folderBox->setCurrentIndex(qMax(0, at));
    // The snapshot holds the first page without a filter; a filtered or longer list reads its own.
    if (filtered() || m_model->rowCount() > kNotePage) {
        // Asks for as many rows as are loaded, so a list scrolled far down does not shrink on a
        // new snapshot. The lower limit matters for a filter with, say, 3 matches, which should
        // still read a whole page.
        refetch(std::max(m_model->rowCount(), kNotePage));
        return;
    }
    // Invalidates reads still under way, which would otherwise overwrite or extend the snapshot's
    // rows.
    ++m_generation;
    m_model->setNotes(s->notes, s->notes.size() < s->noteCount);
    showState();
}

// Reads the list again from the top. Stopping the timer avoids a second read for typing that this
// one already covers through m_query; the new generation must be set before fetch() copies it.
void NotesBlock::refetch(int limit)
{
    m_searchDelay->stop();
    ++m_generation;
    runLogged(fetch(0, limit, true));
}

// Reads one page and either replaces the rows or appends to them. The block can be destroyed, or
// its list replaced, while the read is suspended, so after the co_await `self` is tested before
// any member is touched.
QCoro::Task<> NotesBlock::fetch(int offset, int limit, bool replace)
{
    QPointer<NotesBlock> self(this);
    const quint64 generation = m_generation;
    // Counted at the start, so reads that fail or are dropped are included.
    ++m_fetches;
    try {
        NotePage page = co_await ops::dashboardNotePage(AppDb::instance(), m_query, m_folder, offset, limit, false);
        if (!self || self->m_generation != generation)
            co_return;
        // A full page is taken to mean that more may follow. If the rows end exactly there, the
        // next read comes back empty and appendNotes() clears the flag. The size must be taken
        // before the rows are moved.
        const bool more = page.rows.size() == limit;
        if (replace)
            self->m_model->setNotes(std::move(page.rows), more);
        else
            self->m_model->appendNotes(page.rows, more);
        self->showState();
    } catch (...) {
        // The failure of an outdated read leaves the newer list's paging alone. The exception
        // still goes on to the caller.
        if (self && self->m_generation == generation)
            self->m_model->fetchFailed();
        throw;
    }
}

void NotesBlock::showState()
{
    // The empty text depends on the snapshot's counts, so nothing is decided before the first one.
    if (!m_s)
        return;
    if (m_model->rowCount() > 0) {
        m_emptyText.clear();
        m_stack->setCurrentIndex(0);
        return;
    }
    auto *col = static_cast<QVBoxLayout *>(m_emptyHost->layout());
    clearLayout(col);
    // An empty list with no notes in the snapshot either means there are none yet, and the message
    // offers to write one; otherwise the filter is what left the list empty.
    if (m_s->noteCount == 0 && m_s->notes.isEmpty()) {
        m_emptyText = QStringLiteral("Nothing written down yet.");
        col->addWidget(new VEmptyState(m_emptyText, QStringLiteral("sticky_note_2_outlined"),
                                       QStringLiteral("Write a note"), [this] { dashlinks::editNote(this); }));
    } else {
        m_emptyText = QStringLiteral("No notes match that.");
        col->addWidget(new VEmptyState(m_emptyText, QStringLiteral("search_off_rounded")));
    }
    m_stack->setCurrentIndex(1);
}

} // namespace vexo
