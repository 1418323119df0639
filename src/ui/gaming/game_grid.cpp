/*
 * Holds the launchers as a list model, paints them as cover tiles and turns mouse input into
 * launch, menu and edit signals. The view packs a row's data and cover path into a GameTileLook
 * for paintGameTile. Painting, cursor and hit tests take the button rectangles from the same two
 * functions, so a change there moves all three. A left press stores its row and starts the
 * long-press timer; then either the timeout or the release decides what the press meant, and
 * m_pressUsed keeps a long press from also launching.
 */
#include "ui/gaming/game_grid.h"

#include "ui/gaming/gaming_data.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace vexo {

namespace {
constexpr double kGrow = 0.045;
constexpr double kHoverMs = 160.0;
constexpr int kRadius = 12;

// Up to two lines, the second cut with an ellipsis.
QStringList twoLines(const QString &text, const QFont &font, double width)
{
    // The layout is used just to find where the first line breaks. Everything after that point
    // becomes one string, which is elided, so a name needing three lines ends its second with an
    // ellipsis.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList out;
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return out;
    }
    first.setLineWidth(width);
    out << text.mid(first.textStart(), first.textLength()).trimmed();
    QTextLine second = layout.createLine();
    if (second.isValid()) {
        second.setLineWidth(width);
        const QString rest = text.mid(second.textStart()).trimmed();
        out << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    layout.endLayout();
    // Word wrap does not split a single long word, so such a name comes back as one line wider
    // than the tile and is cut here.
    if (out.size() == 1 && QFontMetricsF(font).horizontalAdvance(out[0]) > width)
        out[0] = QFontMetricsF(font).elidedText(out[0], Qt::ElideRight, width);
    return out;
}

void drawGlyphText(QPainter &p, const QRectF &r, const QString &glyph, const QColor &c)
{
    p.setFont(iconFont(int(r.height())));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, glyphText(glyph));
}
} // namespace

// ---- model ----

void GameGridModel::setLaunchers(QList<Launcher> launchers)
{
    // Both sizes are read before the callback runs, since the callback moves the new list away.
    // The covers are looked up by row, so they are cleared in the same step; otherwise a row could
    // show the cover of the launcher that was there before.
    replaceRows(m_launchers.size(), launchers.size(), [&] {
        releaseOffUiThread(std::exchange(m_launchers, std::move(launchers)));
        m_covers.clear();
    });
}

int GameGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_launchers.size()); }

QVariant GameGridModel::data(const QModelIndex &index, int role) const
{
    const Launcher *l = launcherAt(index.row());
    if (!l)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return l->name;
    if (role == Qt::UserRole)
        return l->id ? QVariant(*l->id) : QVariant();
    return {};
}

// A row out of range, -1 included, gives null, so callers can pass on a row without checking it.
// The pointer leads into m_launchers and must not be kept across setLaunchers.
const Launcher *GameGridModel::launcherAt(int row) const
{
    return row >= 0 && row < m_launchers.size() ? &m_launchers[row] : nullptr;
}

QString GameGridModel::coverAt(int row) const
{
    const Launcher *l = launcherAt(row);
    return l ? m_covers.at(row, l->imagePath) : QString();
}

// ---- painting ----

QRectF gameTilePlayRect(const QRectF &r)
{
    // The button takes 30 percent of the tile's width, held between 40 and 68: a 168 wide tile
    // gets 50.4, a 100 wide one gets 40.
    const double d = qBound(40.0, r.width() * 0.3, 68.0);
    return QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
}

QRectF gameTileMoreRect(const QRectF &r) { return QRectF(r.left() + 8, r.top() + 8, 28, 28); }

