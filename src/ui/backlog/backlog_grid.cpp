/*
 * Feeds the shown games to a poster grid and paints each as a tile. The grid asks by row number:
 * its paint callback fetches the game and cover path from the model and passes them to the tile
 * painter. A second callback writes the same values out as a text for the row, so a change to what
 * a tile shows has to be made in both. Games and covers are replaced together, because covers are
 * looked up by row.
 */
#include "ui/backlog/backlog_grid.h"

#include "ui/backlog/poster_grid.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

void BacklogGridModel::setGames(QList<BacklogGame> games)
{
    // Both sizes are taken before the lambda runs, as the lambda moves the new list away.
    replaceRows(m_games.size(), games.size(), [&] {
        // The exchange puts the new list in place and hands the old one over in one step, so its
        // release is left to the helper.
        releaseOffUiThread(std::exchange(m_games, std::move(games)));
        // Row 0 may now be a different game, so covers found for the old rows must go.
        m_covers.clear();
    });
}

QString BacklogGridModel::coverAt(int row) const
{
    const BacklogGame *g = gameAt(row);
    return g ? m_covers.at(row, g->imagePath) : QString();
}

// A flat list has no children, so a valid parent gets 0, as Qt expects of list models.
int BacklogGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_games.size()); }

QVariant BacklogGridModel::data(const QModelIndex &index, int role) const
{
    const BacklogGame *g = gameAt(index.row());
    if (g && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return g->name;
    return {};
}

// The pointer leads into m_games and holds until the next setGames. An invalid index has row -1
// and gives null here, which data relies on.
const BacklogGame *BacklogGridModel::gameAt(int row) const
{
    return row >= 0 && row < m_games.size() ? &m_games[row] : nullptr;
}

namespace {
// Up to `maxLines` lines, centred, the last one cut with an ellipsis.
void drawWrapped(QPainter &p, const QRectF &box, const QString &text, const QFont &font, int maxLines)
{
    const QStringList lines = elidedLines(text, font, box.width(), maxLines);
    const QFontMetricsF fm(font);
    // Centres the block by its real line count: two lines of 20 px around a centre at 100 start at
    // 80.
    double y = box.center().y() - fm.height() * lines.size() / 2;
    p.setFont(font);
    for (const QString &l : lines) {
        drawShapedLine(p, QRectF(box.left(), y, box.width(), fm.height()), Qt::AlignHCenter, l);
        y += fm.height();
    }
}
} // namespace

void paintBacklogTile(QPainter &p, const QRectF &base, const BacklogGame &game, const QString &cover, double hover)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Hover enlarges the tile by up to 5% around its own centre: 160 by 256 becomes 168 by 268.8
    // at hover 1, so it reaches past base.
    const double scale = 1.0 + 0.05 * hover;
    QRectF r(0, 0, base.width() * scale, base.height() * scale);
    r.moveCenter(base.center());
    const QColor status = toneQColor(BacklogGame::statusColor(game.status));
    constexpr double radius = 12;

    // The glow comes before the clip below, which would cut off whatever lies outside the rounded
    // tile.
    if (hover > 0)
        drawHoverGlow(p, r, radius, 6, 1.6, 0.06, hover);
    // The bottom band: name (over a picture), stars and the year finished.
    const QFont nameFont = vFont(12.5, QFont::DemiBold);
    const QFont smallFont = vFont(11);
    const QFontMetricsF nm(nameFont), sm(smallFont);
    const double pad = 8;
    // No path and a picture that yields no pixmap both lead to the placeholder.
    const QPixmap pm = cover.isEmpty() ? QPixmap() : coverPixmap(cover);
    // The name needs room in the band just when a picture is there. With heights of 17 and 15, the
    // band is 17 + 15 + 16 + 10 = 58 with a cover and 41 without.
    const double bandH = (pm.isNull() ? 0 : nm.height()) + sm.height() + 2 * pad + 10;
    constexpr int kBandAlpha = 200;
    if (!pm.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(r, radius, radius);
        p.setClipPath(clip);
        drawCoverCropped(p, r, pm);
        // The gradient uses painter coordinates, so it starts at the band's top edge and darkens
        // down to the tile's bottom.
        QLinearGradient fade(0, r.bottom() - bandH, 0, r.bottom());
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(1, QColor(0, 0, 0, kBandAlpha));
        p.fillRect(QRectF(r.left(), r.bottom() - bandH, r.width(), bandH), fade);
    } else {
        paintBareTile(p, r, radius, Vexo::panel, withAlphaF(status, 0.35), bandH, kBandAlpha);
        p.setPen(Vexo::text);
        // The margins keep the title clear of the badge above and the stars and year below.
        drawWrapped(p, r.adjusted(12, 30, -12, -40), game.name, vFont(r.width() >= 200 ? 16 : 14, QFont::Bold, true),
                    4);
    }
    double y = r.bottom() - pad - sm.height();
    if (!pm.isNull()) {
        p.setFont(nameFont);
        p.setPen(Qt::white);
        const QRectF nameRect(r.left() + pad, y - nm.height(), r.width() - 2 * pad, nm.height());
        drawShapedLine(p, nameRect, Qt::AlignLeft, elidedLine(nameFont, game.name, nameRect.width()));
    }
    const QRectF line(r.left() + pad, y, r.width() - 2 * pad, sm.height());
    // The year is measured first because the stars get what it leaves. On a 134 px line, a 28 px
    // year plus the 6 px gap leaves 100 for the stars; without a year they get the full width.
    double yearW = 0;
    if (!game.lastFinished.isEmpty()) {
        p.setFont(smallFont);
        p.setPen(QColor(255, 255, 255, 220));
        const QString year = elidedLine(smallFont, game.lastFinished, line.width() * 0.5);
        yearW = lineAdvance(smallFont, year) + 6;
        drawShapedLine(p, line, Qt::AlignRight, year);
    }
    if (game.score > 0) {
        QFont starFont = vFont(11);
        p.setFont(starFont);
        p.setPen(Vexo::warn);
        const QString stars = QString(game.score, QChar(0x2605));
        drawShapedLine(p, line.adjusted(0, 0, -yearW, 0), Qt::AlignLeft,
                       elidedLine(starFont, stars, line.width() - yearW));
    }

    // The status badge.
    const QFont bf = vFont(10, QFont::Bold);
    const QFontMetricsF bm(bf);
    // A status 40 px wide gets a 52 px badge. On a 150 px tile the badge stops at 134, and the
    // text is cut to 8 px less than the badge.
    const double bw = qMin(lineAdvance(bf, game.status) + 12, r.width() - 16);
    const QRectF badge(r.left() + 8, r.top() + 8, bw, bm.height() + 6);
    p.setPen(QPen(status, 1));
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(badge, 6, 6);
    p.setFont(bf);
    p.setPen(status);
    drawShapedLine(p, badge, Qt::AlignHCenter, elidedLine(bf, game.status, bw - 8));
}

// Both callbacks hold the bare model pointer, so the model must outlive the grid.
PosterGridView *makeBacklogGrid(BacklogGridModel *model, QWidget *parent)
{
    auto paint = [model](QPainter &p, const QRectF &rect, int row, double hover) {
        if (const BacklogGame *g = model->gameAt(row))
            paintBacklogTile(p, rect, *g, model->coverAt(row), hover);
    };
    auto *grid = new PosterGridView(model, 0.625, 12, paint, parent);
    grid->setObjectName(QStringLiteral("backlogGrid"));
    grid->keepTiles([model](int row) {
        const BacklogGame *g = model->gameAt(row);
        if (!g)
            return QString();
        // All that paintBacklogTile shows, written out plainly rather than the whole stored row.
        const QChar sep(0x1f);
        // The separator keeps neighbouring values apart: without it, "AB" then "C" would read the
        // same as "A" then "BC".
        return model->coverAt(row) + sep + g->name + sep + g->status + sep + g->lastFinished + sep +
               QString::number(g->score);
    });
    return grid;
}

} // namespace vexo
