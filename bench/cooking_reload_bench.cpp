// The cooking section with 10,000 recipes: its reload after one recipe is saved, beside the plain
// SQL read of the same rows.
#include "core/async.h"
#include "core/ops/recipe_ops.h"
#include "section_bench.h"
#include "ui/cooking/cooking_screen.h"

using namespace vexo;

namespace {
// Everything derives from i alone, so an index gives the same recipe each time, which the write
// below relies on. i = 18 gives category 2, 28 minutes and, as a multiple of 9, a favourite.
Recipe recipe(int i)
{
    Recipe r;
    r.title = QStringLiteral("Recipe number %1 with a name of ordinary length").arg(i);
    r.category = QStringLiteral("Category %1").arg(i % 8);
    r.minutes = 10 + i % 80;
    for (int k = 0; k < 6; ++k) {
        Ingredient g;
        g.q = 100 + k;
        g.n = QStringLiteral("Ingredient %1").arg(k);
        g.kc = 120;
        r.ingredients << g;
    }
    r.steps = QStringLiteral("Chop.\nStir.\nServe.");
    r.favorite = i % 9 == 0;
    return r;
}
} // namespace

int main(int argc, char **argv)
{
    bench::SectionBench b;
    b.section = "cooking";
    b.scale = "10000 recipes";
    b.fill = [] { bench::insertRecords(QStringLiteral("recipes"), 10000, recipe); };
    // Each save carries id 1, so the rounds all address one recipe; consecutive rounds differ in
    // minutes, 13 for i = 3 and 14 for i = 4.
    b.write = [](int i) {
        Recipe r = recipe(0);
        r.id = 1;
        r.minutes = 10 + i % 50;
        blockOn(ops::saveRecipe(AppDb::instance(), r));
    };
    b.baseline = {{"SELECT * FROM recipes", {}}};
    return bench::runSectionBench<CookingScreen>(argc, argv, b);
}
