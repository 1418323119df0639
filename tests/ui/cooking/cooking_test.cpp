/*
 * Tests cooking in two layers. The rule tests call plain functions for amounts, categories, kcal
 * texts and number fields on values built in place. The screen tests put recipes or a shopping
 * list into a test store, work the screen, view, editor or dialog much as a person would, and read
 * the store back. Saves reach an open screen by a reload that it does on its own, so such results
 * are awaited, not read at once. The shopping list is one JSON text shared by screen and dialog,
 * and several tests compare it literally, down to fields the app does not know.
 */
#include "core/amount.h"
#include "core/app_db.h"
#include "core/ops/recipe_ops.h"
#include "core/settings/cooking_settings.h"
#include "core/settings/dashboard_settings.h"
#include "ui/cooking/basket_button.h"
#include "ui/cooking/cooking_data.h"
#include "ui/cooking/cooking_screen.h"
#include "ui/cooking/recipe_editor.h"
#include "ui/cooking/recipe_grid.h"
#include "ui/cooking/recipe_view.h"
#include "ui/cooking/shopping_dialog.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/filter_chip.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vexo;
using test::snackText;
using test::waitFor;

namespace {
// Carbohydrates and fat keep their defaults. A kc of 0 counts as "kcal not given", which is what
// makes later totals estimates.
Ingredient ing(double q, const char *u, const char *n, double kc = 0, double p = 0)
{
    Ingredient i;
    i.q = q;
    i.u = QString::fromLatin1(u);
    i.n = QString::fromLatin1(n);
    i.kc = kc;
    i.p = p;
    return i;
}

// Two servings unless told otherwise, so the per-serving values expected in these tests are half
// of the ingredient sums.
Recipe recipe(const char *title, QList<Ingredient> ings = {}, const char *category = "", int servings = 2)
{
    Recipe r;
    r.title = QString::fromUtf8(title);
    r.category = QString::fromUtf8(category);
    r.ingredients = std::move(ings);
    r.servings = servings;
    return r;
}

} // namespace

// ---- rules ----

TEST(CookingRules, QuantitiesScaleConvertAndRound)
{
    // One decimal at most, rounded, and none for a whole number: 7.9365 gives 7.9, 0.26 gives 0.3
    // and 300.0 gives 300.
    const std::pair<double, const char *> qty[] = {{2, "2"},         {300.0, "300"}, {7.9365, "7.9"},
                                                   {118.3, "118.3"}, {0.26, "0.3"},  {0, "0"}};
    for (const auto &[v, want] : qty)
        EXPECT_EQ(fmtQty(v), QString::fromLatin1(want)) << v;
    // Going from 2 to 3 servings scales by 1.5. The flour becomes 225 g, or 225 / 28.35 = 7.94 oz,
    // shown as 7.9; the spoons of oil scale to 3 but have no other unit to go to.
    const Recipe r = recipe("Bread", {ing(150, "g", "flour"), ing(2, "tbsp", "oil")});
    EXPECT_EQ(ingredientLine(r.ingredients[0], servingsScale(r, 3), QStringLiteral("metric")),
              QStringLiteral("225 g flour"));
    EXPECT_EQ(ingredientLine(r.ingredients[0], servingsScale(r, 3), QStringLiteral("us")),
              QStringLiteral("7.9 oz flour"));
    EXPECT_EQ(ingredientLine(r.ingredients[1], servingsScale(r, 3), QStringLiteral("us")),
              QStringLiteral("3 tbsp oil"));
    Recipe none = r;
    // A recipe that says 0 servings is scaled as if it served one, so there is no division by
    // zero: 0 / 1 = 0 and 1 / 1 = 1.
    none.servings = 0;
    EXPECT_EQ(servingsScale(none, 0), 0);
    EXPECT_EQ(servingsScale(none, 1), 1);
}

