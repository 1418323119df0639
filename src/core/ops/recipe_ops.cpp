#include "core/ops/recipe_ops.h"

#include "core/ops/record_ops.h"
#include "core/record_io.h"

namespace vexo {

namespace {
const QString kRecipes = QStringLiteral("recipes");
const QString kRecipeList = QStringLiteral("SELECT * FROM recipes ORDER BY favorite DESC, title");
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
        memo->keep(std::move(next));
        return out;
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveRecipe(AppDb &db, Recipe recipe)
{
    return ops::saveRecord(db, kRecipes, std::move(recipe));
}

QCoro::Task<> ops::deleteRecipe(AppDb &db, qint64 id) { co_await ops::deleteById(db, kRecipes, id); }

} // namespace vexo
