#include "core/ops/recipe_ops.h"

#include "core/ops/record_ops.h"

namespace vexo {

namespace {
const QString kRecipes = QStringLiteral("recipes");
}

QCoro::Task<QList<Recipe>> RecipeOps::recipes()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<Recipe>(db, kRecipes,
                                                QStringLiteral("SELECT * FROM recipes ORDER BY favorite DESC, title"));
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
