/*
 * Keeps the table of dashboard blocks, turns a layout to and from JSON text, and arranges the
 * visible blocks on a four-column grid without overlap. A decoded list may still hold blocks with
 * no place (x and y of -1), too large or on top of each other, so it has to go through normalize
 * before cells are computed from it. The grid functions change the caller's list in place and pass
 * around pointers to its elements; the list must not grow, shrink or be reordered while such
 * pointers are in use.
 */
#include "ui/dashboard/dash_layout.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <algorithm>

namespace vexo {

namespace {

struct BlockDef {
    const char *key;
    const char *title;
    const char *icon;
    int w;
    int h;
};

// The key is the id written to saved layouts, so changing one makes decode drop the user's entry
// for that block. Row order is the default list order, which first fit follows, so moving a row
// changes the default arrangement.
constexpr BlockDef kBlocks[] = {
    {"stats", "Progress", "insights_rounded", 4, 1},
    {"todo", "To-do", "check_circle_outline_rounded", 2, 3},
    {"reminders", "Reminders", "notifications_active_rounded", 2, 3}, // lint: not a table (block key)
    {"notes", "Notes", "sticky_note_2_outlined", 4, 2},               // lint: not a table (block key)
    {"spotify", "Spotify", "music_note_rounded", 2, 3},
    {"upcoming", "Coming up", "event_rounded", 2, 2},
    {"money", "This month", "savings_rounded", 2, 2},
    {"today", "Today", "today_rounded", 2, 2},
    {"journal", "How was today?", "history_edu_rounded", 2, 1}, // lint: not a table (block key)
    {"goals", "Goals", "flag_rounded", 2, 2},                   // lint: not a table (block key)
    {"focus", "Focus", "timer_rounded", 2, 1},
    {"reading", "Reading", "menu_book_rounded", 2, 1},
    {"gaming", "Quick launch", "videogame_asset_rounded", 2, 2},
    {"media", "Movies & Series", "local_movies_rounded", 2, 1}, // lint: not a table (block key)
    {"ask", "Ask the assistant", "auto_awesome_rounded", 2, 1},
    {"quote", "Quote of the day", "format_quote_rounded", 2, 1},
    {"clock", "Clock", "schedule_rounded", 2, 2},
    {"projects", "Projects", "rocket_launch_outlined", 2, 2}, // lint: not a table (block key)
    {"meeting", "Latest meeting", "mic_rounded", 2, 2},
    {"sticky", "Scratchpad", "draw_rounded", 2, 2},
    {"shopping", "Shopping list", "shopping_basket_outlined", 2, 2},
    {"nextworkout", "Next workout", "fitness_center_rounded", 2, 2},
    {"habitstrip", "Habits", "repeat_rounded", 2, 2},
    {"ratings", "Store stats", "star_rounded", 2, 2},
    {"countdown", "Countdown", "hourglass_bottom_rounded", 1, 1},
    {"timer", "Focus timer", "play_circle_outline_rounded", 1, 1},
};

const BlockDef *defOf(const QString &key)
{
    for (const auto &d : kBlocks)
        if (key == QLatin1String(d.key))
            return &d;
    return nullptr;
}

// Reads an optional integer member: missing or null gives `def`; an integer is taken; anything
// else (a fraction, text, a flag) makes the block unreadable.
bool readInt(const QJsonObject &obj, const char *key, int def, int &out)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        out = def;
        return true;
    }
    if (!v.isDouble())
        return false;
    // The parser keeps "2" as an integer and "2.0" as a double; only the former is accepted.
    const QVariant var = v.toVariant();
    if (var.typeId() != QMetaType::LongLong && var.typeId() != QMetaType::Int)
        return false;
    const qint64 n = var.toLongLong();
    // The bound keeps later sums such as x + w well inside int: two extremes add up to 2,000,000.
    out = int(std::clamp<qint64>(n, -1000000, 1000000));
    return true;
}

