// The books shelf's cards: a list model over the shown books with their cover files, and the
// painting of one card (cover or placeholder, title with ownership marks, a status line).
#pragma once

#include "core/records/collections.h"
#include "ui/widgets/tile_grid.h"

#include <QAbstractListModel>

class QPainter;

namespace vexo {

class PosterGridView;

class BookGridModel : public TileListModel {
    Q_OBJECT
public:
    using TileListModel::TileListModel;

    void setBooks(QList<Book> books);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Book *bookAt(int row) const;
    QString coverAt(int row) const; // "" for the placeholder

private:
    QList<Book> m_books;
    LazyCovers m_covers;
};

void paintBookCard(QPainter &p, const QRectF &rect, const Book &book, const QString &cover, double hover);

// The grid of book cards, 10 px apart, width to height 0.62.
PosterGridView *makeBookGrid(BookGridModel *model, QWidget *parent = nullptr);

} // namespace vexo
