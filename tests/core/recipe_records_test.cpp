/*
 * Checks the path of a recipe's ingredients from stored JSON to Ingredient values and back, along
 * with the unit conversion and nutrition sums built on them. The plain tests call the encoder, the
 * decoder and Recipe directly; the RecipeStore tests send the same data through the database.
 * Damaged lists are written there with raw SQL, since saveRecipe would encode a proper list. A
 * common rule runs through the tests: one bad entry, or a whole bad list, must not stop the other
 * data from loading.
 */
#include "core/ops/recipe_ops.h"
#include "core/records/recipes.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;

struct UnitCase {
    const char *name;
    const char *system;
    double q;
    const char *unit;
    // The expected amounts follow rounded factors: 2 lb has to give 907.2 g, and the exact 907.185
    // would miss the 0.01 tolerance used below.
    double wantQ;
    const char *wantUnit;
};
class InSystem : public ::testing::TestWithParam<UnitCase> {};
// The target unit depends on the source unit, not on the amount alone: 500 g becomes ounces, but 2
// kg becomes pounds. Spoons, units already in the wanted system and unknown units come back
// unchanged. Matching is by exact case, so "G" counts as unknown.
TEST_P(InSystem, Converts)
{
    const UnitCase c = GetParam();
    Ingredient i;
    i.q = c.q;
    i.u = QString::fromLatin1(c.unit);
    const auto [q, u] = i.inSystem(QString::fromLatin1(c.system));
    EXPECT_NEAR(q, c.wantQ, 0.01);
    EXPECT_EQ(u, QString::fromLatin1(c.wantUnit));
}
INSTANTIATE_TEST_SUITE_P(Cases, InSystem,
                         ::testing::Values(UnitCase{"grams_to_ounces", "us", 500, "g", 17.64, "oz"},
                                           UnitCase{"pounds_to_grams", "metric", 2, "lb", 907.2, "g"},
                                           UnitCase{"litres_to_cups", "us", 1, "l", 4.227, "cup"},
                                           UnitCase{"kilos_to_pounds", "us", 2, "kg", 4.41, "lb"},
                                           UnitCase{"cups_to_millilitres", "metric", 1, "cup", 236.6, "ml"},
                                           UnitCase{"spoons_stay", "us", 2, "tbsp", 2, "tbsp"},
                                           UnitCase{"unknown_unit_stays", "us", 2, "G", 2, "G"},
                                           UnitCase{"already_metric", "metric", 100, "g", 100, "g"}),
                         vexo::test::caseName);

TEST(RecipeRecords, IngredientJsonKeepsOrderAndFloatForm)
{
    // The sixth value is 0 and so gets no key in the JSON, while the quantity, unit and name are
    // written even when 0 or empty, as the default Ingredient shows. Whole numbers keep a ".0".
    Ingredient flour{200, QStringLiteral("g"), QStringLiteral("Flour \"00\""), 728, 20, 0, 2.5};
    EXPECT_EQ(encodeIngredients({flour, Ingredient{}}),
              QStringLiteral(
                  R"([{"q":200.0,"u":"g","n":"Flour \"00\"","kc":728.0,"p":20.0,"f":2.5},{"q":0.0,"u":"g","n":""}])"));
    // A value left out because it was 0 must come back as 0, or this comparison would fail.
    const QList<Ingredient> back = decodeIngredients(encodeIngredients({flour}));
    EXPECT_EQ(back, QList<Ingredient>({flour}));
    EXPECT_EQ(decodeIngredients(QStringLiteral(R"([{"n":"salt"}])")).value(0).u, QStringLiteral("g"));
    // Empty text, JSON that is not an array and JSON cut short give an empty list instead of an
    // error.
    for (const char *bad : {"", "{}", "[oops"})
        EXPECT_TRUE(decodeIngredients(QString::fromLatin1(bad)).isEmpty()) << bad;
}