// Layers go from back to front: glow, cover or placeholder, hover shade, name fade, source badge,
// buttons. The glow has to come before the clip is set, because it lies outside the tile; whatever
// follows is cut to the rounded corners.
void paintGameTile(QPainter &p, const QRectF &base, const GameTileLook &look, double hover)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Growth is around the center, so the tile swells evenly: at full hover a 168 by 252 tile
    // gains about 3.8 on the left and right and 5.7 at the top and bottom.
    const double scale = 1.0 + kGrow * hover;
    QRectF r(0, 0, base.width() * scale, base.height() * scale);
    r.moveCenter(base.center());

    // The glow: a few soft purple rings behind the tile.
    if (hover > 0)
        drawHoverGlow(p, r, kRadius, 6, 1.6, 0.05, hover);

    QPainterPath clip;
    clip.addRoundedRect(r, kRadius, kRadius);
    p.setClipPath(clip);

    // A null pixmap, whether from an empty path or from coverPixmap, selects the placeholder here
    // and the weaker name fade further down.
    const QPixmap pm = look.cover.isEmpty() ? QPixmap() : coverPixmap(look.cover);
    if (!pm.isNull()) {
        drawCoverCropped(p, r, pm);
    } else {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, withAlphaF(look.color, 0.75));
        g.setColorAt(1, Vexo::panel2);
        // The gradient is partly transparent at its start, so panel2 goes under it first.
        p.fillRect(r, Vexo::panel2);
        p.fillRect(r, g);
        const QString initial = coverInitial(look.name);
        QFont f = vFont(qMax(24.0, r.width() * 0.36), QFont::Bold, true);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 235));
        drawShapedLine(p, r.adjusted(0, 0, 0, -r.height() * 0.12), Qt::AlignHCenter, initial);
    }

    if (hover > 0)
        p.fillRect(r, QColor(0, 0, 0, int(255 * 0.45 * hover)));

    // The name on a dark fade, stronger over a picture.
    const double fadeH = r.height() * 0.42;
    QLinearGradient fade(0, r.bottom() - fadeH, 0, r.bottom());
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, pm.isNull() ? 150 : 215));
    p.fillRect(QRectF(r.left(), r.bottom() - fadeH, r.width(), fadeH), fade);
    const QFont nameFont = vFont(r.width() >= 220 ? 15 : 13, QFont::DemiBold);
    const QFontMetricsF fm(nameFont);
    const double pad = 10;
    const QStringList lines = twoLines(look.name, nameFont, r.width() - 2 * pad);
    p.setFont(nameFont);
    p.setPen(Qt::white);
    // The lines are stacked up from the bottom padding, so a one-line name sits where the second
    // line of a longer name would.
    double y = r.bottom() - pad - fm.height() * lines.size();
    for (const QString &line : lines) {
        drawShapedLine(p, QRectF(r.left() + pad, y, r.width() - 2 * pad, fm.height()), Qt::AlignLeft, line);
        y += fm.height();
    }

    // The source badge.
    if (look.source != QLatin1String("manual") && !look.source.isEmpty()) {
        const QFont bf = vFont(10, QFont::Bold);
        const QFontMetricsF bm(bf);
        // The badge is the text plus 12, but at most 60 percent of the tile, which is 100.8 on a
        // 168 wide one. A longer source is elided to fit inside it.
        const double w = qMin(lineAdvance(bf, look.source) + 12, r.width() * 0.6);
        const QRectF badge(r.right() - 8 - w, r.top() + 8, w, bm.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(badge, 6, 6);
        p.setFont(bf);
        p.setPen(QColor(255, 255, 255, 230));
        drawShapedLine(p, badge, Qt::AlignHCenter, elidedLine(bf, look.source, w - 8));
    }

    if (hover > 0) {
        p.setOpacity(hover);
        const QRectF play = gameTilePlayRect(r);
        p.setPen(Qt::NoPen);
        p.setBrush(Vexo::purple);
        p.drawEllipse(play);
        // An inset of 18 percent on each side leaves the glyph 64 percent of the disc, so 32 on a
        // disc of 50.
        drawGlyphText(
            p, play.adjusted(play.width() * 0.18, play.height() * 0.18, -play.width() * 0.18, -play.height() * 0.18),
            QStringLiteral("play_arrow"), Qt::white);
        const QRectF more = gameTileMoreRect(r);
        p.setBrush(QColor(0, 0, 0, 160));
        p.drawEllipse(more);
        drawGlyphText(p, more.adjusted(4, 4, -4, -4), QStringLiteral("more_horiz"), Qt::white);
        p.setOpacity(1);
    }
    p.restore();
}

// ---- view ----

