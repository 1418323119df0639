/*
 * Downloads a picture for each row, keeps its state by row number and paints it, in a grid whose
 * cells follow the width of the view. setRows starts a round: it empties the stored pictures and
 * states, raises the generation and calls fetch for each row. An answer is stored and announced
 * with dataChanged only if its generation is still the current one. paintPickerThumb then reads
 * state and picture back from the model.
 */
#include "ui/widgets/cover_picker.h"

#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/grid_cells.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace vexo {

// ---- previews ----

PickerThumbModel::PickerThumbModel(int timeoutMs, QObject *parent)
    : QAbstractListModel(parent), m_timeoutMs(timeoutMs), m_network(new QNetworkAccessManager(this))
{
}

void PickerThumbModel::setRows(const QStringList &thumbs, const QStringList &texts)
{
    beginResetModel();
    m_thumbs = thumbs;
    m_texts = texts;
    m_pixmaps.clear();
    m_states.clear();
    // Requests already running are not aborted. One sent under generation 1 that answers under 2
    // is dropped; otherwise its picture would land on the new row with the same number.
    ++m_generation;
    endResetModel();
    for (int i = 0; i < m_thumbs.size(); ++i)
        fetch(i, m_generation);
}

int PickerThumbModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_thumbs.size()); }

QVariant PickerThumbModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_thumbs.size())
        return {};
    // value() gives an empty text when there are fewer texts than previews.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_texts.value(index.row());
    return {};
}

void PickerThumbModel::fetch(int row, quint64 generation)
{
    const QUrl url(m_thumbs[row]);
    if (!url.isValid() || url.host().isEmpty()) {
        // No dataChanged is needed: setRows has just reset the model in this same call, so views
        // read the state at their next paint.
        m_states.insert(row, Thumb::broken);
        return;
    }
    QNetworkRequest req(url);
    if (m_timeoutMs > 0)
        req.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply, row, generation] {
        // Freed before the generation check, so that dropped answers are released too, and with
        // deleteLater because the reply is still emitting its signal.
        reply->deleteLater();
        if (generation != m_generation)
            return; // the previews of earlier rows
        QPixmap pm;
        // An answer that arrives without a network error but does not decode as an image also
        // counts as broken.
        const bool ok = reply->error() == QNetworkReply::NoError && pm.loadFromData(reply->readAll());
        if (ok)
            m_pixmaps.insert(row, pm);
        m_states.insert(row, ok ? Thumb::ready : Thumb::broken);
        Q_EMIT dataChanged(index(row), index(row));
    });
}

void paintPickerThumb(QPainter &p, const QRectF &pic, const PickerThumbModel &model, int row, bool crop, double spinner,
                      int icon)
{
    switch (model.thumbState(row)) {
    case PickerThumbModel::Thumb::ready: {
        const QPixmap pm = model.thumb(row);
        if (crop) {
            drawCoverCropped(p, pic, pm);
            break;
        }
        // The smaller ratio makes the whole picture fit: 300 by 450 in a box of 100 by 120 scales
        // by 0.267 to 80 by 120.
        const double s = qMin(pic.width() / pm.width(), pic.height() / pm.height());
        QRectF target(0, 0, pm.width() * s, pm.height() * s);
        target.moveCenter(pic.center());
        p.drawPixmap(target, pm, QRectF(pm.rect()));
        break;
    }
    case PickerThumbModel::Thumb::loading: {
        QRectF spin(0, 0, spinner, spinner);
        spin.moveCenter(pic.center());
        p.setPen(QPen(Vexo::purpleHi, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, so this is three quarters of a ring.
        p.drawArc(spin, 0, 270 * 16);
        break;
    }
    case PickerThumbModel::Thumb::broken: {
        QRectF box(0, 0, icon, icon);
        box.moveCenter(pic.center());
        p.setFont(iconFont(icon));
        p.setPen(Vexo::faint);
        p.drawText(box, Qt::AlignCenter, glyphText(QStringLiteral("broken_image")));
        break;
    }
    }
}

// ---- grid ----

PickerGrid::PickerGrid(int tileMax, int gap, double ratio, int minCell)
    : PaintedList(nullptr, Pointer::own), m_tileMax(tileMax), m_gap(gap), m_ratio(ratio), m_minCell(minCell)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    // The gap is already part of each grid cell, so the view must not add spacing.
    setSpacing(0);
    setCursor(Qt::PointingHandCursor);
    relayout();
}

void PickerGrid::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayout();
}

void PickerGrid::showEvent(QShowEvent *e)
{
    QListView::showEvent(e);
    relayout();
}

void PickerGrid::relayout()
{
    // The cell is measured with its gap and the tile without: a cell of 150 with gap 10 and ratio
    // 1.5 holds a tile of 140 by 210, in a grid step of 150 by 220.
    const int cell = fitGridCells(this, m_tileMax + m_gap, m_minCell).cell;
    const int tile = cell - m_gap;
    const QSize grid(cell, int(std::lround(tile * m_ratio)) + m_gap);
    // Setting the grid size makes the view lay out its items again, so an unchanged size is
    // skipped.
    if (grid != gridSize())
        setGridSize(grid);
}

} // namespace vexo