TEST(CookingRules, CategoriesFiltersAndTheCardKcal)
{
    // Four recipes give two categories: " Dinner " is trimmed and joins "Dinner", "dinner" stays
    // apart because case counts, and the empty one is left out.
    const QList<Recipe> list = {recipe("Soup", {}, "dinner"), recipe("pie", {}, " Dinner "), recipe("Stew", {}, ""),
                                recipe("Tart", {}, "Dinner")};
    EXPECT_EQ(recipeCategories(list), QStringList({QStringLiteral("Dinner"), QStringLiteral("dinner")}));
    // The search ignores case, so PIE finds "pie".
    EXPECT_EQ(filterRecipes(list, {std::nullopt, QStringLiteral("PIE")}).size(), 1);
    EXPECT_EQ(filterRecipes(list, {QStringLiteral("Dinner"), QString()}).size(), 1); // exact, untrimmed
    // The search does not look at categories: three recipes have this word as theirs and none is
    // found.
    EXPECT_TRUE(filterRecipes(list, {std::nullopt, QStringLiteral("dinner")}).isEmpty());

    // "≈" while a named ingredient lacks kcal; none when every named one has it.
    EXPECT_EQ(cardKcalText(recipe("a", {ing(1, "g", "x", 400), ing(1, "g", "y", 0, 5)})),
              QStringLiteral("\u2248200 kcal"));
    // 400 kcal over 2 servings is 200. The second ingredient has a blank name, so its missing kcal
    // does not make the value an estimate.
    EXPECT_EQ(cardKcalText(recipe("a", {ing(1, "g", "x", 400), ing(1, "g", " ", 0, 0)})), QStringLiteral("200 kcal"));
    // With no kcal anywhere the card shows no text at all, not a zero.
    EXPECT_EQ(cardKcalText(recipe("a", {ing(1, "g", "x")})), QString());
}

TEST(CookingRules, ShoppingItemTextInTheUnitSystem)
{
    // The second item has no "c" field, and the list is still read.
    const auto items = shopping::parse(
        QStringLiteral("[{\"n\":\"flour\",\"u\":\"g\",\"q\":450.0,\"c\":0},{\"n\":\"olive oil\",\"u\":\"\",\"q\":0}]"));
    EXPECT_EQ(shoppingItemText(items[0], QStringLiteral("metric")), QStringLiteral("450 g flour"));
    // 450 / 28.35 = 15.87, shown as 15.9.
    EXPECT_EQ(shoppingItemText(items[0], QStringLiteral("us")), QStringLiteral("15.9 oz flour"));
    // An amount of 0 means none was given, so only the name is shown, in either system.
    EXPECT_EQ(shoppingItemText(items[1], QStringLiteral("us")), QStringLiteral("olive oil"));
}

