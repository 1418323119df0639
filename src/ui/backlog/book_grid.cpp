/*
 * Supplies the book shelf's grid with rows and paints its cards. makeBookGrid() ties a
 * BookGridModel to a poster grid: the paint callback fetches the row's book and cover from the
 * model and hands them to paintBookCard(), and a second callback describes in text what that card
 * shows. Rows outside the list yield a null book, an empty cover and no data, so a call for a row
 * that has gone paints nothing.
 */
#include "ui/backlog/book_grid.h"

#include "ui/backlog/books_data.h"
#include "ui/backlog/poster_grid.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

// Both sizes are read before the callback moves the new list in. Covers are looked up by row, so
// they have to be cleared together with the swap; otherwise a row could keep the cover of the book
// that stood there before. The old list is handed away so that freeing it does not hold up the
// interface.
void BookGridModel::setBooks(QList<Book> books)
{
    replaceRows(m_books.size(), books.size(), [&] {
        releaseOffUiThread(std::exchange(m_books, std::move(books)));
        m_covers.clear();
    });
}

QString BookGridModel::coverAt(int row) const
{
    const Book *b = bookAt(row);
    return b ? m_covers.at(row, b->coverPath) : QString();
}

// A flat list: only the invisible root has rows, and an item asked for children answers 0.
int BookGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_books.size()); }

