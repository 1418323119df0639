// The dashboard's layout: one record per block (size, visibility, grid cell), the default list of
// 26 blocks, the stored JSON form, and the placement rules of the four-column grid. No widgets
// here: the grid view and the screen build on these functions.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace vexo {

struct DashBlock {
    QString id;
    int w = 2;
    int h = 3;
    bool visible = true;
    int x = -1; // column 0..3; -1 = not placed yet
    int y = -1; // row from 0; -1 = not placed yet

    bool placed() const { return x >= 0 && y >= 0; }
    QJsonObject toJson() const;
    // None when `id` is missing or a key holds a value of the wrong JSON type.
    static std::optional<DashBlock> fromJson(const QJsonObject &obj);
    static QString encode(const QList<DashBlock> &blocks);
    // The stored text over the defaults: unknown and repeated keys dropped, missing defaults
    // appended unplaced; anything unreadable gives the defaults whole.
    static QList<DashBlock> decode(const QString &text, const QList<DashBlock> &defaults);

    bool operator==(const DashBlock &) const = default;
};

// The 26 blocks in their default order, visible and unplaced.
QList<DashBlock> defaultDashLayout();
const QStringList &dashBlockKeys();
QString dashBlockTitle(const QString &key); // the key itself when unknown
QString dashBlockIcon(const QString &key);  // "widgets_rounded" when unknown

// ---- placement on the four-column grid ----
namespace dashgrid {

inline constexpr int kColumns = 4;
inline constexpr double kGap = 14;
inline constexpr double kRowH = 132;
inline constexpr double kRowStep = 146;
inline constexpr double kNarrowBelow = 600; // offered width under which the list is used

bool overlaps(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh);
bool overlaps(const DashBlock &a, const DashBlock &b);
// The block fits at (x, y) inside the columns without overlapping any of `placed`.
bool fits(const DashBlock &block, int x, int y, const QList<const DashBlock *> &placed);
// First free cell in row-major order; the block takes it.
void placeFirstFit(DashBlock &block, const QList<const DashBlock *> &placed);

// Sizes clamped, visible blocks kept where they fit (earlier ones win), the rest placed anew.
void normalize(QList<DashBlock> &blocks);
// Same with `pinnedId` kept where it stands and placed first.
void normalizeWithPinned(QList<DashBlock> &blocks, const QString &pinnedId);
// Visible before hidden; visible by row, then column; stable.
void sortByPosition(QList<DashBlock> &blocks);
// Moves a block's top-left to (x, y), displacing whatever it now covers; then sorts.
void dropAt(QList<DashBlock> &blocks, const QString &id, int x, int y);
// Resizes by (dw, dh), clamped to 1..4, and re-pins the block where it stands.
void resize(QList<DashBlock> &blocks, const QString &id, int dw, int dh);
void hide(QList<DashBlock> &blocks, const QString &id);
void show(QList<DashBlock> &blocks, const QString &id);

// Rows the drawing needs: the lowest visible bottom edge, plus 3 while editing.
int rowsOf(const QList<DashBlock> &blocks, bool editing);
double columnWidth(double width);
QRectF cellRect(double width, int x, int y, int w, int h);
double areaHeight(int rows);
// Height of a card in the narrow list.
int narrowCardHeight(int h);

} // namespace dashgrid
} // namespace vexo
