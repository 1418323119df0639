// The cooking section without widgets: the snapshot one load reads (recipes, unit system and
// shopping list at once), the filters, and the texts of cards, recipe lines and nutrition.
#pragma once

#include "core/records/recipes.h"
#include "core/shopping_list.h"
#include "ui/kit/parted_loader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct CookingSnapshot {
    QList<Recipe> recipes;  // favourites first, then by title
    QStringList categories; // recipeCategories(recipes), worked out off the interface thread
    QString units;          // "metric" or "us"
    shopping::Items shopping;
};
// After saves that name their recipes only those are read again.
PartedLoader<CookingSnapshot> cookingLoader();

// Distinct trimmed non-empty categories, by character code.
QStringList recipeCategories(const QList<Recipe> &recipes);

struct RecipeFilter {
    std::optional<QString> category; // exact
    QString search;                  // lower-cased contains on the title, untrimmed
    bool passes(const Recipe &r) const;
};
// The recipes that pass; without a category or a search, `recipes` itself (shared, not copied).
QList<Recipe> filterRecipes(const QList<Recipe> &recipes, const RecipeFilter &f);

// 2 → "2", 7.9365 → "7.9", 0.26 → "0.3".
QString fmtQty(double v);
// A whole number, halves away from zero, without "-0".
QString roundText(double v);
// "225 g flour": the quantity times `scale`, in the unit system.
QString ingredientLine(const Ingredient &ing, double scale, const QString &units);
// Chosen servings over the recipe's (0 counts as 1).
double servingsScale(const Recipe &r, int chosen);
// The card's "≈412 kcal" (per serving); empty without nutrition.
QString cardKcalText(const Recipe &r);
// A shopping item's text: "15.9 oz flour", or the name alone without a quantity.
QString shoppingItemText(const QJsonObject &item, const QString &units);
// Non-blank lines of the steps, trimmed.
QStringList recipeSteps(const QString &steps);

// ---- editor ----
inline const QStringList kRecipeUnits = {
    QStringLiteral("g"),    QStringLiteral("kg"),  QStringLiteral("ml"), QStringLiteral("l"),  QStringLiteral("tsp"),
    QStringLiteral("tbsp"), QStringLiteral("cup"), QStringLiteral("oz"), QStringLiteral("lb"), QStringLiteral("piece")};
// A typed quantity or nutrition value (readAmount, as a quantity): 0 for empty text; none when
// unreadable.
std::optional<double> readQuantity(const QString &text);
// Minutes: 30 for empty text; none when not a whole number.
std::optional<int> readMinutes(const QString &text);
// The editor's preview: "Per serving: ≈ 412 kcal · 18 P · 52 C · 14 F" or the hint.
QString nutritionPreview(const QList<Ingredient> &ingredients, int servings);
bool previewHasNutrition(const QList<Ingredient> &ingredients);

} // namespace vexo