TEST(CookingRules, EditorNumbersAndPreview)
{
    // A comma is read as the decimal sign.
    EXPECT_EQ(readQuantity(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(readQuantity(QStringLiteral("1.125")), 1.125); // a quantity is never grouped
    // An empty field is a valid 0, while text that is no number gives no value, so the editor can
    // tell the two apart.
    EXPECT_EQ(readQuantity(QStringLiteral("")), 0.0);
    EXPECT_FALSE(readQuantity(QStringLiteral("abc")));
    // Blank minutes fall back to 30, unlike a blank quantity, which is 0.
    EXPECT_EQ(readMinutes(QStringLiteral(" ")), 30);
    EXPECT_FALSE(readMinutes(QStringLiteral("half an hour")));
    // For 2 servings: 824 / 2 = 412 kcal and 36 / 2 = 18 g of protein.
    EXPECT_EQ(nutritionPreview({ing(1, "g", "x", 824, 36)}, 2),
              QStringLiteral("Per serving: 412 kcal \u00B7 18 P \u00B7 0 C \u00B7 0 F"));
    // The second ingredient has protein but no kcal, so the sum is marked as an estimate. The
    // first 15 characters end just after the sign and its space.
    EXPECT_EQ(nutritionPreview({ing(1, "g", "x", 824), ing(1, "g", "y", 0, 3)}, 2).left(15),
              QStringLiteral("Per serving: \u2248 "));
    EXPECT_TRUE(nutritionPreview({ing(1, "g", "x")}, 2).startsWith(QStringLiteral("Add kcal")));
}

// ---- the screen and its dialogs ----

class CookingTest : public test::ScreenTest {
protected:
    void TearDown() override
    {
        // The screen goes first, while the store it reads from still exists.
        m_screen.reset();
        // The picker is shared by the whole process, and a test may have set one that refers to
        // its own local variables, so it is replaced before the next test runs.
        RecipeEditor::photoPicker() = [](QWidget *) { return QString(); };
        ScreenTest::TearDown();
    }
    // Returns the recipe with the id the store gave it. Saving that copy again changes the same
    // recipe; saving one without an id adds another.
    Recipe save(Recipe r)
    {
        r.id = blockOn(ops::saveRecipe(store(), r));
        return r;
    }
    // The fixture owns the screen and the pointer is only lent: it is good until the next open()
    // or TearDown().
    CookingScreen *open(int width = 1200, int height = 800)
    {
        m_screen = showScreen<CookingScreen>(QSize(width, height), [](CookingScreen &s) { return s.loaded(); });
        return m_screen.get();
    }
    // A setting that was never written reads as an empty text.
    QString shopSetting() { return test::storedText(dash_settings::kShoppingList).value_or(QString()); }
    std::unique_ptr<CookingScreen> m_screen;
};

TEST_F(CookingTest, CountsChipsUnitsAndTheEmptyText)
{
    CookingScreen *s = open();
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("cookEmpty"))->text(),
              QStringLiteral("No recipes yet \u2014 add your first one!"));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("cookEmpty"))->isVisible());
    // Saved behind the open screen's back, so the wait below also proves that the screen notices
    // the change and reloads.
    save(recipe("Bread", {ing(150, "g", "flour")}, "Baking"));
    ASSERT_TRUE(waitFor([&] { return s->snapshot().recipes.size() == 1; }));
    EXPECT_EQ(s->countLabel()->text(), QStringLiteral("1 recipe"));
    // The chip for all recipes comes first, then one for each category, so index 1 is Baking.
    ASSERT_EQ(s->chips().size(), 2);
    s->chips()[1]->click();
    EXPECT_EQ(s->filter().category, QStringLiteral("Baking"));
    s->chips()[1]->click(); // again: all
    EXPECT_FALSE(s->filter().category);
    QTest::keyClicks(s->findChild<QLineEdit *>(QStringLiteral("recipeSearch")), QStringLiteral("CAKE"));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("cookEmpty"))->isVisible()); // recipes exist, none passes
    s->findChild<QLineEdit *>(QStringLiteral("recipeSearch"))->clear();
    EXPECT_EQ(s->grid()->gridModel()->rowCount(), 1);

    // Segment 0 is metric and 1 is US. The screen changes at once, the setting is written later,
    // hence the wait.
    s->unitSwitch()->segment(1)->click();
    EXPECT_EQ(s->units(), QStringLiteral("us"));
    ASSERT_TRUE(
        waitFor([&] { return test::storedText(cooking_settings::kUnits) == std::optional(QStringLiteral("us")); }));
    EXPECT_EQ(blockOn(ops::recipes(store()))[0].ingredients[0].q, 150); // nothing converted
}

TEST_F(CookingTest, AReloadWithAsManyRecipesRepaintsTheCardsInPlace)
{
    // Keeps the id, so the second save below changes this recipe and the number of recipes stays
    // at two.
    Recipe bread = save(recipe("Bread", {}, "Baking"));
    save(recipe("Soup", {}, "Dinner"));
    CookingScreen *s = open();
    RecipeGridModel *m = s->grid()->gridModel();
    // A reset would make the view lay out everything again, so counting resets tells a repaint in
    // place from a new layout.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    bread.minutes = 95;
    save(bread);
    // The row may be absent while the screen reloads, so the pointer is tested before it is used.
    ASSERT_TRUE(waitFor([&] { return m->recipeAt(0) && m->recipeAt(0)->minutes == 95; }));
    EXPECT_EQ(resets.count(), 0); // the grid keeps its layout
    // The chip for all, plus Baking and Dinner.
    EXPECT_EQ(s->chips().size(), 3);
    save(recipe("Cake", {}, "Sweets")); // one more: laid out anew, with its category's chip
    ASSERT_TRUE(waitFor([&] { return m->rowCount() == 3; }));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(s->chips().size(), 4);
}

