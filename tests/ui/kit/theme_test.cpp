#include "core/money.h"
#include "core/records/finance.h"
#include "core/settings/finance_settings.h"
#include "support/test_env.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/mini_add_button.h"
#include "ui/widgets/mobile_filters.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGlyphRun>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace vexo;

namespace {
// Leaves the process on the dark palette whatever a test switched to.
struct DarkAfter {
    ~DarkAfter()
    {
        if (Vexo::light)
            switchPalette(false);
    }
};
} // namespace

TEST(Palette, SetsAreAssignedWhole)
{
    DarkAfter restore;
    Vexo::use(true);
    EXPECT_TRUE(Vexo::light);
    EXPECT_EQ(Vexo::bg.rgba(), 0xFFF6F2FCu);
    EXPECT_EQ(Vexo::text.rgba(), 0xFF221833u);
    EXPECT_EQ(Vexo::err.rgba(), 0xFFDC2626u);
    EXPECT_EQ(QColor::fromRgba(Vexo::kLight.purpleHi), QColor::fromRgba(Vexo::kDark.purpleDeep));
    EXPECT_EQ(Vexo::purpleHi.rgba(), 0xFF7B2CBFu);
    EXPECT_EQ(Vexo::purpleDeep.rgba(), 0xFF9D4EDDu);
    Vexo::use(false);
    EXPECT_FALSE(Vexo::light);
    EXPECT_EQ(Vexo::bg.rgba(), 0xFF0B0417u);
    EXPECT_EQ(Vexo::color(VColor::warn).rgba(), 0xFFFBBF24u);
}

TEST(Palette, BundledFontsAreRegistered)
{
    ASSERT_TRUE(loadVexoFonts());
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(kBodyFamily));
    EXPECT_TRUE(families.contains(kHeadingFamily));
    EXPECT_TRUE(families.contains(kIconFamily));
}

// Every currency sign the app offers is drawn from a font that has it, in the body and heading
// fonts, regular and bold: no box. The taka (৳) is in none of the text fonts, so a small font
// of signs comes with them. A machine may have no font with it (this one has none).
TEST(Palette, EveryCurrencySignHasAGlyph)
{
    ASSERT_TRUE(loadVexoFonts());
    for (const QFont &font : {vFont(14), vFont(14, QFont::Bold), vFont(22, QFont::Bold, true)}) {
        const QFontMetrics metrics(font); // asks the font and the fonts it falls back on
        for (const Currency &c : Money::currencies())
            for (const char32_t ch : c.symbol.toUcs4())
                EXPECT_TRUE(metrics.inFontUcs4(ch))
                    << c.code.toStdString() << " " << c.symbol.toStdString() << " in " << font.family().toStdString();
    }
}

// A figure's digits, grouping and decimals are drawn in the app's font and weight whatever sign
// stands beside them: the same glyphs as the figure after "$". A sign of a complex script (the
// taka is Bengali) made the whole figure one run of that script, and the digits went to a
// fallback font (colour emoji digits on one machine, thin grey ones on another).
TEST(Palette, EveryCurrencyDrawsItsDigitsInTheAppsFont)
{
    installVexoTheme();
    struct Glyph {
        QString family;
        int weight;
        quint32 index;
        bool operator==(const Glyph &) const = default;
    };
    const auto glyphs = [](const QFont &font, const QString &text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QList<Glyph> out;
        for (const QGlyphRun &run : layout.glyphRuns())
            for (quint32 index : run.glyphIndexes())
                out << Glyph{run.rawFont().familyName(), run.rawFont().weight(), index};
        return out;
    };
    // What `text` draws besides the glyphs of `sign` drawn alone.
    const auto figureGlyphs = [&](const QFont &font, const QString &text, const QString &sign) {
        QList<Glyph> all = glyphs(font, text);
        for (const Glyph &g : glyphs(font, sign))
            all.removeOne(g);
        return all;
    };
    QWidget host;
    auto *heading = vLabel(QString(), TextRole::headlineMedium, &host);
    heading->ensurePolished();
    QList<QFont> fonts{QApplication::font(), heading->font()};
    for (int weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::ExtraBold})
        fonts << vFont(14, weight) << vFont(22, weight, true);
    for (const Currency &c : Money::currencies()) {
        Currency dollar = c;
        dollar.symbol = QStringLiteral("$");
        for (double amount : {12500.0, -1234.5}) {
            const QString text = Money::fmtWith(c, amount), reference = Money::fmtWith(dollar, amount);
            for (const QFont &font : fonts) {
                SCOPED_TRACE(testing::Message() << c.code.toStdString() << " " << text.toStdString() << " in "
                                                << font.family().toStdString() << " " << font.weight());
                const QList<Glyph> drawn = figureGlyphs(font, text, c.symbol);
                const QList<Glyph> expected = figureGlyphs(font, reference, dollar.symbol);
                ASSERT_FALSE(expected.isEmpty());
                EXPECT_EQ(drawn.size(), expected.size());
                for (qsizetype i = 0; i < std::min(drawn.size(), expected.size()); ++i) {
                    EXPECT_EQ(drawn[i].family, expected[i].family) << i;
                    EXPECT_EQ(drawn[i].weight, expected[i].weight) << i;
                    // The minus before the sign takes a contextual form of its neighbour: its font
                    // and weight are the figure's, its shape may differ.
                    if (!(amount < 0 && i == 0))
                        EXPECT_EQ(drawn[i].index, expected[i].index) << i;
                }
                EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                        [&](const Glyph &g) { return g.family == font.families().first(); }));
            }
        }
    }
}