// One line the reader cannot take (another program's text, a quantity written as text) keeps
// every other line and shows itself as text; nothing of it is lost on the next save.
TEST(RecipeRecords, AnUnreadableLineStaysAsTextBesideTheOthers)
{
    // Six entries go in and five come out: the null is dropped, while the bare string, the bare
    // number and the object with a quantity in quotes become text lines.
    const QString stored = QStringLiteral(
        R"([{"q":200,"u":"g","n":"flour"},"2 eggs",{"q":"1/2","u":"cup","n":"milk"},7,null,{"q":1,"u":"tsp","n":"salt"}])");
    const QList<Ingredient> list = decodeIngredients(stored);
    QStringList names;
    // An empty unit is the mark of a text line; an ordinary ingredient with no unit given gets "g"
    // instead.
    for (const Ingredient &i : list)
        names << (i.u.isEmpty() ? QStringLiteral("text: ") : QString()) + i.n;
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("flour"), QStringLiteral("text: 2 eggs"),
                           QStringLiteral("text: 1/2 cup milk"), QStringLiteral("text: 7"), QStringLiteral("salt")}));
    EXPECT_EQ(list[0].q, 200);
    // The bare 7 is kept as a name, not taken as a quantity, so its q is 0.
    EXPECT_EQ(list[3].q, 0);
    EXPECT_FALSE(ingredientsWellFormed(stored));
    // Saved again, the text lines read back as they are.
    EXPECT_EQ(decodeIngredients(encodeIngredients(list)), list);
    // Saving turns the text lines into proper objects, so the list that was not well formed before
    // is now.
    EXPECT_TRUE(ingredientsWellFormed(encodeIngredients(list)));
    // A broken ingredient list and null servings do not fail the row: the list is empty and the
    // servings fall back to 2.
    const Recipe r =
        Recipe::fromRow(Row::fromMap({{"title", "Soup"}, {"ingredients", "[oops"}, {"servings", QVariant()}}));
    EXPECT_TRUE(r.ingredients.isEmpty());
    EXPECT_EQ(r.servings, 2);
}

TEST(RecipeRecords, NutritionSumsLabelsAndCompleteness)
{
    // Figures are rounded to the nearest whole number, halves upwards: 20.5 shows as 21 and 60.49
    // as 60.
    EXPECT_EQ((Nutrition{512.4, 20.5, 60.49, 0}).label(),
              QStringLiteral("512 kcal \u00B7 21 P \u00B7 60 C \u00B7 0 F"));
    Recipe r;
    r.title = QStringLiteral("Pasta");
    // With 0 servings, perServing returns the whole total rather than dividing by zero.
    r.servings = 0;
    r.ingredients = {Ingredient{100, "g", "Pasta", 350, 12, 70, 1.5}, Ingredient{1, "piece", "  ", 0, 0, 0, 0}};
    EXPECT_EQ(r.perServing(), r.nutrition());
    EXPECT_TRUE(r.nutritionComplete()); // the unnamed row does not count
    r.servings = 2;
    // The total of 350 kcal is shared between 2 servings.
    EXPECT_EQ(r.perServing().kcal, 175);
    // Salt has a name but no figures, so it makes the recipe incomplete, unlike the unnamed row.
    r.ingredients.append(Ingredient{1, "tsp", "Salt"});
    EXPECT_FALSE(r.nutritionComplete());
    Recipe proteinOnly;
    proteinOnly.ingredients = {Ingredient{30, "g", "Whey", 0, 24, 0, 0}};
    // Protein alone is enough for a recipe to have nutrition, but not for it to be complete.
    EXPECT_TRUE(proteinOnly.hasNutrition());
    EXPECT_FALSE(proteinOnly.nutritionComplete());
}

class RecipeStore : public vexo::test::StoreTest {};

TEST_F(RecipeStore, FavouritesFirstAndADamagedListStillLoads)
{
    Recipe a, b;
    a.title = QStringLiteral("Apple pie");
    b.title = QStringLiteral("Borscht");
    b.favorite = true;
    b.ingredients = {Ingredient{2, "l", "Stock", 40}};
    a.id = blockOn(ops::saveRecipe(store(), a));
    b.id = blockOn(ops::saveRecipe(store(), b));
    // Raw SQL puts in a list that breaks off in the middle, next to two recipes saved the usual
    // way.
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO recipes (title, ingredients) VALUES ('Chili', '[{\"q\":')"));
    });
    const QList<Recipe> all = blockOn(ops::recipes(store()));
    ASSERT_EQ(all.size(), 3);
    // Borscht was saved after Apple pie and sorts after it by title, so only its favourite flag
    // can put it first.
    EXPECT_EQ(all[0].title, QStringLiteral("Borscht"));
    EXPECT_EQ(all[0].ingredients, b.ingredients);
    EXPECT_EQ(all[2].title, QStringLiteral("Chili"));
    EXPECT_TRUE(all[2].ingredients.isEmpty());
}