// Qt's JSON reader keeps an integral fraction such as 2.0 as the integer 2, so a number written
// with a fraction or exponent is spotted in the text itself: true when one of the layout's
// integer keys holds such a number anywhere in the document.
bool hasFractionalLayoutNumber(const QString &text)
{
    static const QSet<QString> intKeys{QStringLiteral("w"), QStringLiteral("h"), QStringLiteral("v"),
                                       QStringLiteral("x"), QStringLiteral("y")};
    QString lastString;
    QString key;
    bool stringIsKey = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            QString s;
            // An escaped character is taken along with its backslash, so an escaped quote does not
            // end the string and digits inside text are never read as numbers.
            for (++i; i < text.size() && text.at(i) != QLatin1Char('"'); ++i) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
                    ++i;
                s += text.at(i);
            }
            lastString = s;
            stringIsKey = true;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // A string counts as a key only when nothing but white space stands between it and the
            // colon. In {"w": 2.5} the key becomes w and the number is reported; in {"z": 2.5} it
            // is passed over.
            key = stringIsKey ? lastString : QString();
            continue;
        }
        // The key applies to the value right after it, so numbers inside a nested array are not
        // charged to the key before the bracket.
        if (c == QLatin1Char(',') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            key.clear();
        if (c == QLatin1Char('-') || c.isDigit()) {
            bool fractional = false;
            while (i < text.size()) {
                const QChar d = text.at(i);
                if (d == QLatin1Char('.') || d == QLatin1Char('e') || d == QLatin1Char('E'))
                    fractional = true;
                else if (!(d.isDigit() || d == QLatin1Char('-') || d == QLatin1Char('+')))
                    break;
                ++i;
            }
            // The scan stopped on the first character after the number; stepping back lets the
            // outer loop read that character, which may be a comma that clears the key.
            --i;
            if (fractional && intKeys.contains(key))
                return true;
        }
        if (!c.isSpace())
            stringIsKey = false;
    }
    return false;
}

} // namespace

QJsonObject DashBlock::toJson() const
{
    // Visibility is written as 1 or 0, not as a flag, because readInt refuses true and false and
    // the whole layout would then fall back to the defaults.
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("w"), w},
                       {QStringLiteral("h"), h},   {QStringLiteral("v"), visible ? 1 : 0},
                       {QStringLiteral("x"), x},   {QStringLiteral("y"), y}};
}

std::optional<DashBlock> DashBlock::fromJson(const QJsonObject &obj)
{
    const QJsonValue id = obj.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    DashBlock b;
    b.id = id.toString();
    int v = 1;
    // Missing members give a visible block of 2 by 3 with no place. One unreadable member rejects
    // the block. Sizes are not held to the grid here; settle does that.
    if (!readInt(obj, "w", 2, b.w) || !readInt(obj, "h", 3, b.h) || !readInt(obj, "v", 1, v) ||
        !readInt(obj, "x", -1, b.x) || !readInt(obj, "y", -1, b.y))
        return std::nullopt;
    b.visible = v == 1;
    return b;
}

QString DashBlock::encode(const QList<DashBlock> &blocks)
{
    QJsonArray arr;
    for (const auto &b : blocks)
        arr.append(b.toJson());
    return QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact));
}

QList<DashBlock> DashBlock::decode(const QString &text, const QList<DashBlock> &defaults)
{
    if (text.isEmpty())
        return defaults;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // The text scan comes last because it relies on well-formed JSON and does no syntax checks of
    // its own.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || hasFractionalLayoutNumber(text))
        return defaults;
    QList<DashBlock> stored;
    for (const QJsonValue &el : doc.array()) {
        // One bad element discards the whole stored layout rather than just that block.
        if (!el.isObject())
            return defaults;
        auto b = fromJson(el.toObject());
        if (!b)
            return defaults;
        stored.append(*b);
    }
    QSet<QString> waiting;
    for (const auto &d : defaults)
        waiting.insert(d.id);
    QList<DashBlock> out;
    for (const auto &b : stored) {
        // remove succeeds only the first time an id is seen, so unknown ids and repeats are
        // dropped and the first entry wins.
        if (waiting.remove(b.id))
            out.append(b);
    }
    // Blocks the stored text does not mention, such as ones added to the table since it was saved,
    // follow at the end in default order. A stored empty array therefore gives all the defaults.
    for (const auto &d : defaults) {
        if (waiting.contains(d.id))
            out.append(d);
    }
    return out.isEmpty() ? defaults : out;
}