// A record's fixed colour reads on the light palette's surfaces (the "Invested" figures were pale
// yellow on near-white) and stays the record's own on the dark one.
TEST(Palette, FixedColoursReadOnTheLightPalette)
{
    DarkAfter restore;
    const auto luminance = [](const QColor &c) {
        const auto ch = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const ToneColor &tone : {FinEntry::kindColor(QStringLiteral("Investment")), ToneColor::fixedColor(0xFF4EA7E7),
                                  ToneColor::fixedColor(0xFF4EE7A7)}) {
        switchPalette(true);
        const QColor light = toneQColor(tone);
        for (const QColor &surface : {Vexo::panel, Vexo::bg, Vexo::bg2})
            EXPECT_GE(contrast(light, surface), 4.5)
                << light.name().toStdString() << " on " << surface.name().toStdString();
        EXPECT_NEAR(light.hueF(), QColor::fromRgba(tone.argb).hueF(), 0.02);
        switchPalette(false);
        EXPECT_EQ(toneQColor(tone).rgba(), tone.argb);
    }
}

// An emoji is drawn from the colour emoji font whenever the machine has one, through every way a
// view sets its font (the kit's fonts, a style sheet's size or family, the application's font):
// a text font with a few monochrome emoji (DejaVu Sans) must not take some of them.
TEST(Palette, EmojiComeFromTheColourEmojiFont)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "no colour emoji font on this machine";
    installVexoTheme();
    const auto drawnBy = [](const QFont &font, const QString &text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun &run : layout.glyphRuns())
            families << run.rawFont().familyName();
        return families;
    };
    QWidget host;
    auto *css = new QLabel(&host);
    setCssFont(css, vFont(20));
    auto *sized = new QToolButton(&host);
    sized->setStyleSheet(QStringLiteral("QToolButton{font-size:24px;}"));
    auto *heading = vLabel(QString(), TextRole::titleLarge, &host);
    for (QWidget *w : std::initializer_list<QWidget *>{css, sized, heading})
        w->ensurePolished();
    for (const QString &emoji : {QStringLiteral("😖"), QStringLiteral("😕"), QStringLiteral("😐"), QStringLiteral("🙂"),
                                 QStringLiteral("😄"), QStringLiteral("📄")})
        for (const QFont &font : {vFont(20), QApplication::font(), css->font(), sized->font(), heading->font()})
            EXPECT_EQ(drawnBy(font, emoji), QStringList{QStringLiteral("Noto Color Emoji")})
                << emoji.toStdString() << " in " << font.family().toStdString();
}

