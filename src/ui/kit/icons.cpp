/*
 * Draws named icons as glyphs of an icon font, for painters, buttons and small widgets. A name
 * loses its style suffix, is looked up as a code point in a fixed table and becomes a
 * one-character text, which drawGlyph draws. VIcon and paintGlyph draw directly, while an icon's
 * pixmaps go through glyphPicture, whose cache is used on the application's thread alone and
 * emptied once the theme revision has moved. Palette roles are turned into colours at paint time,
 * so after a palette switch a repaint is enough and the icon object can stay.
 */
#include "ui/kit/icons.h"

#include "ui/kit/shaped_text.h"

#include <QAbstractButton>
#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <algorithm>
#include <functional>

namespace vexo {

namespace {

// Names used across the app and their code points in the Material icon font.
const QHash<QString, char32_t> &glyphTable()
{
    // Keys are written without a style suffix, because glyphCode strips it before the lookup: an
    // entry named "x_rounded" would not be found by that name, as the search would be for "x". Two
    // names may share a code point, as "flag" and "outlined_flag" do. No entry may use 0, which
    // glyphCode returns for an unknown name.
    static const QHash<QString, char32_t> table{
        {"account_balance_wallet", 0xE850},
        {"add", 0xE145},
        {"add_business", 0xE729},
        {"add_comment", 0xE266},
        {"add_link", 0xE178},
        {"add_photo_alternate", 0xE43E},
        {"android", 0xE859},
        {"apple", 0xE325},
        {"apps", 0xE5C3},
        {"arrow_back", 0xE5C4},
        {"arrow_drop_down", 0xE5C5},
        {"attach_file", 0xE226},
        {"auto_awesome", 0xE65F},
        {"autorenew", 0xE863},
        {"backspace", 0xE14A},
        {"backup", 0xE864},
        {"bolt", 0xEA0B},
        {"bookmark_added", 0xE599},
        {"broken_image", 0xE3AD},
        {"bug_report", 0xE868},
        {"build", 0xE869},
        {"calendar_month", 0xEBCC},
        {"chat_bubble_outline", 0xE0CB},
        {"check", 0xE5CA},
        {"check_box", 0xE834},
        {"check_box_outline_blank", 0xE835},
        {"check_circle", 0xE86C},
        {"check_circle_outline", 0xE92D},
        {"checklist", 0xE6B1},
        {"chevron_left", 0xE5CB},
        {"chevron_right", 0xE5CC},
        {"close", 0xE5CD},
        {"cloud", 0xE2BD},
        {"code", 0xE86F},
        {"confirmation_number", 0xE638},
        {"content_copy", 0xE14D},
        {"content_paste", 0xE14F},
        {"copy_all", 0xE2EC},
        {"dark_mode", 0xE51C},
        {"dashboard", 0xE871},
        {"dashboard_customize", 0xE99B},
        {"delete", 0xE872},
        {"delete_outline", 0xE92E},
        {"description", 0xE873},
        {"done_all", 0xE877},
        {"download", 0xF090},
        {"drag_indicator", 0xE945},
        {"draw", 0xE746},
        {"drive_file_move", 0xE675},
        {"edit", 0xE3C9},
        {"edit_calendar", 0xE742},
        {"edit_note", 0xE745},
        {"emoji_events", 0xEA65},
        {"error_outline", 0xE001},
        {"euro", 0xEA15},
        {"event", 0xE878},
        {"event_busy", 0xE615},
        {"event_note", 0xE616},
        {"expand_less", 0xE5CE},
        {"expand_more", 0xE5CF},
        {"filter_list", 0xE152},
        {"fingerprint", 0xE90D},
        {"fitness_center", 0xEB43},
        {"flag", 0xE153},
        {"flight_takeoff", 0xE905},
        {"folder", 0xE2C7},
        {"folder_open", 0xE2C8},
        {"folder_shared", 0xE2C9},
        {"format_quote", 0xE244},
        {"gavel", 0xE90E},
        {"gesture", 0xE155},
        {"grid_on", 0xE3EC},
        {"grid_view", 0xE9B0},
        {"history", 0xE889},
        {"history_edu", 0xEA3E},
        {"home", 0xE88A},
        {"hotel", 0xE53A},
        {"hourglass_bottom", 0xEA5C},
        {"hourglass_empty", 0xE88B},
        {"image", 0xE3F4},
        {"inbox", 0xE156}, // lint: not a table (icon name)
        {"info", 0xE88E},
        {"insert_drive_file", 0xE24D},
        {"insights", 0xF092},
        {"inventory_2", 0xE1A1},
        {"keyboard", 0xE312},
        {"keyboard_return", 0xE31B},
        {"language", 0xE894},
        {"library_music", 0xE030},
        {"light_mode", 0xE518},
        {"link", 0xE157},
        {"local_fire_department", 0xEF55},
        {"local_movies", 0xE54D},
        {"lock", 0xE897},
        {"lock_clock", 0xEF57},
        {"lock_open", 0xE898},
        {"menu", 0xE5D2},
        {"menu_book", 0xEA19},
        {"mic", 0xE029},
        {"mic_none", 0xE02A},
        {"more_time", 0xEA5D},
        {"more_vert", 0xE5D4},
        {"music_note", 0xE405},
        {"new_releases", 0xE031},
        {"north_east", 0xF1E1},
        {"notifications", 0xE7F4},
        {"notifications_active", 0xE7F7},
        {"notifications_none", 0xE7F5},
        {"notifications_off", 0xE7F6},
        {"open_in_new", 0xE89E},
        {"outlined_flag", 0xE153},
        {"palette", 0xE40A},
        {"pause", 0xE034},
        {"payments", 0xEF63},
        {"pending_actions", 0xF1BB},
        {"percent", 0xEB58},
        {"photo_camera", 0xE412},
        {"picture_as_pdf", 0xE415},
        {"place", 0xE55F},
        {"play_arrow", 0xE037},
        {"play_circle_outline", 0xE039},
        {"playlist_add_check", 0xE065},
        {"privacy_tip", 0xF0DC},
        {"public", 0xE80B},
        {"push_pin", 0xF10D},
        {"qr_code_2", 0xE00A},
        {"radio_button_unchecked", 0xE836},
        {"rate_review", 0xE560},
        {"receipt_long", 0xEF6E},
        {"refresh", 0xE5D5},
        {"repeat", 0xE040},
        {"replay", 0xE042},
        {"restart_alt", 0xF053},
        {"restaurant", 0xE56C},
        {"rocket_launch", 0xEB9B},
        {"savings", 0xE2EB},
        {"schedule", 0xE8B5},
        {"search", 0xE8B6},
        {"search_off", 0xEA76},
        {"self_improvement", 0xEA78},
        {"sell", 0xF05B},
        {"send", 0xE163},
        {"settings", 0xE8B8}, // lint: not a table (icon name)
        {"settings_backup_restore", 0xE8BA},
        {"shield", 0xE9E0},
        {"shopping_basket", 0xE8CB},
        {"skip_next", 0xE044},
        {"slideshow", 0xE41B},
        {"sort", 0xE164},
        {"space_dashboard", 0xE66B},
        {"sports_esports", 0xEA28},
        {"star", 0xE838},
        {"star_border", 0xE83A},
        {"sticky_note_2", 0xF1FC},
        {"stop", 0xE047},
        {"sync", 0xE627},
        {"task_alt", 0xE2E6},
        {"timer", 0xE425},
        {"today", 0xE8DF},
        {"travel_explore", 0xE2DB},
        {"trending_down", 0xE8E3},
        {"trending_up", 0xE8E5},
        {"tune", 0xE429},
        {"tv", 0xE333},
        {"undo", 0xE166},
        {"upload", 0xF09B},
        {"videogame_asset", 0xE338},
        {"view_kanban", 0xEB7F},
        {"view_list", 0xE8EF},
        {"view_sidebar", 0xF114},
        {"visibility", 0xE8F4},
        {"visibility_off", 0xE8F5},
        {"warning", 0xE002},
        {"widgets", 0xE1BD},
        // the game library
        {"cloud_done", 0xE2BF},
        {"games", 0xE021},
        {"image_search", 0xE43F},
        {"more_horiz", 0xE5D3},
        {"photo_size_select_actual", 0xE432},
        {"photo_size_select_large", 0xE433},
        {"photo_size_select_small", 0xE434},
        // settings cards
        {"save", 0xE161},
    };
    return table;
}

QString baseName(QString name)
{
    // At most one suffix goes, and only at the end: "search_rounded" gives "search", while
    // "check_circle_outline" stays whole because it lacks the final "d" of "_outlined", and
    // "outlined_flag" has the word in front.
    for (const QLatin1String suffix :
         {QLatin1String("_rounded"), QLatin1String("_outlined"), QLatin1String("_sharp")}) {
        if (name.endsWith(suffix)) {
            name.chop(suffix.size());
            break;
        }
    }
    return name;
}

// The glyph from the shared cache of shaped lines: shaping and laying it out again was most of
// what an icon's paint cost, and a reload repaints every icon of the section. Drawn on the
// painter's own device, it blends as text drawn there does.
void drawGlyph(QPainter &p, const QRectF &rect, const QString &name, const QColor &color)
{
    // The smaller side sets the font's pixel size, with fractions cut off: a box of 24 by 18.7
    // gives 18. A box under one pixel draws nothing.
    const int px = int(qMin(rect.width(), rect.height()));
    if (px <= 0)
        return;
    // Hints, font and pen are changed on the caller's painter, so they are put back afterwards. An
    // opacity or transform the caller has set stays in force for the glyph.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(iconFont(px));
    p.setPen(color);
    drawShapedLine(p, rect, Qt::AlignHCenter, glyphText(name));
    p.restore();
}

// A button's icon as a see-through picture per glyph, box, colour and pixel ratio, drawn once:
// the style asks for the picture on every paint of the button.
struct GlyphKey {
    QString name;
    QSize box;
    QRgb color;
    qreal dpr;
    bool operator==(const GlyphKey &o) const
    {
        // The cheap comparisons come first, and the name is compared only when the rest agrees.
        return box == o.box && color == o.color && dpr == o.dpr && name == o.name;
    }
};

// Hashes the same fields that operator== compares. A field added to GlyphKey belongs in both, or
// pictures that differ in it would be taken for one another.
size_t qHash(const GlyphKey &k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.name, k.box.width(), k.box.height(), k.color, k.dpr);
}

// Some hundreds of button icons of a few sizes and colours; a palette switch drops them all, as
// no colour of the old set is asked for again.
constexpr int kGlyphPicturesKiB = 2048;

QPixmap glyphPicture(const GlyphKey &key)
{
    const auto make = [&] {
        // The pixmap is sized in device pixels but painted in logical ones: a 20 by 20 box at
        // ratio 1.5 makes 30 by 30 pixels, and once the ratio is set the painter still sees 20 by
        // 20.
        QPixmap pm((QSizeF(key.box) * key.dpr).toSize());
        pm.setDevicePixelRatio(key.dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        drawGlyph(q, QRectF(QPointF(0, 0), QSizeF(key.box)), key.name, QColor::fromRgba(key.color));
        return pm;
    };
    // Pixmaps belong to the interface thread.
    const QCoreApplication *app = QCoreApplication::instance();
    // The static cache below has no lock, so a call from another thread, or one without an
    // application object, paints a fresh picture and leaves the cache alone.
    if (!app || QThread::currentThread() != app->thread())
        return make();
    static QCache<GlyphKey, QPixmap> cache(kGlyphPicturesKiB);
    static int rev = themeRev().value();
    // The revision is checked on lookup, so old pictures stay in memory until the next request
    // after a switch. A role's new colour gives a new key anyway; clearing frees the room the old
    // ones take.
    if (rev != themeRev().value()) {
        rev = themeRev().value();
        cache.clear();
    }
    if (const QPixmap *hit = cache.object(key))
        return *hit;
    auto *pm = new QPixmap(make());
    // The copy must be taken before insert: the cache then owns pm and deletes it at once if its
    // cost is above the whole budget. QPixmap shares its data, so the copy is cheap.
    const QPixmap made = *pm;
    // The cost is in KiB at four bytes a pixel: 40 by 40 pixels are 6400 bytes and count as 6. A
    // 12 by 12 picture would round down to 0 and escape the budget, hence the minimum of 1. The
    // product is taken in 64 bits so that it can't overflow int.
    cache.insert(key, pm, int(std::max<qint64>(1, qint64(pm->width()) * pm->height() * 4 / 1024)));
    return made;
}

// Draws one glyph for QIcon, in a palette role or a fixed colour. paint() goes straight to the
// given painter, while the pixmap calls share the pictures kept by glyphPicture.
class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(QString name, std::optional<VColor> role, QColor fixed)
        : m_name(std::move(name)), m_role(role), m_fixed(std::move(fixed))
    {
    }
    void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        drawGlyph(*p, rect, m_name, colorFor(mode));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The colour is resolved before the lookup, so normal and disabled pictures are separate
        // entries. An empty size returns a null pixmap and makes no entry.
        return size.isEmpty() ? QPixmap() : glyphPicture({m_name, size, colorFor(mode).rgba(), scale});
    }
    // QIcon clones the engine when a shared icon has to detach, so the copy needs each field that
    // colorFor and the drawing read.
    QIconEngine *clone() const override { return new GlyphEngine(m_name, m_role, m_fixed); }
    QString key() const override { return QStringLiteral("vexo-glyph"); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // A disabled icon takes the line colour even when a fixed colour was given. Otherwise a
        // role wins over m_fixed and is looked up on each call, which is how the icon follows the
        // palette.
        if (mode == QIcon::Disabled)
            return Vexo::line;
        return m_role ? Vexo::color(*m_role) : m_fixed;
    }

