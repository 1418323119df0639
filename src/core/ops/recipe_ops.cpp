/*
 * Reads and saves recipes, with three ways to load the same ordered list: in full, with remembered
 * ingredient lists, or by refreshing an earlier result. Writes ask for a row notice, which is what
 * lets a view refresh only the row that changed.
 */
#include "core/ops/recipe_ops.h"

#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kRecipes;
const QString kRecipeOrder = QStringLiteral("ORDER BY favorite DESC, title");
// Built from kRecipeOrder, which must stay defined above it. Sharing that clause keeps full and
// refreshed lists in the same order.
const QString kRecipeList = QStringLiteral("SELECT * FROM recipes ") + kRecipeOrder;
} // namespace

QCoro::Task<QList<Recipe>> ops::recipes(AppDb &db)
{
    co_return co_await ops::listRecords<Recipe>(db, kRecipes, kRecipeList);
}

QCoro::Task<QList<Recipe>> ops::recipes(AppDb &db, std::shared_ptr<IngredientMemo> memo)
{
    auto job = db.run([memo](Sql &sql) {
        const IngredientMemo::Lists last = memo->last();
        IngredientMemo::Lists next;
        next.reserve(last.size());
        QList<Recipe> out = queryRecords<Recipe>(sql, kRecipes, kRecipeList, {},
                                                 [&](const Row &r) { return IngredientMemo::read(r, last, next); });
        // Replaces the memo's lists only after the query succeeded; if it throws, the earlier ones
        // remain.
        memo->keep(std::move(next));
        return out;
    });
    co_return co_await job;
}

QCoro::Task<QList<Recipe>> ops::recipes(AppDb &db, QList<Recipe> kept, QSet<qint64> changed)
{
    co_return co_await ops::refreshRecords(db, kRecipes, kRecipeOrder, std::move(kept), std::move(changed));
}

QCoro::Task<qint64> ops::saveRecipe(AppDb &db, Recipe recipe, std::optional<Recipe> loaded)
{
    return ops::saveEdit(db, kRecipes, std::move(recipe), std::move(loaded), Notice::row);
}

QCoro::Task<> ops::deleteRecipe(AppDb &db, qint64 id) { co_await ops::deleteById(db, kRecipes, id, Notice::row); }

} // namespace vexo