TEST(Palette, ThemeRevRegeneratesStyleAndPaletteInPlace)
{
    DarkAfter restore;
    installVexoTheme();
    QWidget view;
    view.resize(200, 100);
    auto *chip = vFilterChip(Vexo::purple, QStringLiteral("All"), {}, false, &view);
    view.show();
    int themedCalls = 0;
    onTheme(&view, [&] { ++themedCalls; });
    EXPECT_EQ(themedCalls, 1);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#140829")));

    const int rev = themeRev().value();
    switchPalette(true);
    EXPECT_EQ(themeRev().value(), rev + 1);
    EXPECT_EQ(themedCalls, 2);
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor(0xFFF6F2FC));
    EXPECT_TRUE(view.styleSheet().contains(QStringLiteral("#ede6f7")));
    EXPECT_FALSE(view.styleSheet().contains(QStringLiteral("#140829")));
    // The same widget paints with the new colours without being rebuilt.
    const QImage img = chip->grab().toImage();
    EXPECT_EQ(img.pixelColor(img.width() / 2, 3), Vexo::bg2);
}

// A widget not on screen takes its colours when it is next shown, once, however many switches
// came in between.
TEST(Palette, AHiddenWidgetFollowsTheSwitchWhenShown)
{
    DarkAfter restore;
    installVexoTheme();
    QWidget hidden;
    QColor seen;
    int calls = 0;
    onTheme(&hidden, [&] {
        ++calls;
        seen = Vexo::bg;
    });
    switchPalette(true);
    switchPalette(false);
    switchPalette(true);
    EXPECT_EQ(calls, 1);
    hidden.show();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, QColor(0xFFF6F2FC));
    switchPalette(false);
    EXPECT_EQ(calls, 3);
}

namespace {
struct StyleChanges : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::StyleChange;
        return false;
    }
};
} // namespace

// Every section open makes a deep tree: a switch must restyle each widget a fixed number of
// times, not once per ancestor, and still paint the new colours.
TEST(Palette, ASwitchRestylesADeepTreeAFewTimesWithTheNewColours)
{
    DarkAfter restore;
    installVexoTheme();
    QWidget window;
    QWidget *parent = &window;
    for (int depth = 0; depth < 16; ++depth) {
        auto *child = new QWidget(parent);
        (new QVBoxLayout(parent))->addWidget(child);
        parent = child;
    }
    auto *field = new QLineEdit(parent);
    (new QVBoxLayout(parent))->addWidget(field);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    StyleChanges changes;
    field->installEventFilter(&changes);
    // A point of the field's own background, clear of its border and text.
    const auto fill = [field] { return field->grab().toImage().pixelColor(field->width() / 2, field->height() / 2); };
    EXPECT_EQ(fill(), Vexo::bg2);

    for (bool light : {true, false, true}) {
        changes.count = 0;
        switchPalette(light);
        EXPECT_LE(changes.count, 3) << (light ? "to light" : "to dark");
        EXPECT_EQ(fill(), Vexo::bg2) << (light ? "to light" : "to dark");
    }
    // A widget made after the switch under the same window takes the new colours too.
    auto *late = new QLineEdit(parent);
    parent->layout()->addWidget(late);
    late->show();
    EXPECT_EQ(late->grab().toImage().pixelColor(late->width() / 2, late->height() / 2), Vexo::bg2);
}

// A switch changes colours only, so the window is repainted in the new ones while its widgets
// keep their sizes and get no style change: each one would make every label of a page measure
// its text again and every layout run once more.
TEST(Palette, ASwitchRepaintsTheWindowWithoutMeasuringItsTextAgain)
{
    DarkAfter restore;
    installVexoTheme();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *inner = new QWidget;
    auto *innerColumn = new QVBoxLayout(inner);
    QLabel *label = vLabel(QStringLiteral("A line of muted text"), TextRole::muted);
    innerColumn->addWidget(label);
    auto *button = new QPushButton(QStringLiteral("Save"));
    innerColumn->addWidget(button);
    column->addWidget(inner);
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize labelSize = label->size(), buttonSize = button->size();
    StyleChanges changes;
    label->installEventFilter(&changes);
    button->installEventFilter(&changes);
    // What the window shows, not a fresh rendering: a widget left out of the repaint keeps its old colours.
    const auto shownFill = [&window](QWidget *w) {
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        return shown.pixelColor(w->mapTo(&window, QPoint(w->width() / 2, 4)));
    };
    EXPECT_EQ(shownFill(button), Vexo::purple);

    for (bool light : {true, false, true}) {
        switchPalette(light);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownFill(button), Vexo::purple) << (light ? "to light" : "to dark");
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Vexo::muted) << (light ? "to light" : "to dark");
        EXPECT_EQ(changes.count, 0) << (light ? "to light" : "to dark");
        EXPECT_EQ(label->size(), labelSize);
        EXPECT_EQ(button->size(), buttonSize);
    }
}

