/*
 * Takes the shopping list through its whole life as text: parsed from a JSON array, filled from
 * recipes and typed names, ticked, cleared and encoded again. The functions under test work on one
 * `Items` value that the caller holds, so each step builds on the one before. Checks address items
 * by index, which makes the order part of what is tested: existing items stay in place and new
 * ones go to the end.
 */
#include "core/shopping_list.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {
Ingredient ing(double q, const char *u, const char *n)
{
    Ingredient i;
    i.q = q;
    i.u = QString::fromLatin1(u);
    i.n = QString::fromLatin1(n);
    return i;
}
Recipe recipe(QList<Ingredient> ings)
{
    Recipe r;
    r.title = QStringLiteral("Bread");
    r.ingredients = std::move(ings);
    return r;
}
} // namespace

TEST(ShoppingList, MalformedTextIsAnEmptyList)
{
    // One element that is not an object spoils the whole text: `[{"n":"a"}, 2]` gives an empty
    // list, not the one good item.
    for (const char *text : {"", "nope", "{}", "[1]", "[{\"n\":\"a\"}, 2]", "[{\"n\":\"a\"}, null]"})
        EXPECT_TRUE(shopping::parse(QString::fromLatin1(text)).isEmpty()) << text;
    // An object without keys still counts as an item, so two come back.
    EXPECT_EQ(shopping::parse(QStringLiteral("[{\"n\":\"a\"},{}]")).size(), 2);
}

TEST(ShoppingList, RecipesMergeByNameIgnoringCaseAndExactUnit)
{
    shopping::Items items = shopping::parse(QStringLiteral(
        "[{\"n\":\"flour\",\"u\":\"g\",\"q\":100.0,\"c\":1},{\"n\":\"milk\",\"u\":\"\",\"q\":0,\"c\":0}]"));
    // The 200 g of " Flour " is trimmed and joins the 100 g already there; the kilogram gets its
    // own line, the blank name is dropped, and 2 "egg" plus 1 "Egg" make 3 under the first
    // spelling.
    shopping::addRecipe(items, recipe({ing(200, "g", " Flour "), ing(1, "kg", "flour"), ing(3, "g", "  "),
                                       ing(2, "piece", "egg"), ing(1, "piece", "Egg"), ing(1, "l", "milk")}));
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(shopping::quantity(items[0]), 300);
    EXPECT_FALSE(shopping::ticked(items[0])); // opened again
    EXPECT_EQ(shopping::unit(items[2]), QStringLiteral("kg"));
    EXPECT_EQ(shopping::name(items[3]), QStringLiteral("egg"));
    EXPECT_EQ(shopping::quantity(items[3]), 3);
    EXPECT_EQ(shopping::unit(items[4]), QStringLiteral("l")); // a typed "milk" is never merged
    EXPECT_EQ(shopping::openCount(items), 5);

    // The same recipe again doubles every quantity.
    shopping::Items twice;
    const Recipe r = recipe({ing(150, "g", "sugar"), ing(0.5, "l", "cream")});
    shopping::addRecipe(twice, r);
    shopping::addRecipe(twice, r);
    ASSERT_EQ(twice.size(), 2);
    EXPECT_EQ(shopping::quantity(twice[0]), 300);
    EXPECT_EQ(shopping::quantity(twice[1]), 1);
}

TEST(ShoppingList, WrittenInKeyOrderWithExtraKeysKeptAndTicksAsOneOrZero)
{
    shopping::Items items = shopping::parse(QStringLiteral(
        "[{\"c\":true,\"q\":2.5,\"n\":\"oil\",\"u\":\"l\",\"shop\":\"corner\"},{\"n\":\"salt\",\"c\":0}]"));
    EXPECT_TRUE(shopping::ticked(items[0]));
    EXPECT_EQ(shopping::openCount(items), 1);
    EXPECT_TRUE(shopping::addTyped(items, QStringLiteral("  olive oil ")));
    EXPECT_FALSE(shopping::addTyped(items, QStringLiteral("   ")));
    shopping::addRecipe(items, recipe({ing(200, "g", "flour")}));
    shopping::setTicked(items, 1, true);
    // Oil was not touched, so its `true` stays as read, while ticking salt writes 1 and does not
    // add the unit and quantity it lacked. The blank typed name left no entry.
    EXPECT_EQ(shopping::encode(items),
              QStringLiteral("[{\"n\":\"oil\",\"u\":\"l\",\"q\":2.5,\"c\":true,\"shop\":\"corner\"},"
                             "{\"n\":\"salt\",\"c\":1},"
                             "{\"n\":\"olive oil\",\"u\":\"\",\"q\":0,\"c\":0},"
                             "{\"n\":\"flour\",\"u\":\"g\",\"q\":200.0,\"c\":0}]"));
    shopping::clearDone(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(shopping::name(items[0]), QStringLiteral("olive oil"));
    // What was written reads back the same.
    EXPECT_EQ(shopping::encode(shopping::parse(shopping::encode(items))), shopping::encode(items));
}
