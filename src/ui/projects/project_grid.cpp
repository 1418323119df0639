/*
 * Shows projects as a grid of cards: a flat list model holds the projects with their open counts,
 * categories and row keys, and a tile view paints and hit-tests one card per row. Painting, tile
 * keys and button lookup take their content from the model's cardAt, so a card's picture and its
 * clickable buttons come from the same data. A mouse press only remembers the row; the release
 * decides whether it was a click and sends it out as a signal.
 */
#include "ui/projects/project_grid.h"

#include "ui/kit/kept_pictures.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"

#include <QMouseEvent>

namespace vexo {

// ---- model ----

void ProjectGridModel::setProjects(QList<Project> shown, QHash<qint64, int> counts, QList<Tag> categories,
                                   QHash<qint64, QString> rowKeys)
{
    beginResetModel();
    m_projects = std::move(shown);
    m_counts = std::move(counts);
    m_categories = std::move(categories);
    m_rowKeys = std::move(rowKeys);
    endResetModel();
}

QString ProjectGridModel::rowKey(int row) const
{
    // Prefers the key handed to setProjects and builds one from the project's fields when the
    // project has no id or no key was supplied. A row out of range gives an empty string.
    const Project *p = projectAt(row);
    if (!p)
        return {};
    if (p->id)
        if (auto it = m_rowKeys.constFind(*p->id); it != m_rowKeys.cend())
            return it.value();
    return rowPictureKey(p->toRow());
}

int ProjectGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant ProjectGridModel::data(const QModelIndex &index, int role) const
{
    const Project *p = projectAt(index.row());
    if (!p)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return p->name;
    if (role == ProjectIdRole)
        return p->id ? QVariant(*p->id) : QVariant();
    return {};
}

const Project *ProjectGridModel::projectAt(int row) const
{
    // The pointer leads into m_projects, so it must not be kept past the next setProjects.
    return row >= 0 && row < m_projects.size() ? &m_projects[row] : nullptr;
}

CardData ProjectGridModel::cardAt(int row) const
{
    CardData d;
    d.project = projectAt(row);
    if (!d.project)
        return d;
    // A project missing from the counts shows 0, and so does one without an id, which cannot be
    // looked up.
    d.openCount = d.project->id ? m_counts.value(*d.project->id) : 0;
    d.categoryLabel = categoryLabel(m_categories, d.project->category);
    d.categoryColor = argbColor(categoryColor(m_categories, d.project->category));
    return d;
}

// ---- view ----

ProjectGridView::ProjectGridView(QWidget *parent)
    : TileGridView(new ProjectGridModel, kGap, 40, 150, parent), m_model(static_cast<ProjectGridModel *>(model()))
{
    // The model is created in the base's argument list without a parent, so it is handed to the
    // view here and deleted with it.
    m_model->setParent(this);
    setObjectName(QStringLiteral("projectGrid"));
    setAttribute(Qt::WA_Hover);
    // 6 pixels before and 8 after each tile: the gap, with room for the lift at the top edge.
    setTileInset(6);
    applyStyle();
}

void ProjectGridView::setCardStyle(CardStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    applyStyle();
}

void ProjectGridView::applyStyle()
{
    // As many columns as fit with no tile wider than the style allows.
    const CardMetrics m = cardMetrics(m_style);
    setMaxTileWidth(m.maxWidth);
    setTileHeight(m.height);
}

void ProjectGridView::paintTile(QPainter &p, int row, const QRectF &rect, double hover) const
{
    paintProjectCard(p, m_style, rect, m_model->cardAt(row), hover);
}

QColor ProjectGridView::tileBackdrop() const { return Vexo::bg; }

QString ProjectGridView::tileKey(int row) const
{
    // The row key alone would miss what comes from outside the project's row. With the count in
    // the key, a change from 2 to 3 open items gives a new key although the project itself is the
    // same.
    const CardData d = m_model->cardAt(row);
    if (!d.project)
        return {};
    return QStringLiteral("%1 %2 %3 %4 ")
               .arg(int(m_style))
               .arg(d.openCount)
               .arg(d.categoryColor.rgba())
               .arg(d.categoryLabel) +
           m_model->rowKey(row);
}

std::optional<CardButton> ProjectGridView::buttonAt(int row, const QPointF &pos) const
{
    if (!m_model->projectAt(row))
        return std::nullopt;
    // The buttons are laid out again from the card's present rectangle, so pos must be in the same
    // coordinates as cardRect.
    for (const CardButton &b : cardButtons(m_style, cardRect(row), m_model->cardAt(row)))
        if (b.rect.contains(pos))
            return b;
    return std::nullopt;
}

void ProjectGridView::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    // Another mouse button or a press beside the tiles stores -1, so the release that follows
    // cannot count as a click.
    m_pressRow = e->button() == Qt::LeftButton && idx.isValid() ? idx.row() : -1;
    e->accept();
}

// Qt sends this in place of the second press. m_pressRow stays at -1 from the first release, so a
// double click acts once, not twice.
void ProjectGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

void ProjectGridView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int row = idx.isValid() ? idx.row() : -1;
    const bool click =
        e->button() == Qt::LeftButton && row >= 0 && row == m_pressRow && cardRect(row).contains(e->position());
    m_pressRow = -1;
    e->accept();
    if (!click)
        return;
    // p is not null here, because row came from a valid index.
    const Project *p = m_model->projectAt(row);
    if (const auto b = buttonAt(row, e->position())) {
        // A hit on a button ends the click, so the project is not selected as well. A run button
        // on a project without an id does nothing.
        if (b->run) {
            if (p->id)
                Q_EMIT runClicked(*p->id);
        } else {
            Q_EMIT linkClicked(b->target);
        }
        return;
    }
    if (p->id)
        Q_EMIT projectClicked(*p->id);
}

std::optional<TileGridView::Tip> ProjectGridView::tipAt(const QPoint &pos) const
{
    const QModelIndex idx = indexAt(pos);
    if (idx.isValid())
        if (const auto b = buttonAt(idx.row(), pos))
            return Tip{b->tooltip, b->rect.toAlignedRect()};
    return std::nullopt;
}

} // namespace vexo