// A window with no parent, made after a switch (a picker, a message, a window of its own), shows
// the palette in use, not the one the application started in.
TEST(Palette, AWindowMadeAfterASwitchShowsThePaletteInUse)
{
    DarkAfter restore;
    installVexoTheme();
    for (bool light : {true, false, true}) {
        switchPalette(light);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *card = new QFrame;
        card->setProperty("vcard", true);
        card->setMinimumHeight(60);
        column->addWidget(card);
        QLabel *label = vLabel(QStringLiteral("A line of muted text"), TextRole::muted);
        column->addWidget(label);
        window.resize(320, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        EXPECT_EQ(shown.pixelColor(card->geometry().center()), Vexo::panel) << (light ? "light" : "dark");
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Vexo::muted) << (light ? "light" : "dark");
    }
}

// The sections' stack: a switch restyles the page on screen and the widgets around the stack at
// once, and a hidden page only when it is shown again, in the colours of that moment.
TEST(Palette, AStackOfSectionsRestylesAHiddenPageWhenItIsShown)
{
    DarkAfter restore;
    installVexoTheme();
    QMainWindow window;
    auto *central = new QWidget;
    auto *row = new QHBoxLayout(central);
    auto *side = new QLineEdit;
    row->addWidget(side);
    auto *stack = new QStackedWidget;
    restyleHiddenPagesWhenShown(stack);
    row->addWidget(stack, 1);
    QLineEdit *fields[2];
    for (QLineEdit *&field : fields) {
        auto *page = new QWidget;
        field = new QLineEdit(page);
        (new QVBoxLayout(page))->addWidget(field);
        stack->addWidget(page);
    }
    window.setCentralWidget(central);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    stack->setCurrentIndex(1);
    stack->setCurrentIndex(0);
    const auto fill = [](QWidget *w) { return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2); };
    StyleChanges hidden;
    fields[1]->installEventFilter(&hidden);

    switchPalette(true);
    EXPECT_EQ(hidden.count, 0);
    EXPECT_EQ(fill(fields[0]), Vexo::bg2);
    EXPECT_EQ(fill(side), Vexo::bg2);
    EXPECT_EQ(window.grab().toImage().pixelColor(2, 2), Vexo::bg); // the window's own fill is the palette's
    switchPalette(false);
    switchPalette(true);
    EXPECT_EQ(hidden.count, 0);
    stack->setCurrentIndex(1);
    EXPECT_GT(hidden.count, 0);
    EXPECT_EQ(fill(fields[1]), Vexo::bg2);

    // A widget that comes beside the stack after the switch shows the new colours too.
    auto *late = new QLineEdit;
    row->addWidget(late);
    late->show();
    EXPECT_EQ(fill(late), Vexo::bg2);
    switchPalette(false);
    stack->setCurrentIndex(0);
    EXPECT_EQ(fill(fields[0]), Vexo::bg2);
    EXPECT_EQ(fill(late), Vexo::bg2);

    // A widget beside the stack with rules of its own keeps them and still follows the switch.
    auto *own = new QLineEdit;
    own->setStyleSheet(QStringLiteral("QLineEdit { padding: 1px; }"));
    row->addWidget(own);
    own->show();
    switchPalette(true);
    EXPECT_EQ(own->styleSheet(), QStringLiteral("QLineEdit { padding: 1px; }"));
    for (QWidget *w : {static_cast<QWidget *>(own), static_cast<QWidget *>(side), static_cast<QWidget *>(late),
                       static_cast<QWidget *>(fields[0])})
        EXPECT_EQ(fill(w), Vexo::bg2) << w;
}

TEST(Icons, NamesWithStyleSuffixResolveToGlyphsInTheFont)
{
    loadVexoFonts();
    const QFontMetrics fm(iconFont(24));
    for (const char *name : {"space_dashboard_rounded", "search_rounded", "lock_clock", "content_copy", "error_outline",
                             "rocket_launch_outlined", "filter_list_rounded"}) {
        const char32_t code = glyphCode(QString::fromLatin1(name));
        ASSERT_NE(code, 0u) << name;
        EXPECT_TRUE(fm.inFontUcs4(code)) << name;
    }
    EXPECT_EQ(glyphCode(QStringLiteral("no_such_glyph")), 0u);
}