TEST_F(CookingTest, CartMergesIntoTheSharedListAndTheBadgeCountsOpenItems)
{
    // A ticked item with a field "x" that the app does not know, which has to survive the merge.
    test::storeText(dash_settings::kShoppingList,
                    QStringLiteral("[{\"n\":\"flour\",\"u\":\"g\",\"q\":100.0,\"c\":1,\"x\":7}]"));
    // Names match whatever their case, but units have to be equal. The 200 g join the 100 g
    // already listed, making 300 and taking the tick off, while the kilogram gets a line of its
    // own.
    const Recipe r = save(recipe("Bread", {ing(200, "g", "Flour"), ing(1, "kg", "flour")}));
    CookingScreen *s = open();
    EXPECT_TRUE(s->basket()->badge()->isHidden()); // all ticked
    blockOn(s->addRecipeToShop(s->snapshot().recipes[0]));
    EXPECT_EQ(snackText(s), QStringLiteral("\"Bread\" added to the shopping list."));
    EXPECT_EQ(shopSetting(), QStringLiteral("[{\"n\":\"flour\",\"u\":\"g\",\"q\":300.0,\"c\":0,\"x\":7},"
                                            "{\"n\":\"flour\",\"u\":\"kg\",\"q\":1.0,\"c\":0}]"));
    ASSERT_TRUE(waitFor([&] { return s->basket()->badge()->isVisible(); }));
    EXPECT_EQ(s->basket()->badge()->text(), QStringLiteral("2"));
    // Adding the same recipe again raises the kilogram line from 1 to 2 instead of adding a third
    // line.
    blockOn(s->addRecipeToShop(r));
    EXPECT_EQ(shopping::quantity(shopping::parse(shopSetting())[1]), 2);
}

TEST_F(CookingTest, HeartFlipsTheFavourite)
{
    save(recipe("Bread"));
    CookingScreen *s = open();
    // The store is read back, not the screen, so this proves that the mark was saved.
    blockOn(s->toggleFavorite(s->snapshot().recipes[0]));
    EXPECT_TRUE(blockOn(ops::recipes(store()))[0].favorite);
}

TEST_F(CookingTest, RecipeViewScalesStopsAtOneAndMarksEstimates)
{
    QWidget host;
    host.resize(900, 800);
    // Serves 2 and one ingredient has no kcal, so the texts of the strip carry the estimate sign.
    Recipe r = recipe("Bread", {ing(150, "g", "flour", 540, 15), ing(1, "piece", "egg")});
    RecipeView view(r, QStringLiteral("metric"), &host);
    EXPECT_EQ(view.lineTexts()[0], QStringLiteral("150 g flour"));
    view.findChild<QPushButton *>(QStringLiteral("servingsPlus"))->click();
    EXPECT_EQ(view.lineTexts()[0], QStringLiteral("225 g flour"));
    ASSERT_NE(view.findChild<QWidget *>(QStringLiteral("macroStrip")), nullptr);
    // The first text is for one serving, 540 / 2 = 270, and stays the same at any number of
    // servings. The last is for the 3 servings now set, 3 x 270 = 810.
    EXPECT_EQ(view.stripTexts().first(), QStringLiteral("\u2248270 kcal"));
    EXPECT_EQ(view.stripTexts().last(), QStringLiteral("\u2248810 kcal"));
    view.setServings(1);
    EXPECT_FALSE(view.findChild<QPushButton *>(QStringLiteral("servingsMinus"))->isEnabled());
    // A disabled button ignores click(), so the servings cannot fall below 1.
    view.findChild<QPushButton *>(QStringLiteral("servingsMinus"))->click();
    EXPECT_EQ(view.servings(), 1);
    view.toggleLine(1);
    EXPECT_TRUE(view.isTicked(1));

    RecipeView us(r, QStringLiteral("us"), &host);
    us.findChild<QPushButton *>(QStringLiteral("servingsPlus"))->click();
    EXPECT_EQ(us.lineTexts()[0], QStringLiteral("7.9 oz flour"));
    RecipeView plain(recipe("Toast", {ing(1, "piece", "bread")}), QStringLiteral("metric"), &host);
    // Without any nutrition the strip is not built at all, so there is no child to find.
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("macroStrip")), nullptr);
}

TEST_F(CookingTest, NewRecipeWithOnlyATitleHasTheDefaults)
{
    // Parent for the editor, so it can be tested without a cooking screen.
    QWidget host;
    host.resize(900, 800);
    RecipeEditor ed(std::nullopt, &host);
    EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("minutesField"))->text(), QStringLiteral("30"));
    ed.addRow(); // a blank row is dropped
    // The spaces around the title are trimmed when it is saved.
    ed.titleField()->setText(QStringLiteral("  Toast "));
    blockOn(ed.save());
    const auto all = blockOn(ops::recipes(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].title, QStringLiteral("Toast"));
    EXPECT_EQ(all[0].servings, 2);
    EXPECT_EQ(all[0].minutes, 30);
    EXPECT_TRUE(all[0].ingredients.isEmpty());
    EXPECT_FALSE(all[0].favorite);
    EXPECT_EQ(all[0].imagePath, QString());
}

