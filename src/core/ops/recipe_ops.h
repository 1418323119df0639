// The recipe book.
#pragma once

#include "core/records/recipes.h"

#include <QSet>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
QCoro::Task<QList<Recipe>> recipes(AppDb &db); // favourites first, then by title
// The same, decoding only the ingredient lists that changed since the memo's last read.
QCoro::Task<QList<Recipe>> recipes(AppDb &db, std::shared_ptr<IngredientMemo> memo);
// The same list from `kept`, an earlier read of it, with only the rows of `changed` read anew: a
// save or delete names its one row in the change notice ("recipes/<id>").
QCoro::Task<QList<Recipe>> recipes(AppDb &db, QList<Recipe> kept, QSet<qint64> changed);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveRecipe(AppDb &db, Recipe recipe, std::optional<Recipe> loaded = std::nullopt);
QCoro::Task<> deleteRecipe(AppDb &db, qint64 id);
} // namespace ops

} // namespace vexo
