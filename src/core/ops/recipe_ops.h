// The recipe book.
#pragma once

#include "core/records/recipes.h"

#include <qcoro/qcorotask.h>

namespace vexo {

class RecipeOps {
public:
    QCoro::Task<QList<Recipe>> recipes(); // favourites first, then by title
    QCoro::Task<qint64> saveRecipe(Recipe recipe);
    QCoro::Task<> deleteRecipe(qint64 id);
};

} // namespace vexo