TEST_F(CookingTest, UntouchedFieldsKeepTheirValuesAndBadNumbersSaveNothing)
{
    // These values do not survive being shown: 0.26 appears as 0.3, and the name has spaces at
    // both ends. If the editor saved what its fields show, an untouched recipe would change.
    Recipe r = recipe("Tea", {ing(0.26, "l", " water ", 0, 0), ing(2, "tsp", "sugar", 32)});
    r.ingredients[0].f = 0.04;
    r = save(r);
    QWidget host;
    host.resize(900, 800);
    {
        RecipeEditor ed(r, &host);
        EXPECT_EQ(ed.rows()[0].qty->text(), QStringLiteral("0.3"));
        EXPECT_EQ(ed.rows()[1].nut[0]->text(), QStringLiteral("32"));
        ed.setServings(1);
        EXPECT_FALSE(ed.findChild<QPushButton *>(QStringLiteral("servesMinus"))->isEnabled());
        // Anything below 1 is raised to 1. The servings then go back to 2, so the save below has
        // nothing changed to write.
        ed.setServings(0);
        EXPECT_EQ(ed.servings(), 1);
        ed.setServings(2);
        blockOn(ed.save());
    }
    Recipe back = blockOn(ops::recipes(store()))[0];
    EXPECT_EQ(back.ingredients, r.ingredients); // 0.26, " water " and 0.04 kept
    {
        RecipeEditor ed(back, &host);
        ed.rows()[1].qty->clear();
        // Typed key by key, as a person's edit, since only fields that were touched are read again
        // on saving.
        QTest::keyClicks(ed.rows()[1].qty, QStringLiteral("lots"));
        blockOn(ed.save());
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("editorError"))->text(), notANumber(QStringLiteral("lots")));
        // The refused save left the store as it was, with the amount still 2.
        EXPECT_EQ(blockOn(ops::recipes(store()))[0].ingredients[1].q, 2);
        ed.rows()[1].qty->clear();
        QTest::keyClicks(ed.rows()[1].qty, QStringLiteral("1,5"));
        // The quantity is valid now, but one unreadable field is enough to refuse the whole save.
        // The same editor can be corrected and saved again.
        ed.findChild<QLineEdit *>(QStringLiteral("minutesField"))->setText(QStringLiteral("soon"));
        blockOn(ed.save());
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("editorError"))->text(), notANumber(QStringLiteral("soon")));
        ed.findChild<QLineEdit *>(QStringLiteral("minutesField"))->setText(QStringLiteral("5"));
        blockOn(ed.save());
    }
    back = blockOn(ops::recipes(store()))[0];
    EXPECT_EQ(back.ingredients[1].q, 1.5);
    EXPECT_EQ(back.minutes, 5);
}

// A list with one line the reader cannot take (written by another program) shows every line,
// that one as its text, and the editor's save keeps them all.
TEST_F(CookingTest, AnUnreadableIngredientLineShowsAsTextAndTheOthersStay)
{
    // Saved the normal way first to get an id. The list is then overwritten with raw SQL, because
    // an ordinary save would not produce a bare text among the ingredients.
    const Recipe r = save(recipe("Pancakes"));
    store().runBlocking([&](Sql &sql) {
        sql.exec(QStringLiteral("UPDATE recipes SET ingredients = ? WHERE id = ?"),
                 {QStringLiteral(R"([{"q":200,"u":"g","n":"flour"},"2 eggs",{"q":300,"u":"ml","n":"milk"}])"), *r.id});
    });
    const Recipe stored = blockOn(ops::recipes(store()))[0];
    QWidget host;
    host.resize(900, 800);
    RecipeView view(stored, QStringLiteral("metric"), &host);
    EXPECT_EQ(view.lineTexts(),
              (QStringList{QStringLiteral("200 g flour"), QStringLiteral("2 eggs"), QStringLiteral("300 ml milk")}));
    {
        RecipeEditor ed(stored, &host);
        // Three rows: the unreadable line has a row too, with its text as the name.
        ASSERT_EQ(ed.rows().size(), 3);
        EXPECT_EQ(ed.rows()[1].name->text(), QStringLiteral("2 eggs"));
        ed.titleField()->setText(QStringLiteral("Crepes"));
        blockOn(ed.save());
    }
    const Recipe back = blockOn(ops::recipes(store()))[0];
    EXPECT_EQ(back.title, QStringLiteral("Crepes"));
    // Only the title was edited, so the whole list, the unreadable line included, has to come back
    // equal.
    EXPECT_EQ(back.ingredients, stored.ingredients);
}