GameGridView::GameGridView(QWidget *parent)
    : TileGridView(new GameGridModel, kGap, 40, kHoverMs, parent), m_model(static_cast<GameGridModel *>(model()))
{
    // The model is created without a parent, as an argument to the base constructor; this call
    // makes the view its owner.
    m_model->setParent(this);
    setObjectName(QStringLiteral("gameGrid"));
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (const auto id = idAt(m_pressRow)) {
            // Marked before the signal goes out, so that the release ending this press does not
            // launch the game as well.
            m_pressUsed = true;
            Q_EMIT editRequested(*id);
        }
    });
    setMaxTileWidth(168);
    setTileRatio(1.5);
}

void GameGridView::paintTile(QPainter &p, int row, const QRectF &rect, double hover) const
{
    const Launcher *l = m_model->launcherAt(row);
    if (!l)
        return;
    GameTileLook look{l->name, l->source, QColor::fromRgba(quint32(l->colorValue)), m_model->coverAt(row)};
    paintGameTile(p, rect, look, hover);
}

QColor GameGridView::tileBackdrop() const { return Vexo::bg; }

// Joins what decides a tile's look: colour, source, cover path and name. The \x1f separators keep
// neighbouring fields from running together, so "ab" and "c" differ from "a" and "bc". The name is
// appended after the arg() calls, so a "%1" in it stays plain text.
QString GameGridView::tileKey(int row) const
{
    const Launcher *l = m_model->launcherAt(row);
    if (!l)
        return {};
    return QStringLiteral("%1\x1f%2\x1f%3\x1f").arg(l->colorValue).arg(l->source, m_model->coverAt(row)) + l->name;
}

std::optional<qint64> GameGridView::idAt(int row) const
{
    const Launcher *l = m_model->launcherAt(row);
    return l ? l->id : std::nullopt;
}

Qt::CursorShape GameGridView::cursorAt(int row, const QPointF &pos) const
{
    // Row -1 means no tile and is ruled out before tileRect is asked for it.
    const bool onButton =
        row >= 0 && (gameTilePlayRect(tileRect(row)).contains(pos) || gameTileMoreRect(tileRect(row)).contains(pos));
    return onButton ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

void GameGridView::mouseMoveEvent(QMouseEvent *e)
{
    // Leaving the pressed tile stops the long press but keeps m_pressRow, so moving back and
    // releasing on the play button still launches.
    if (m_pressRow >= 0 && rowAt(e->position()) != m_pressRow)
        m_longPress.stop();
    TileGridView::mouseMoveEvent(e);
}

void GameGridView::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    const int row = rowAt(e->position());
    // Reset ahead of the early returns, so nothing of an earlier press is left over. Menu presses
    // leave the row at -1, which makes their release do nothing.
    m_pressRow = -1;
    m_pressUsed = false;
    if (row < 0)
        return;
    const auto id = idAt(row);
    if (!id)
        return;
    if (e->button() == Qt::RightButton) {
        Q_EMIT menuRequested(*id, e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // The "⋯" button is painted on a hovered tile, so a press counts as hitting it just when this
    // row is the hovered one.
    if (hoveredRow() == row && gameTileMoreRect(tileRect(row)).contains(e->position())) {
        Q_EMIT menuRequested(*id, e->globalPosition().toPoint());
        return;
    }
    m_pressRow = row;
    m_longPress.start();
}

// The second press of a double click arrives here and not in mousePressEvent. Swallowing it leaves
// m_pressRow at -1, so a double click on the play button launches once.
void GameGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

void GameGridView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    m_longPress.stop();
    // The row is taken and cleared before any check, so one press can lead to at most one launch.
    const int pressed = m_pressRow;
    m_pressRow = -1;
    if (m_pressUsed || pressed < 0 || e->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid() || idx.row() != pressed)
        return;
    // Only the play button starts the game; a plain click elsewhere does nothing.
    if (hoveredRow() == pressed && gameTilePlayRect(tileRect(pressed)).contains(e->position()))
        if (const auto id = idAt(pressed))
            Q_EMIT launchClicked(*id);
}

void GameGridView::leaveEvent(QEvent *e)
{
    m_longPress.stop();
    TileGridView::leaveEvent(e);
}

std::optional<TileGridView::Tip> GameGridView::tipAt(const QPoint &pos) const
{
    const Launcher *l = m_model->launcherAt(rowAt(pos));
    if (l && !l->name.isEmpty())
        return Tip{l->name, {}};
    return std::nullopt;
}

} // namespace vexo