QVariant BookGridModel::data(const QModelIndex &index, int role) const
{
    const Book *b = bookAt(index.row());
    if (b && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return b->title;
    return {};
}

// The pointer leads into m_books and is valid only until the next setBooks(), so use it at once
// and don't store it.
const Book *BookGridModel::bookAt(int row) const { return row >= 0 && row < m_books.size() ? &m_books[row] : nullptr; }

namespace {
void drawLines(QPainter &p, const QRectF &box, const QString &text, const QFont &font, int maxLines)
{
    const QStringList lines = elidedLines(text, font, box.width(), maxLines);
    const QFontMetricsF fm(font);
    p.setFont(font);
    double y = box.top();
    for (const QString &l : lines) {
        drawShapedLine(p, QRectF(box.left(), y, box.width(), fm.height()), Qt::AlignHCenter, l);
        y += fm.height();
    }
}
} // namespace

// Reserves the height of the two text lines first and gives the cover box what is left. Hovering
// enlarges the whole card around its centre by up to 3%, so it paints outside `base`: a card 100
// wide becomes 103 at hover 1, 1.5 more on each side.
void paintBookCard(QPainter &p, const QRectF &base, const Book &book, const QString &cover, double hover)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = 1.0 + 0.03 * hover;
    QRectF r(0, 0, base.width() * scale, base.height() * scale);
    r.moveCenter(base.center());
    constexpr double radius = 10;

    const QFont titleFont = vFont(11.5, QFont::DemiBold);
    const QFont markFont = vFont(9.5);
    const QFont lineFont = vFont(10);
    const QFontMetricsF tm(titleFont), lm(lineFont);
    // Gap, title line, gap, status line. The same 5 and 2 are added to y further down; change them
    // together or the status line leaves the card.
    const double below = 5 + tm.height() + 2 + lm.height();
    const QRectF box(r.left(), r.top(), r.width(), r.height() - below);

    if (hover > 0)
        drawHoverGlow(p, box, radius, 5, 1.5, 0.06, hover);
    // The cover box.
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // The rounded clip applies to the cover, the placeholder and the hover veil. It must be
    // restored before the outline and the texts, as the texts lie below the box and would be cut
    // away.
    p.save();
    p.setClipPath(clip);
    p.fillRect(box, Vexo::panel2);
    const QPixmap pm = cover.isEmpty() ? QPixmap() : coverPixmap(cover);
    if (!pm.isNull()) {
        drawCoverCropped(p, box, pm);
    } else {
        const QRectF inner = box.adjusted(8, 8, -8, -8);
        const QFont tf = vFont(10.5);
        const QFontMetricsF fm(tf);
        // Room for four lines is kept even when the title needs fewer, so the icon stands at the
        // same height on all placeholders of one size. The text starts 32 below the top: 26 for
        // the icon and 6 for the gap.
        const double textH = fm.height() * 4;
        const double blockH = 26 + 6 + textH;
        const double top = inner.center().y() - blockH / 2;
        p.setFont(iconFont(26));
        p.setPen(Vexo::faint);
        drawShapedLine(p, QRectF(inner.left(), top, inner.width(), 26), Qt::AlignHCenter,
                       glyphText(QStringLiteral("menu_book")));
        p.setPen(Vexo::muted);
        drawLines(p, QRectF(inner.left(), top + 32, inner.width(), textH), book.title, tf, 4);
    }
    if (hover > 0)
        p.fillRect(box, QColor(255, 255, 255, int(18 * hover)));
    p.restore();
    p.setPen(QPen(Vexo::line, 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards, because a pen 1 wide is centred on its path and would otherwise
    // straddle the edge of the box.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // Title with the ownership marks at its right.
    double y = box.bottom() + 5;
    const QString marks = ownershipMarks(book);
    const QFontMetricsF mm(markFont);
    // The marks are measured first and the title is elided to the rest: on a card 100 wide, marks
    // 30 wide take 34 and leave 62 for the title.
    const double marksW = lineAdvance(markFont, marks) + 4;
    p.setFont(markFont);
    p.setPen(Vexo::text);
    drawShapedLine(p, QRectF(r.right() - marksW, y, marksW, tm.height()), Qt::AlignRight, marks);
    p.setFont(titleFont);
    drawShapedLine(p, QRectF(r.left(), y, r.width() - marksW - 4, tm.height()), Qt::AlignLeft,
                   elidedLine(titleFont, book.title, r.width() - marksW - 4));
    y += tm.height() + 2;

    // The status line.
    const QRectF line(r.left(), y, r.width(), lm.height());
    if (showsProgress(book)) {
        const QString pct = QStringLiteral("%1%").arg(progressPercent(book));
        p.setFont(markFont);
        const double pctW = lineAdvance(markFont, pct) + 2;
        const QRectF bar(line.left(), line.center().y() - 2 + 1.5, line.width() - pctW - 6, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(Vexo::bg2);
        p.drawRoundedRect(bar, 3, 3);
        p.setBrush(Vexo::purpleHi);
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * book.progress(), bar.height()), 3, 3);
        p.setPen(Vexo::faint);
        drawShapedLine(p, QRectF(line.right() - pctW, line.top(), pctW, line.height()), Qt::AlignRight, pct);
    } else {
        p.setFont(lineFont);
        p.setPen(Vexo::faint);
        drawShapedLine(p, line, Qt::AlignLeft, elidedLine(lineFont, bookStatusText(book), line.width()));
    }
}

// Both callbacks hold the bare model pointer, so the model must live as long as the grid.
PosterGridView *makeBookGrid(BookGridModel *model, QWidget *parent)
{
    auto paint = [model](QPainter &p, const QRectF &rect, int row, double hover) {
        if (const Book *b = model->bookAt(row))
            paintBookCard(p, rect, *b, model->coverAt(row), hover);
    };
    auto *grid = new PosterGridView(model, 0.62, 10, paint, parent);
    grid->setObjectName(QStringLiteral("bookGrid"));
    grid->keepTiles([model](int row) {
        const Book *b = model->bookAt(row);
        if (!b)
            return QString();
        // All that paintBookCard shows, written out plainly rather than the whole stored row.
        const QChar sep(0x1f);
        // The separator keeps neighbouring fields apart: without it, 12 pages with 3 read and 1
        // page with 23 read would both end in "123". Whatever else paintBookCard() comes to draw
        // from the book belongs in this text too.
        return model->coverAt(row) + sep + b->title + sep + ownershipMarks(*b) + sep + b->status + sep + b->author +
               sep + QString::number(b->pages) + sep + QString::number(b->pagesRead) + sep + QString::number(b->rating);
    });
    return grid;
}

} // namespace vexo