TEST_F(CookingTest, PhotoCopyAndDeleteUndoKeepFavouriteAndPhotoUnderANewId)
{
    // A space and capitals in the file name, to check that the copy keeps the extension just as it
    // is written.
    const QString src = QDir(m_tmp->path()).filePath(QStringLiteral("my dish.JPG"));
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(Qt::green);
    // The format is given because the name alone would choose JPEG.
    ASSERT_TRUE(img.save(src, "PNG"));
    Recipe r = recipe("Stew", {ing(1, "kg", "beef")});
    r.favorite = true;
    r = save(r);
    CookingScreen *s = open();
    // Takes the place of the file dialog, which would wait for a person.
    RecipeEditor::photoPicker() = [&](QWidget *) { return src; };
    // The call is still unfinished while its editor is open, so it is kept here, the editor is
    // worked on, and it is waited for only after the save has closed it.
    auto editing = s->editRecipe(s->snapshot().recipes[0]);
    auto *ed = s->findChild<RecipeEditor *>();
    ASSERT_NE(ed, nullptr);
    ed->choosePhoto();
    const QString copy = ed->imagePath();
    // The recipe refers to a copy in the app's own folder, so it does not depend on the picked
    // file.
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(AppDb::subDir(QStringLiteral("recipes"))).absoluteFilePath());
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".JPG")));
    EXPECT_EQ(ed->findChild<QPushButton *>(QStringLiteral("photoButton"))->text(), QStringLiteral("Photo \u2713"));
    ed->choosePhoto(); // a second copy never replaces the first
    EXPECT_NE(ed->imagePath(), copy);
    EXPECT_TRUE(QFileInfo(copy).isFile());
    blockOn(ed->save());
    blockOn(std::move(editing));
    const Recipe saved = blockOn(ops::recipes(store()))[0];

    auto again = s->editRecipe(saved);
    ed = nullptr;
    // Two editors can be children of the screen at this point, and only the one on view is wanted.
    for (RecipeEditor *open : s->findChildren<RecipeEditor *>())
        if (open->isVisible()) // the first editor may still wait for its deletion
            ed = open;
    ASSERT_NE(ed, nullptr);
    ed->findChild<QPushButton *>(QStringLiteral("delete"))->click();
    blockOn(std::move(again));
    EXPECT_TRUE(blockOn(ops::recipes(store())).isEmpty());
    auto *snack = s->window()->findChild<ActionSnack *>();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->label()->text(), QStringLiteral("Deleted \"Stew\""));
    // Undo saves the recipe anew, so it returns with another id but the same favourite mark, photo
    // path and ingredients.
    snack->findChild<QPushButton *>(QStringLiteral("snackAction"))->click();
    ASSERT_TRUE(waitFor([&] { return blockOn(ops::recipes(store())).size() == 1; }));
    const Recipe back = blockOn(ops::recipes(store()))[0];
    EXPECT_NE(back.id, saved.id);
    EXPECT_TRUE(back.favorite);
    EXPECT_EQ(back.imagePath, saved.imagePath);
    EXPECT_EQ(back.ingredients, saved.ingredients);
}