QList<DashBlock> defaultDashLayout()
{
    QList<DashBlock> out;
    for (const auto &d : kBlocks)
        out.append(DashBlock{QString::fromLatin1(d.key), d.w, d.h, true, -1, -1});
    return out;
}

const QStringList &dashBlockKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const auto &d : kBlocks)
            k << QString::fromLatin1(d.key);
        return k;
    }();
    return keys;
}

QString dashBlockTitle(const QString &key)
{
    const auto *d = defOf(key);
    // An unknown key is shown as its own title, and dashBlockIcon gives it a general icon, so
    // callers need not check first.
    return d ? QString::fromUtf8(d->title) : key;
}

QString dashBlockIcon(const QString &key)
{
    const auto *d = defOf(key);
    return d ? QString::fromLatin1(d->icon) : QStringLiteral("widgets_rounded");
}

namespace dashgrid {

bool overlaps(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh)
{
    // Edges that only touch do not overlap: a block at x 0 with width 2 and one at x 2 fail the
    // test 2 < 2.
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

bool overlaps(const DashBlock &a, const DashBlock &b) { return overlaps(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h); }

bool fits(const DashBlock &block, int x, int y, const QList<const DashBlock *> &placed)
{
    if (x < 0 || y < 0 || x + block.w > kColumns)
        return false;
    for (const DashBlock *p : placed) {
        if (overlaps(x, y, block.w, block.h, p->x, p->y, p->w, p->h))
            return false;
    }
    return true;
}

void placeFirstFit(DashBlock &block, const QList<const DashBlock *> &placed)
{
    // Scans row by row, left to right. The loop ends because the rows below the placed blocks are
    // free, but only if the width is at most kColumns; a wider block would never be tried and the
    // loop would not stop. Callers clamp the size first.
    for (int y = 0;; ++y) {
        for (int x = 0; x <= kColumns - block.w; ++x) {
            if (fits(block, x, y, placed)) {
                block.x = x;
                block.y = y;
                return;
            }
        }
    }
}

namespace {

void clampSize(DashBlock &b)
{
    b.w = std::clamp(b.w, 1, kColumns);
    b.h = std::clamp(b.h, 1, 4);
}

// Keeps the visible blocks that fit where they stand (after `keep` gets its say), then places
// the others by first fit in list order.
template <typename Keep>
void settle(QList<DashBlock> &blocks, QList<const DashBlock *> kept, const DashBlock *skip, Keep keep)
{
    // Two passes, so that a block without a place early in the list cannot take the cells of a
    // later block that already stands somewhere.
    QList<DashBlock *> aside;
    for (auto &b : blocks) {
        if (!b.visible || &b == skip)
            continue;
        // Must come before keep and placeFirstFit, which both work with the size.
        clampSize(b);
        if (b.placed() && keep(b, kept))
            kept.append(&b);
        else
            aside.append(&b);
    }
    for (DashBlock *b : aside) {
        placeFirstFit(*b, kept);
        kept.append(b);
    }
}

// Null when the id is not in the list. After a sort the pointer may refer to a different block.
DashBlock *find(QList<DashBlock> &blocks, const QString &id)
{
    for (auto &b : blocks)
        if (b.id == id)
            return &b;
    return nullptr;
}

} // namespace

void normalize(QList<DashBlock> &blocks)
{
    settle(blocks, {}, nullptr, [](DashBlock &b, const QList<const DashBlock *> &kept) {
        // A block sticking out on the right is pulled back in before it is tested: width 2 at x 3
        // moves to x 2. Where two blocks collide, the earlier in the list stays.
        const int x = std::clamp(b.x, 0, kColumns - b.w);
        if (!fits(b, x, b.y, kept))
            return false;
        b.x = x;
        return true;
    });
}

void normalizeWithPinned(QList<DashBlock> &blocks, const QString &pinnedId)
{
    DashBlock *pinned = find(blocks, pinnedId);
    QList<const DashBlock *> kept;
    // The pinned block is in the kept list from the start, so the others give way to it wherever
    // they stand in the list. Its size and place must already be valid, as settle skips it.
    if (pinned)
        kept.append(pinned);
    settle(blocks, kept, pinned, [](DashBlock &b, const QList<const DashBlock *> &k) { return fits(b, b.x, b.y, k); });
}

void sortByPosition(QList<DashBlock> &blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(), [](const DashBlock &a, const DashBlock &b) {
        if (a.visible != b.visible)
            return a.visible;
        // Hidden blocks compare equal, so the stable sort leaves them in their former order after
        // the visible ones.
        if (!a.visible)
            return false;
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    });
}

void dropAt(QList<DashBlock> &blocks, const QString &id, int x, int y)
{
    DashBlock *moved = find(blocks, id);
    if (!moved)
        return;
    clampSize(*moved);
    moved->x = std::clamp(x, 0, kColumns - moved->w);
    moved->y = std::max(0, y);
    for (auto &b : blocks) {
        if (&b != moved && b.visible && overlaps(b, *moved)) {
            b.x = -1;
            b.y = -1;
        }
    }
    normalizeWithPinned(blocks, id);
    sortByPosition(blocks);
}

void resize(QList<DashBlock> &blocks, const QString &id, int dw, int dh)
{
    DashBlock *b = find(blocks, id);
    if (!b)
        return;
    b->w = std::clamp(b->w + dw, 1, kColumns);
    b->h = std::clamp(b->h + dh, 1, 4);
    // Dropping the block on its own place pushes aside what it has grown over and shifts it left
    // at the edge: width 2 at x 2 made one wider ends at x 1.
    dropAt(blocks, id, b->x, b->y);
}

void hide(QList<DashBlock> &blocks, const QString &id)
{
    if (DashBlock *b = find(blocks, id))
        b->visible = false;
}

void show(QList<DashBlock> &blocks, const QString &id)
{
    if (DashBlock *b = find(blocks, id)) {
        b->visible = true;
        // The old cells may have been taken while the block was hidden. It stays without a place
        // until the next normalize.
        b->x = -1;
        b->y = -1;
    }
}

int rowsOf(const QList<DashBlock> &blocks, bool editing)
{
    int rows = 0;
    for (const auto &b : blocks)
        if (b.visible)
            rows = std::max(rows, b.y + b.h);
    // Editing adds three empty rows below the lowest block.
    return rows + (editing ? 3 : 0);
}

double columnWidth(double width) { return (width - 3 * kGap) / kColumns; }

QRectF cellRect(double width, int x, int y, int w, int h)
{
    const double colW = columnWidth(width);
    // A block also covers the gaps between the cells it spans: width 2 is two columns and one gap.
    return QRectF(x * (colW + kGap), y * kRowStep, w * colW + (w - 1) * kGap, h * kRowH + (h - 1) * kGap);
}

// The last row has no gap below it; without the check, zero rows would give a negative height.
double areaHeight(int rows) { return rows <= 0 ? 0 : rows * kRowStep - kGap; }

int narrowCardHeight(int h)
{
    // The list caps a block at three rows, so heights 3 and 4 both give three rows, two gaps and
    // 16 extra.
    const int c = std::clamp(h, 1, 3);
    return int(c * kRowH + (c - 1) * kGap) + (h > 1 ? 16 : 34);
}

} // namespace dashgrid
} // namespace vexo