    QString m_name;
    std::optional<VColor> m_role;
    QColor m_fixed;
};

} // namespace

// The suffix is dropped first, so "search_rounded" and "search" both give 0xE8B6.
char32_t glyphCode(const QString &name) { return glyphTable().value(baseName(name), 0); }

QString glyphText(const QString &name)
{
    char32_t code = glyphCode(name);
    if (code == 0)
        code = 0xE8FD; // help_outline: shows that a name is missing without breaking the layout
    return QString::fromUcs4(&code, 1);
}

QFont iconFont(int pixelSize)
{
    // The fonts are loaded before the family is named, so that the name can resolve to the bundled
    // font.
    loadVexoFonts();
    QFont f(kIconFamily);
    f.setPixelSize(qMax(1, pixelSize));
    // Without merging, a code point the icon font lacks is not filled in from some other installed
    // font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void paintGlyph(QPainter &p, const QRect &box, const QString &name, const QColor &color)
{
    drawGlyph(p, box, name, color);
}

// The QIcon owns the engine. The empty colour is never read here, because the role is set.
QIcon glyphIcon(const QString &name, VColor color) { return QIcon(new GlyphEngine(name, color, {})); }

QIcon glyphIcon(const QString &name, const QColor &color) { return QIcon(new GlyphEngine(name, std::nullopt, color)); }

namespace {

void setIconNamed(QAbstractButton *button, const QString &shown, const std::function<QIcon()> &make)
{
    static const char *const kShown = "vexoGlyphShown";
    // The text kept on the button tells which icon was put there last. The second test catches a
    // button whose icon was removed or added by other means: the text may still match, but icon
    // and name must be both present or both absent for the call to be skipped.
    if (button->property(kShown).toString() == shown && !button->icon().isNull() == !shown.isEmpty())
        return;
    button->setProperty(kShown, shown);
    button->setIcon(shown.isEmpty() ? QIcon() : make());
}

} // namespace

void setGlyphIcon(QAbstractButton *button, const QString &name, VColor color)
{
    // The role's number goes into the text and not its present colour, so a palette switch doesn't
    // count as a new icon.
    setIconNamed(button, name.isEmpty() ? QString() : name + QStringLiteral("|role") + QString::number(int(color)),
                 [&] { return glyphIcon(name, color); });
}

void setGlyphIcon(QAbstractButton *button, const QString &name, const QColor &color)
{
    // The colour is written in hex with its alpha, so opaque red on "add" gives "add|ffff0000".
    // Since "r" is no hex digit, this can't equal the "|role" form.
    setIconNamed(button, name.isEmpty() ? QString() : name + QLatin1Char('|') + QString::number(color.rgba(), 16),
                 [&] { return glyphIcon(name, color); });
}

VIcon::VIcon(const QString &name, int size, VColor color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_role(color)
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget beneath, so an icon laid on a clickable row doesn't
    // swallow the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

VIcon::VIcon(const QString &name, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_fixed(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VIcon::setGlyph(const QString &name)
{
    m_name = name;
    update();
}

void VIcon::setColor(VColor color)
{
    m_role = color;
    // paintEvent prefers a fixed colour, so the role would have no effect while one is still set.
    m_fixed.reset();
    update();
}

void VIcon::setColor(const QColor &color)
{
    m_fixed = color;
    update();
}

void VIcon::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void VIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity);
    drawGlyph(p, rect(), m_name, m_fixed ? *m_fixed : Vexo::color(m_role));
}

} // namespace vexo
