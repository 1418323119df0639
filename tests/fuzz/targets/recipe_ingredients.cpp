// A recipe's ingredients (JSON array of {"q","u","n","kc","p","c","f"}) with the servings they
// are divided by, and the figures a recipe card shows. Lines: ingredients, servings.
#include "core/records/recipes.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const QList<Ingredient> list = decodeIngredients(text.section(QLatin1Char('\n'), 0, 0));
    FUZZ_CHECK(decodeIngredients(encodeIngredients(list)) == list, text);

    const Row row = storedRow({QStringLiteral("ingredients"), QStringLiteral("servings")}, text,
                              {{QStringLiteral("title"), QStringLiteral("Soup")}});
    Recipe r;
    try {
        r = Recipe::fromRow(row);
    } catch (const RowError &) {
        return 0;
    }
    (void)r.nutrition().label();
    (void)r.perServing().label();
    (void)r.hasNutrition();
    (void)r.nutritionComplete();
    for (const Ingredient &i : r.ingredients) {
        (void)i.inSystem(QStringLiteral("us"));
        (void)i.inSystem(QStringLiteral("metric"));
    }
    return 0;
}
