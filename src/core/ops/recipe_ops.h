// The recipe book.
#pragma once

#include "core/records/recipes.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace vexo {

class RecipeOps {
public:
    QCoro::Task<QList<Recipe>> recipes(); // favourites first, then by title
    // The same, decoding only the ingredient lists that changed since the memo's last read.
    QCoro::Task<QList<Recipe>> recipes(std::shared_ptr<IngredientMemo> memo);
    QCoro::Task<qint64> saveRecipe(Recipe recipe);
    QCoro::Task<> deleteRecipe(qint64 id);
};

} // namespace vexo
