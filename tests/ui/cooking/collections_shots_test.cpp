// Pictures of the inventory and cooking sections for a person to look at: both palettes, wide
// and narrow, the empty grids and every dialog. Written only when VEXO_SHOTS_DIR names a folder.
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/ops/recipe_ops.h"
#include "core/settings/dashboard_settings.h"
#include "ui/cooking/cooking_screen.h"
#include "ui/cooking/recipe_editor.h"
#include "ui/cooking/recipe_view.h"
#include "ui/cooking/shopping_dialog.h"
#include "ui/inventory/inventory_editor.h"
#include "ui/inventory/inventory_screen.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace vexo;
using test::waitFor;

// Fixture for both sections. Each test stores its own data once, then goes through the two
// palettes with fresh screens, so a filter or search set in one pass is not carried to the next.
class CollectionsShots : public test::ShotsTest {
protected:
    // Writes a 600 by 420 gradient with a translucent circle into the named data folder and
    // returns the full path, ready to be stored as an item's imagePath. The file format follows
    // from the extension in name.
    QString picture(const QString &folder, const QString &name, QColor a, QColor b)
    {
        QImage img(600, 420, QImage::Format_ARGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 600, 420);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.fillRect(img.rect(), g);
        p.setBrush(QColor(255, 255, 255, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(300, 210), 120, 120);
        // Painting has to be finished before the image is saved below.
        p.end();
        const QString path = QDir(AppDb::subDir(folder)).filePath(name);
        img.save(path);
        return path;
    }
    void shoot(QWidget *w, const QString &name) { ShotsTest::shoot(w, name, 40); }
};

// The items are chosen so that the pictures show a gain, a loss, a wish with a price, a missing
// category and a very long name.
TEST_F(CollectionsShots, Inventory)
{
    struct Seed {
        const char *name, *category;
        double price, bought, sold;
        // Three states in one int: -1 leaves ownedFlag without a value, 0 sets it to false and 1
        // to true.
        int flag; // -1 unset
        const char *url;
        bool photo;
    };
    // The watch was bought for 120 and sold for 180, a gain of 60; the camera went from 90 to 60,
    // a loss of 30, and is flagged as owned although it has a selling price. "Vinyl" and "vinyl"
    // differ only in case, to show how the categories treat that.
    const Seed seeds[] = {
        {"Kind of Blue \u2014 first pressing, original sleeve and inner", "Vinyl", 0, 35, 0, -1,
         "https://shop.example/kob", true},
        {"Seiko 5", "Watches", 0, 120, 180, -1, "", false},
        {"Blue Note box", "vinyl", 249.99, 0, 0, 0, "https://shop.example/bn", false},
        {"Film camera", "Cameras", 0, 90, 60, 1, "", true},
        {"Lamp", "", 0, 0, 0, 1, "", false},
        {"Speakers", "Audio", 1299.5, 0, 0, -1, "", false},
    };
    // Counts photos, not items: it grows only where a picture is written, so the files are p0.png
    // and p1.png.
    int n = 0;
    for (const Seed &s : seeds) {
        InventoryItem i;
        i.name = QString::fromUtf8(s.name);
        i.category = QString::fromUtf8(s.category);
        i.price = s.price;
        i.boughtFor = s.bought;
        i.soldFor = s.sold;
        // Only an item with a selling price gets a sale date; the others keep the field unset.
        if (s.sold > 0)
            i.soldAt = QDateTime(QDate(2026, 3, 7), QTime(12, 0));
        if (s.flag >= 0)
            i.ownedFlag = s.flag == 1;
        i.buyUrl = QString::fromLatin1(s.url);
        if (s.photo)
            i.imagePath = picture(QStringLiteral("inventory"), QStringLiteral("p%1.png").arg(n++), QColor(0xFF2D9CDB),
                                  QColor(0xFF9D4EDD));
        blockOn(ops::saveInventoryItem(store(), i));
    }
    for (bool light : {false, true}) {
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        // Built after the palette switch and destroyed at the end of the pass, so each palette
        // gets a new screen that loads from the store again.
        InventoryScreen screen;
        screen.resize(1280, 820);
        screen.show();
        ASSERT_TRUE(waitFor([&] { return screen.loaded(); }));
        shoot(&screen, QStringLiteral("inventory_%1").arg(pal));
        screen.setStateFilter(InvState::sold);
        shoot(&screen, QStringLiteral("inventory_sold_%1").arg(pal));
        // Searched on top of the sold filter, with words that no item holds, to get the empty
        // grid.
        screen.setSearch(QStringLiteral("nothing like this"));
        shoot(&screen, QStringLiteral("inventory_empty_%1").arg(pal));
        // The search and the filters are both reset, so the dialogs open over the full grid.
        screen.setSearch(QString());
        screen.clearFilters();

        const auto items = blockOn(ops::inventory(store()));
        for (const InventoryItem &i : items)
            if (i.soldFor > 0 && i.imagePath.isEmpty()) {
                auto *ed = new InventoryEditor(i, &screen);
                ed->open();
                shoot(ed, QStringLiteral("inventory_editor_%1").arg(pal));
                ed->reject();
                // The screen is the parent and would keep the closed editor until the pass ends,
                // so it is deleted by hand.
                delete ed;
            }
        // No item given means the editor for a new one.
        auto *add = new InventoryEditor(std::nullopt, &screen);
        add->open();
        shoot(add, QStringLiteral("inventory_add_%1").arg(pal));
        add->reject();
        delete add;

        // A second screen rather than a resized first one, so the narrow layout is pictured as it
        // comes up at that width.
        InventoryScreen narrow;
        narrow.resize(420, 760);
        narrow.show();
        ASSERT_TRUE(waitFor([&] { return narrow.loaded(); }));
        shoot(&narrow, QStringLiteral("inventory_narrow_%1").arg(pal));
    }
}

// Three recipes from full to bare: one with picture, steps and favourite mark, one with nutrition
// only, one with a single ingredient and no nutrition.
TEST_F(CollectionsShots, Cooking)
{
    // Shortens the ingredient lists below to amount, unit and name; nutrition that is left out
    // stays 0.
    auto ing = [](double q, const char *u, const char *n, double kc = 0, double p = 0, double c = 0, double f = 0) {
        Ingredient i;
        i.q = q;
        i.u = QString::fromLatin1(u);
        i.n = QString::fromUtf8(n);
        i.kc = kc;
        i.p = p;
        i.c = c;
        i.f = f;
        return i;
    };
    Recipe a;
    a.title = QStringLiteral("Sourdough bread with a very long name that has to be cut");
    a.category = QStringLiteral("Baking");
    a.servings = 4;
    a.minutes = 240;
    // Only the flour has kcal, so 1820 over 4 servings, 455 each, is an estimate and is marked as
    // one.
    a.ingredients = {ing(500, "g", "flour", 1820, 50, 380, 5), ing(350, "ml", "water"), ing(10, "g", "salt", 0)};
    a.steps = QStringLiteral("Mix the flour and water.\nRest for an hour.\n\nAdd salt and knead well, then let it "
                             "rise overnight in a cool place.\nBake at 240 \u00B0C for 45 minutes.");
    // The steps above hold an empty line between two others, to show how the numbering or spacing
    // deals with it.
    a.favorite = true;
    a.imagePath = picture(QStringLiteral("recipes"), QStringLiteral("1.png"), QColor(0xFFE7784E), QColor(0xFFE7C84E));
    Recipe b;
    b.title = QStringLiteral("Tomato soup");
    b.category = QStringLiteral("Dinner");
    b.ingredients = {ing(800, "g", "tomatoes", 144, 7, 31, 2), ing(1, "tbsp", "olive oil", 119, 0, 0, 14)};
    Recipe c;
    c.title = QStringLiteral("Pancakes");
    c.category = QStringLiteral("breakfast");
    c.ingredients = {ing(2, "piece", "eggs")};
    // Goes over pointers so that the new id lands in a, b and c themselves and not in copies.
    for (Recipe *r : {&a, &b, &c})
        r->id = blockOn(ops::saveRecipe(store(), *r));
    // Stored before a screen exists, so the first load finds it. It holds two open items and a
    // ticked one without unit or amount, which gives the dialog both kinds of row.
    test::storeText(dash_settings::kShoppingList,
                    QStringLiteral("[{\"n\":\"flour\",\"u\":\"g\",\"q\":450.0,\"c\":0},"
                                   "{\"n\":\"olive oil\",\"u\":\"\",\"q\":0,\"c\":1},"
                                   "{\"n\":\"tomatoes\",\"u\":\"kg\",\"q\":1.5,\"c\":0}]"));
    for (bool light : {false, true}) {
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        CookingScreen screen;
        screen.resize(1280, 820);
        screen.show();
        ASSERT_TRUE(waitFor([&] { return screen.loaded(); }));
        shoot(&screen, QStringLiteral("cooking_%1").arg(pal));
        // Text that occurs in none of the recipes, for the grid with no match.
        screen.setSearch(QStringLiteral("zzz"));
        shoot(&screen, QStringLiteral("cooking_empty_%1").arg(pal));
        screen.setSearch(QString());

        // Copied out of the snapshot, so the dialogs below keep their recipe even if the screen
        // reloads meanwhile.
        const Recipe first = screen.snapshot().recipes[0];
        auto *view = new RecipeView(first, QStringLiteral("metric"), &screen);
        view->open();
        // Lines count from 0, so this ticks the second ingredient and leaves the first open.
        view->toggleLine(1);
        shoot(view, QStringLiteral("cooking_view_%1").arg(pal));
        view->reject();
        delete view;
        auto *ed = new RecipeEditor(first, &screen);
        ed->open();
        shoot(ed, QStringLiteral("cooking_editor_%1").arg(pal));
        ed->reject();
        delete ed;
        // Takes only the screen: the dialog shows the list that the screen loaded from the stored
        // text above.
        auto *shop = new ShoppingListDialog(&screen);
        shop->open();
        shoot(shop, QStringLiteral("cooking_shopping_%1").arg(pal));
        shop->reject();
        delete shop;

        CookingScreen narrow;
        narrow.resize(420, 760);
        narrow.show();
        ASSERT_TRUE(waitFor([&] { return narrow.loaded(); }));
        shoot(&narrow, QStringLiteral("cooking_narrow_%1").arg(pal));
    }
}
