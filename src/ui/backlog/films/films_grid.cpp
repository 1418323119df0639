/*
 * Holds the visible titles in a list model and paints them through the shared tile grid, which
 * asks the view for a tile's picture, key and tip by row number. Found poster paths are remembered
 * by row, so replacing the titles also drops the paths. A left click leaves as itemClicked with a
 * row, which has meaning only for the list in the model at that moment.
 */
#include "ui/backlog/films/films_grid.h"

#include "ui/backlog/films/films_data.h"
#include "ui/backlog/films/films_tile.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>

namespace vexo {

namespace {
constexpr double kHoverMs = 150.0;
constexpr double kRatio = 1.6; // height over width: 5:8
} // namespace

// ---- model ----

void FilmsGridModel::setItems(QList<MediaItem> items)
{
    // Both sizes are read before the lambda moves the new list in. The old list is freed off the
    // interface thread, and the covers are forgotten in the same step because row 4 may now be
    // another title and would otherwise show the previous one's poster.
    replaceRows(m_items.size(), items.size(), [&] {
        releaseOffUiThread(std::exchange(m_items, std::move(items)));
        m_covers.clear();
    });
}

int FilmsGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant FilmsGridModel::data(const QModelIndex &index, int role) const
{
    const MediaItem *m = itemAt(index.row());
    if (!m)
        return {};
    if (role == Qt::DisplayRole)
        return m->name;
    if (role == Qt::UserRole)
        return m->id ? QVariant(*m->id) : QVariant();
    return {};
}

// The pointer leads into the model's list and is good only until the next setItems. A row of -1,
// as for a point between tiles, gives null, so callers need just one test.
const MediaItem *FilmsGridModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

QString FilmsGridModel::coverAt(int row) const
{
    const MediaItem *m = itemAt(row);
    return m ? m_covers.at(row, m->imagePath) : QString();
}

void FilmsGridModel::forgetCovers() { m_covers.clear(); }

// ---- view ----

FilmsGridView::FilmsGridView(QWidget *parent)
    : TileGridView(new FilmsGridModel, kGap, 60, kHoverMs, parent), m_model(static_cast<FilmsGridModel *>(model()))
{
    // The model was created without a parent, so the view takes ownership here.
    m_model->setParent(this);
    setObjectName(QStringLiteral("filmsGrid"));
    setTileRatio(kRatio);
}

void FilmsGridView::paintTile(QPainter &p, int row, const QRectF &rect, double hover) const
{
    if (const MediaItem *m = m_model->itemAt(row))
        paintFilmTile(p, rect, *m, m_model->coverAt(row), hover);
}

QColor FilmsGridView::tileBackdrop() const { return Vexo::bg; }

// Whatever else paintFilmTile comes to show must join this text, so that tiles that look different
// have different keys. The separator keeps neighbouring fields apart: "ab" and "c" do not read
// like "a" and "bc".
QString FilmsGridView::tileKey(int row) const
{
    const MediaItem *m = m_model->itemAt(row);
    if (!m)
        return {};
    // All that paintFilmTile shows, written out plainly: the stored row would write each title's
    // season log out as JSON on every repaint.
    const QChar sep(0x1f);
    return m_model->coverAt(row) + sep + m->name + sep + m->type + sep + m->status + sep + m->yearWatched + sep +
           QString::number(m->rating) + sep + QString::number(m->currentSeason) + sep +
           QString::number(m->totalSeasons);
}

void FilmsGridView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const int row = rowAt(e->position());
    if (row >= 0)
        Q_EMIT itemClicked(row);
}

std::optional<TileGridView::Tip> FilmsGridView::tipAt(const QPoint &pos) const
{
    // Off the tiles the row finds no title and the function ends before tileRect is asked for a
    // row that does not exist.
    const int row = rowAt(pos);
    const MediaItem *m = m_model->itemAt(row);
    if (!m)
        return std::nullopt;
    const QRectF badge = filmNewBadgeRect(tileRect(row), *m);
    return Tip{badge.contains(pos) ? newSeasonTooltip(*m) : m->name, {}};
}

} // namespace vexo