TEST_F(RecipeStore, ANullIngredientIsSkippedAndTheOthersSurviveASave)
{
    sql([](Sql &s) {
        s.exec(QStringLiteral(
            "INSERT INTO recipes (title, ingredients) VALUES ('Stew', '[{\"n\":\"Beef\"},null,{\"n\":\"Salt\"}]')"));
    });
    Recipe stew = blockOn(ops::recipes(store())).value(0);
    ASSERT_EQ(stew.ingredients.size(), 2);
    // The recipe carries the id it was read with, so this save rewrites the row without the null
    // entry.
    blockOn(ops::saveRecipe(store(), stew));
    const Recipe back = blockOn(ops::recipes(store())).value(0);
    ASSERT_EQ(back.ingredients.size(), 2);
    EXPECT_EQ(back.ingredients[0].n, QStringLiteral("Beef"));
    EXPECT_EQ(back.ingredients[1].n, QStringLiteral("Salt"));
}

// A read that reuses the last read's lists sees every change a plain read sees: saves, a list
// changed behind the app's back (as a merge writes it), a damaged list, a deleted recipe.
TEST_F(RecipeStore, AMemoReadSeesEveryChangeAPlainReadSees)
{
    // Compares a plain read with one through the memo. An ASSERT in a lambda leaves only the
    // lambda, but it still keeps the loop from indexing lists of different lengths.
    auto same = [this](const std::shared_ptr<IngredientMemo> &memo) {
        const QList<Recipe> plain = blockOn(ops::recipes(store()));
        const QList<Recipe> memoed = blockOn(ops::recipes(store(), memo));
        ASSERT_EQ(plain.size(), memoed.size());
        for (qsizetype i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(plain[i].title, memoed[i].title);
            EXPECT_EQ(plain[i].ingredients, memoed[i].ingredients) << plain[i].title.toStdString();
        }
        // The memo must hold one entry per current recipe, so entries of deleted recipes cannot
        // pile up.
        EXPECT_EQ(memo->last().size(), plain.size());
    };
    // One memo serves the whole test, so each comparison starts from lists kept by the read before
    // it.
    auto memo = std::make_shared<IngredientMemo>();
    Recipe soup, cake;
    soup.title = QStringLiteral("Soup");
    soup.ingredients = {Ingredient{1, "l", "Water"}, Ingredient{2, "piece", "Carrot", 50}};
    cake.title = QStringLiteral("Cake");
    cake.ingredients = {Ingredient{200, "g", "Flour", 728}};
    soup.id = blockOn(ops::saveRecipe(store(), soup));
    cake.id = blockOn(ops::saveRecipe(store(), cake));
    same(memo);

    soup.ingredients[1].q = 3;
    blockOn(ops::saveRecipe(store(), soup));
    // This changes the stored list without going through saveRecipe, so the memo cannot rely on
    // being told about a save.
    sql([id = *cake.id](Sql &s) {
        s.exec(
            QStringLiteral("UPDATE recipes SET ingredients = '[{\"q\":250,\"u\":\"g\",\"n\":\"Rye\"}]' WHERE id = ?"),
            {id});
    });
    same(memo);
    // Cake comes before Soup, so it is the first recipe. Checking for Rye by name rules out both
    // reads agreeing on the old list.
    EXPECT_EQ(blockOn(ops::recipes(store(), memo)).value(0).ingredients.value(0).n, QStringLiteral("Rye"));

    // A list that was readable a moment ago is now damaged; the memo must not go on serving the
    // Rye line.
    sql([id = *cake.id](Sql &s) {
        s.exec(QStringLiteral("UPDATE recipes SET ingredients = '[{' WHERE id = ?"), {id});
    });
    same(memo);
    blockOn(ops::deleteRecipe(store(), *soup.id));
    same(memo);
    EXPECT_FALSE(memo->last().contains(*soup.id));
}