TEST_F(CookingTest, ShoppingDialogAddsTicksAndClears)
{
    // The tick is written as true and not 1, and "shop" is a field the app does not know. Both are
    // here to show that untouched lines keep their own form.
    test::storeText(dash_settings::kShoppingList,
                    QStringLiteral("[{\"n\":\"flour\",\"u\":\"g\",\"q\":450.0,\"c\":true,\"shop\":\"A\"},"
                                   "{\"n\":\"milk\",\"u\":\"\",\"q\":0,\"c\":0}]"));
    CookingScreen *s = open();
    s->setUnits(QStringLiteral("us"));
    ShoppingListDialog dlg(s);
    EXPECT_EQ(dlg.heading()->text(), QStringLiteral("Shopping list \u00B7 1 to get"));
    EXPECT_EQ(dlg.rowTexts(), QStringList({QStringLiteral("15.9 oz flour"), QStringLiteral("milk")}));
    EXPECT_TRUE(dlg.findChild<QPushButton *>(QStringLiteral("clearDoneButton"))->isEnabled());
    // Only spaces: nothing is added and the list stays at two.
    dlg.input()->setText(QStringLiteral("   "));
    dlg.submit();
    EXPECT_EQ(s->shoppingItems().size(), 2);
    // Trimmed when added, and the field is emptied for the next item.
    dlg.input()->setText(QStringLiteral(" eggs "));
    dlg.submit();
    EXPECT_TRUE(dlg.input()->text().isEmpty());
    EXPECT_EQ(dlg.rowTexts().last(), QStringLiteral("eggs"));
    dlg.setTicked(1, true);
    ASSERT_TRUE(waitFor([&] { return shopSetting().contains(QStringLiteral("\"milk\",\"u\":\"\",\"q\":0,\"c\":1")); }));
    // Ticking the milk rewrote only that item: the flour still has true and its extra field.
    EXPECT_TRUE(shopSetting().contains(QStringLiteral("\"q\":450.0,\"c\":true,\"shop\":\"A\"")));
    // Removes the two ticked items, flour and milk, and leaves the eggs that were just added.
    dlg.clearDone();
    EXPECT_EQ(dlg.rowTexts(), QStringList{QStringLiteral("eggs")});
    ASSERT_TRUE(
        waitFor([&] { return shopSetting() == QStringLiteral("[{\"n\":\"eggs\",\"u\":\"\",\"q\":0,\"c\":0}]"); }));
    dlg.clearAll();
    // The dialog is never shown here, so isVisible() would be false for every child; isVisibleTo()
    // asks whether the label would be seen if it were.
    EXPECT_TRUE(dlg.findChild<QLabel *>(QStringLiteral("shopEmpty"))->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.findChild<QPushButton *>(QStringLiteral("clearAllButton"))->isEnabled());
    EXPECT_EQ(dlg.heading()->text(), QStringLiteral("Shopping list \u00B7 0 to get"));
}

// A long list is rows of one view: a tap on a row's box ticks that item, on its cross removes it.
TEST_F(CookingTest, ALongShoppingListIsPaintedRowsThatTickAndRemove)
{
    // Enough items that a widget for each row would be noticed in the count below.
    QStringList items;
    for (int i = 0; i < 300; ++i)
        items << QStringLiteral("{\"n\":\"item %1\",\"u\":\"\",\"q\":0,\"c\":0}").arg(i);
    test::storeText(dash_settings::kShoppingList, QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']'));
    CookingScreen *s = open();
    ShoppingListDialog dlg(s);
    dlg.resize(700, 600);
    // Shown at a fixed size so that the list is laid out and the row rectangles can be clicked.
    dlg.show();
    ASSERT_EQ(dlg.rowTexts().size(), 300);
    // Far fewer widgets than the 300 rows, which shows that the rows are painted by one view.
    EXPECT_LE(dlg.findChildren<QWidget *>().size(), 60);

    QListView *list = dlg.list();
    // The rectangle is in the viewport's coordinates, so the row has to be scrolled into sight
    // before the click can hit it.
    list->scrollTo(list->model()->index(250, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, dlg.tickRect(250).center());
    ASSERT_TRUE(
        waitFor([&] { return shopSetting().contains(QStringLiteral("\"item 250\",\"u\":\"\",\"q\":0,\"c\":1")); }));
    EXPECT_EQ(dlg.heading()->text(), QStringLiteral("Shopping list \u00B7 299 to get"));

    // Ticking did not move anything, so row 10 still holds item 10.
    list->scrollTo(list->model()->index(10, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, dlg.removeRect(10).center());
    ASSERT_TRUE(waitFor([&] { return dlg.rowTexts().size() == 299; }));
    EXPECT_FALSE(dlg.rowTexts().contains(QStringLiteral("item 10")));
    // The quotes are part of the searched text; without them, items 100 to 109 would match too.
    EXPECT_FALSE(shopSetting().contains(QStringLiteral("\"item 10\"")));
}
