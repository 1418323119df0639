// Painting the cover tiles of the game library, the backlog shelves and the pickers have in
// common: the decoded cover (cached), a picture cropped to its box, the soft glow behind a
// hovered tile, a title wrapped over a few lines.
#pragma once

#include <QStringList>
#include <QTextOption>

class QColor;
class QFont;
class QPainter;
class QPixmap;
class QRectF;
class QString;

namespace vexo {

// The cover decoded at 400 px wide, from QPixmapCache when it is there; null when unreadable.
QPixmap coverPixmap(const QString &path);
// Forgets every decoded cover; the shown tiles repaint from the files.
void clearCoverCache();
// Counts the calls above: a picture kept of a tile that shows a cover names the count it was
// painted at.
int coverCacheGeneration();

// `pm` scaled to cover `box` and centred on it; the caller clips.
void drawCoverCropped(QPainter &p, const QRectF &box, const QPixmap &pm);

// `rings` purple rings round `r`, `step` pixels apart and each a pixel rounder, from `peak` times
// `hover` opaque at the tile fading outwards. Leaves the pen off and the brush set.
void drawHoverGlow(QPainter &p, const QRectF &r, double radius, int rings, double step, double peak, double hover);

// A tile without a cover, cut to `radius` corners: `base`, then a diagonal wash from `tint` at the
// top left to `base`, then a band of `bandHeight` at the bottom fading to black of `bandAlpha`.
// Unscaled, it comes from the picture cache: filling through the rounded clip was half of a
// shelf's repaint.
void paintBareTile(QPainter &p, const QRectF &r, double radius, const QColor &base, const QColor &tint,
                   double bandHeight, int bandAlpha);

// Up to `maxLines` lines of `text` wrapped at `width`, the last one cut with an ellipsis.
QStringList elidedLines(const QString &text, const QFont &font, double width, int maxLines,
                        QTextOption::WrapMode wrap = QTextOption::WordWrap);

} // namespace vexo
