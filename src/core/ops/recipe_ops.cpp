#include "core/ops/recipe_ops.h"

#include "core/ops/record_ops.h"
#include "core/record_io.h"

namespace vexo {

namespace {
const QString kRecipes = QStringLiteral("recipes");
const QString kRecipeList = QStringLiteral("SELECT * FROM recipes ORDER BY favorite DESC, title");
} // namespace

QCoro::Task<QList<Recipe>> RecipeOps::recipes()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<Recipe>(db, kRecipes, kRecipeList);
}

QCoro::Task<QList<Recipe>> RecipeOps::recipes(std::shared_ptr<IngredientMemo> memo)
{
    AppDb &db = static_cast<AppDb &>(*this);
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

QCoro::Task<qint64> RecipeOps::saveRecipe(Recipe recipe)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kRecipes, std::move(recipe));
}

QCoro::Task<> RecipeOps::deleteRecipe(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kRecipes, id);
}

} // namespace vexo
