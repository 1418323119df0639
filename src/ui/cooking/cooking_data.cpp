/*
 * Reads recipes, unit setting and shopping list into one snapshot and turns recipe data into the
 * texts the widgets show. The loader keeps its last snapshot, so a save that names its recipes
 * costs a read of those rows, after which categories and settings are worked out afresh. The
 * remaining functions are stateless: number formatting feeds the ingredient lines, which in turn
 * feed the shopping texts, and the readers turn typed text into values or none.
 */
#include "ui/cooking/cooking_data.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/ops/recipe_ops.h"
#include "core/settings/cooking_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"

#include <QSet>
#include <cmath>
#include <limits>

namespace vexo {

namespace {
// The recipes with their categories, the unit system and the shopping list.
QCoro::Task<CookingSnapshot> cookingOf(QList<Recipe> recipes)
{
    CookingSnapshot s;
    s.recipes = std::move(recipes);
    // The worker gets its own implicitly shared copy of the list, so it never touches the snapshot
    // that this coroutine goes on filling.
    auto categories = offUiThread([recipes = s.recipes] { return recipeCategories(recipes); });
    s.categories = co_await std::move(categories);
    auto units = settings::get(cooking_settings::kUnits);
    s.units = co_await std::move(units);
    auto list = settings::get(dash_settings::kShoppingList);
    s.shopping = shopping::parse(co_await std::move(list));
    co_return s;
}

// The one part's reads: after saves that name their recipes, only those are read again; a read
// of every recipe decodes only the ingredient lists that changed since the memo's last.
using CookingReads = OnePartReads<std::optional<CookingSnapshot>>;
using CookingParts = OnePartLoader<std::optional<CookingSnapshot>>;

QCoro::Task<CookingSnapshot> loadCookingChanged(std::shared_ptr<CookingParts> parts, LiveReload::Ticket ticket)
{
    // Dereferences the optional snapshot, so the part's read must have filled it before
    // readOnePart hands it back.
    co_return *co_await readOnePart(std::move(parts), std::move(ticket));
}
} // namespace

QStringList recipeCategories(const QList<Recipe> &recipes)
{
    QSet<QString> seen;
    QStringList out;
    for (const Recipe &r : recipes) {
        const QString c = r.category.trimmed();
        // Compared after trimming but with case: " Soup" and "Soup" give one entry, "Soup" and
        // "soup" give two.
        if (!c.isEmpty() && !seen.contains(c)) {
            seen.insert(c);
            out << c;
        }
    }
    std::sort(out.begin(), out.end()); // by UTF-16 code units: upper case first
    return out;
}

bool RecipeFilter::passes(const Recipe &r) const
{
    if (category && r.category != *category)
        return false;
    return search.isEmpty() || r.title.toLower().contains(search.toLower());
}

QList<Recipe> filterRecipes(const QList<Recipe> &recipes, const RecipeFilter &f)
{
    // Returning the list itself shares its data, which spares a pass over the recipes in the
    // unfiltered case.
    if (!f.category && f.search.isEmpty())
        return recipes;
    QList<Recipe> out;
    for (const Recipe &r : recipes)
        if (f.passes(r))
            out << r;
    return out;
}

QString roundText(double v)
{
    // NaN and infinity have no whole-number text and would make the cast below undefined.
    if (!std::isfinite(v))
        return QStringLiteral("0");
    const double r = std::round(v);
    // The cast to qint64 is defined just inside this range; 2^63 itself no longer fits, hence the
    // strict upper bound. Larger values are printed as doubles. The integer path also drops the
    // sign of a negative zero: -0.4 rounds to -0.0 and comes out as "0".
    if (!(r >= -0x1p63 && r < 0x1p63))
        return QString::number(r, 'f', 0);
    return QString::number(qint64(r));
}

QString fmtQty(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // Whole values lose their decimal, others keep one even when it rounds to zero: 2.0 gives "2",
    // but 7.96 gives "8.0".
    if (v == std::round(v))
        return roundText(v);
    const QString s = QString::number(v, 'f', 1);
    // A small negative such as -0.04 would otherwise show as "-0.0".
    return s == QLatin1String("-0.0") ? QStringLiteral("0.0") : s;
}

// Cooking for 6 from a recipe for 4 gives 1.5; a recipe with 0 servings is divided by 1, which
// avoids a division by zero.
double servingsScale(const Recipe &r, int chosen) { return double(chosen) / (r.servings == 0 ? 1 : r.servings); }

QString ingredientLine(const Ingredient &ing, double scale, const QString &units)
{
    if (ing.u.isEmpty() && ing.q == 0)
        return ing.n; // a line kept as text
    // Scaled on a copy and before the conversion, so inSystem works on the amount that will be
    // shown and the stored ingredient stays as it is.
    Ingredient scaled = ing;
    scaled.q = ing.q * scale;
    const auto [q, u] = scaled.inSystem(units);
    return fmtQty(q) + QLatin1Char(' ') + u + QLatin1Char(' ') + ing.n;
}

QString cardKcalText(const Recipe &r)
{
    if (!r.hasNutrition())
        return {};
    // The "≈" marks a sum to which some ingredients could not contribute, as nutritionComplete
    // reports.
    return (r.nutritionComplete() ? QString() : QStringLiteral("\u2248")) + roundText(r.perServing().kcal) +
           QStringLiteral(" kcal");
}

QString shoppingItemText(const QJsonObject &item, const QString &units)
{
    const double q = shopping::quantity(item);
    // Written as a negation so that NaN, like zero and negative amounts, falls back to the bare
    // name.
    if (!(q > 0))
        return shopping::name(item);
    Ingredient ing;
    ing.q = q;
    ing.u = shopping::unit(item);
    ing.n = shopping::name(item);
    return ingredientLine(ing, 1, units);
}

QStringList recipeSteps(const QString &steps)
{
    QStringList out;
    for (const QString &line : steps.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

std::optional<double> readQuantity(const QString &text)
{
    // Empty input is a valid 0, which callers can tell apart from the none of unreadable text.
    if (text.trimmed().isEmpty())
        return 0.0;
    return readAmount(text, AmountKind::quantity);
}

std::optional<int> readMinutes(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 30;
    const std::optional<qint64> v = readWholeNumber(text);
    // The reader yields 64 bits; 3000000000 is refused here instead of wrapping to a negative int.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

bool previewHasNutrition(const QList<Ingredient> &ingredients)
{
    Recipe r;
    r.ingredients = ingredients;
    return r.hasNutrition();
}

QString nutritionPreview(const QList<Ingredient> &ingredients, int servings)
{
    // A throwaway recipe lets the preview use the same nutrition rules as a saved one, so the
    // editor and the card agree.
    Recipe r;
    r.ingredients = ingredients;
    r.servings = servings;
    if (!r.hasNutrition())
        return QStringLiteral(
            "Add kcal / protein / carbs / fat per ingredient (for the amount written) to track calories.");
    return QStringLiteral("Per serving: ") + (r.nutritionComplete() ? QString() : QStringLiteral("\u2248 ")) +
           r.perServing().label();
}

PartedLoader<CookingSnapshot> cookingLoader()
{
    // Shared by the reads of this loader through the lambda's capture, so decoded ingredient lists
    // carry over from one full read to the next.
    auto memo = std::make_shared<IngredientMemo>();
    const auto read = [memo](CookingReads &r, NoAsk &, const PartRows &rows) -> QCoro::Task<> {
        AppDb &db = AppDb::instance();
        auto recipes =
            rows.all || !r.snapshot ? ops::recipes(db, memo) : ops::recipes(db, r.snapshot->recipes, rows.ids());
        QList<Recipe> list = co_await std::move(recipes);
        r.snapshot = co_await cookingOf(std::move(list));
    };
    auto parts = std::make_shared<CookingParts>(QList<CookingParts::Part>{
        {table::kRecipes,
         {table::kRecipes, cooking_settings::kUnits.change(), dash_settings::kShoppingList.change()},
         read,
         {},
         table::kRecipes}});
    // The lambda holds the parts by shared pointer, so successive loads find the same snapshot and
    // memo.
    return {{parts->tables(), false, [parts](LiveReload::Ticket t) { return loadCookingChanged(parts, std::move(t)); }},
            parts->declared()};
}

} // namespace vexo
