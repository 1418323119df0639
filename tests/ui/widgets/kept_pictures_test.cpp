// A tile grid keeps each tile at rest as a picture: a repaint draws the pictures, a changed row
// is painted again alone, the pictures show what painting the tiles shows (cells at half pixels
// and outlines on the tile's edge included), and while a tile is raised nothing is drawn from
// them. A list's rows are kept the same way.
#include "support/image_diff.h"
#include "ui/kit/theme.h"
#include "ui/widgets/tile_grid.h"

#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

namespace vexo {
namespace {

// Used both for what Backdrop paints and for what the pictures are told lies under them. The two
// must agree, since the tiles are partly see-through and the pictures have to match direct
// painting.
const QColor kUnder(14, 8, 30);

class Words : public TileListModel {
public:
    QStringList words;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(words.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(words.value(index.row())) : QVariant();
    }
    void set(QStringList w)
    {
        // Both counts are taken before the callback moves the new words in, and the list changes
        // inside replaceRows, not before it.
        replaceRows(words.size(), w.size(), [&] { words = std::move(w); });
    }
};

class WordGrid : public TileGridView {
public:
    WordGrid(Words *m, double inset, QWidget *parent) : TileGridView(m, 12, 40, 150, parent), m_words(m)
    {
        setTileInset(inset);
        setMaxTileWidth(90);
        setTileRatio(0.8);
    }
    bool keep = true;
    // Counts calls of paintTile, which is how the tests tell a painted tile from one drawn from
    // its picture. It is mutable because painting is const.
    mutable int painted = 0;
    void paintTile(QPainter &p, int row, const QRectF &r, double hover) const override
    {
        ++painted;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(140, 90, 230), 1)); // on the edge: half of it falls outside the tile
        p.setBrush(QColor(60, 30, 110, 150));
        p.drawRoundedRect(r, 9, 9);
        p.setFont(vFont(13, QFont::DemiBold));
        p.setPen(QColor(240, 232, 255));
        p.drawText(r, Qt::AlignCenter, m_words->words.value(row) + (hover > 0 ? QStringLiteral("!") : QString()));
    }

protected:
    // An invalid colour makes the grid paint its tiles directly; the comparison test flips keep to
    // get that second image from the same grid.
    QColor tileBackdrop() const override { return keep ? kUnder : QColor(); }
    // The key has to change whenever the resting look of a row does. The word is the one thing
    // here that differs between rows, so it is enough.
    QString tileKey(int row) const override { return m_words->words.value(row); }

private:
    Words *m_words;
};

class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kUnder); }
};

// The host owns both grid and model. The grid becomes its child first and is therefore deleted
// first, while the model it shows still exists. Member order matters too: words and host must
// exist before grid is built from them.
struct Shelf {
    Backdrop host;
    Words *words = new Words;
    WordGrid *grid;
    explicit Shelf(QStringList w, double inset = 6) : grid(new WordGrid(words, inset, &host))
    {
        words->setParent(&host);
        words->set(std::move(w));
        host.resize(431, 300);
        grid->setGeometry(3, 3, 425, 294);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QImage shot() { return host.grab().toImage(); }
};

TEST(KeptTiles, RepaintsDrawThePicturesAndAChangedRowAlone)
{
    Shelf s({"alpha", "beta", "gamma", "delta", "eps", "zeta"});
    (void)s.shot();
    const int first = s.grid->painted;
    // Showing the window may already have painted tiles, so six is a lower bound and the later
    // checks compare against this count.
    EXPECT_GE(first, 6);
    (void)s.shot();
    EXPECT_EQ(s.grid->painted, first); // all from the pictures

    s.words->set({"alpha", "beta", "GAMMA", "delta", "eps", "zeta"});
    (void)s.shot();
    // Three rows keep their place on each side of the change or nearly so, and their keys are the
    // same; "GAMMA" is the one new key, hence one more painting.
    EXPECT_EQ(s.grid->painted, first + 1);
}

TEST(KeptTiles, PicturesShowWhatPaintingShows)
{
    for (const double inset : {6.0, 5.5, 5.25}) { // tiles on whole pixels and between them
        SCOPED_TRACE(inset);
        Shelf s({"alpha", "beta", "gamma", "delta", "eps", "zeta"}, inset);
        (void)s.shot(); // the pictures are made
        // The second shot is the one compared, as the first may hold tiles painted directly while
        // their pictures were being made.
        const QImage kept = s.shot();
        s.grid->keep = false;
        const QImage painted = s.shot();
        ASSERT_EQ(kept.size(), painted.size());
        // One step per colour channel is allowed for rounding, because blending by way of a
        // picture can round differently from blending straight onto the window.
        EXPECT_LE(test::worstChannelDifference(painted, kept), 1);
    }
}

TEST(KeptTiles, NothingIsDrawnFromThePicturesWhileATileIsRaised)
{
    Shelf s({"alpha", "beta", "gamma"});
    (void)s.shot();
    const int before = s.grid->painted;
    s.grid->setHoverRow(1, true);
    (void)s.shot();
    // With row 1 raised, the two resting tiles are painted as well, so three tiles add at least
    // three paintings.
    EXPECT_GE(s.grid->painted, before + 3);
    s.grid->setHoverRow(-1, true);
    // Read after the hover is cleared, so the equality below says that this last shot painted no
    // tile at all.
    const int rested = s.grid->painted;
    (void)s.shot();
    EXPECT_EQ(s.grid->painted, rested);
}

class KeptRows : public QStyledItemDelegate {
public:
    mutable int painted = 0;
    mutable KeptPictures kept;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        // drawItem returns false when it has not drawn the row, and the row is then painted
        // straight onto the view. The text serves as the key because it is all that row() draws
        // from the item.
        if (!kept.drawItem(*p, opt, kUnder, text, [&](QPainter &q, const QRect &r) { row(q, r, text); }))
            row(*p, opt.rect, text);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, 30}; }

private:
    void row(QPainter &p, const QRect &r, const QString &text) const
    {
        ++painted;
        p.setPen(QColor(240, 232, 255));
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

TEST(KeptPictures, AListsRowsArePaintedAgainOnlyWhenTheyChanged)
{
    Backdrop host;
    host.resize(220, 200);
    QStringListModel model({"one", "two", "three"});
    auto *list = new QListView(&host);
    list->setGeometry(0, 0, 220, 200);
    // The list must let the host's colour through, since the row pictures are made for kUnder.
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    auto *rows = new KeptRows;
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted.
    rows->setParent(list);
    list->setItemDelegate(rows);
    list->setModel(&model);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage first = host.grab().toImage();
    const int painted = rows->painted;
    // Three rows of 30 pixels fit in the 200 of the list, so each is painted. The count is exactly
    // three even if showing the window and grabbing it both drew the rows.
    EXPECT_EQ(painted, 3);
    EXPECT_EQ(host.grab().toImage(), first);
    EXPECT_EQ(rows->painted, painted);
    model.setData(model.index(1), QStringLiteral("TWO"));
    (void)host.grab();
    EXPECT_EQ(rows->painted, painted + 1);
}

} // namespace
} // namespace vexo