TEST(Layout, NarrowRuleAndPagePadding)
{
    EXPECT_FALSE(vMobileWidth(640));
    EXPECT_TRUE(vMobileWidth(639.5));
    QWidget win;
    win.resize(639, 400);
    EXPECT_TRUE(vMobile(&win));
    EXPECT_EQ(vPad(&win, 40), QMargins(12, 10, 12, 10));
    win.resize(640, 400);
    EXPECT_FALSE(vMobile(&win));
    EXPECT_EQ(vPad(&win), QMargins(26, 22, 26, 16));
    EXPECT_EQ(vPad(&win, 40), QMargins(26, 22, 26, 40));
}

TEST(Layout, HeaderGroupsSitAtBothEndsOrWrap)
{
    QWidget page;
    auto *title = new QLabel(QStringLiteral("Finances"));
    title->setFixedSize(120, 30);
    auto *button = new QPushButton(QStringLiteral("Add"));
    button->setFixedSize(80, 40);
    QWidget *header = vHeader({title, vSpacer(), button}, &page);
    header->resize(600, header->heightForWidth(600));
    header->layout()->activate();
    EXPECT_EQ(title->mapTo(header, QPoint(0, 0)).x(), 0);
    EXPECT_EQ(button->mapTo(header, QPoint(0, 0)).x() + button->width(), 600);
    EXPECT_EQ(header->heightForWidth(600), 40);
    // Too narrow for both: the second group goes under the first.
    EXPECT_EQ(header->heightForWidth(150), 30 + 8 + 40);

    QWidget *empty = vHeader({vSpacer(), vSpacer()}, &page);
    EXPECT_EQ(empty->size(), QSize(0, 0));

    auto *a = new QLabel(QStringLiteral("a"));
    a->setFixedSize(50, 20);
    auto *b = new QLabel(QStringLiteral("b"));
    b->setFixedSize(50, 20);
    QWidget *single = vHeader({a, b}, &page);
    single->resize(400, 20);
    single->layout()->activate();
    EXPECT_EQ(b->mapTo(single, QPoint(0, 0)).x(), 50 + 8);
}

TEST(Layout, EmptyStateDropsIconAndActionInLowPlaces)
{
    VEmptyState full(QStringLiteral("No reminders yet."), QStringLiteral("notifications_none_rounded"),
                     QStringLiteral("Add one"), [] {});
    full.resize(300, 160);
    full.show();
    EXPECT_TRUE(full.iconShown());
    EXPECT_TRUE(full.actionShown());
    full.resize(300, 100);
    EXPECT_FALSE(full.iconShown());
    EXPECT_TRUE(full.actionShown());
    full.resize(300, 60);
    EXPECT_FALSE(full.iconShown());
    EXPECT_FALSE(full.actionShown());
}

class MobileFiltersTest : public test::StoreTest {};

TEST_F(MobileFiltersTest, ToggleIsHiddenWithoutFiltersAndRemembersItsState)
{
    VMobileFilters bare(fin::kFiltersOpen, {new QLabel(QStringLiteral("x"))}, nullptr, {});
    EXPECT_EQ(bare.findChild<QToolButton *>(QStringLiteral("filtersToggle")), nullptr);

    {
        VMobileFilters bar(fin::kFiltersOpen, {}, vMiniAdd({}, QStringLiteral("Add entry")),
                           {new QLabel(QStringLiteral("filter"))});
        ASSERT_NE(bar.findChild<QToolButton *>(QStringLiteral("filtersToggle")), nullptr);
        EXPECT_EQ(bar.findChild<QToolButton *>(QStringLiteral("filtersToggle"))->toolTip(), QStringLiteral("Filters"));
        bar.toggle();
        EXPECT_TRUE(bar.isOpen());
        EXPECT_EQ(bar.findChild<QToolButton *>(QStringLiteral("filtersToggle"))->toolTip(),
                  QStringLiteral("Hide filters"));
    }
    EXPECT_EQ(test::storedText(fin::kFiltersOpen), QStringLiteral("1"));

    VMobileFilters again(fin::kFiltersOpen, {}, nullptr, {new QLabel(QStringLiteral("filter"))});
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.isOpen(); }, 3000));
}
