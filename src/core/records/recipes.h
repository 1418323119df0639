// Recipes with their ingredients (JSON inside the row), kitchen unit conversion and nutrition sums.
#pragma once

#include "core/sqlite.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <mutex>
#include <optional>

namespace vexo {

struct Nutrition {
    double kcal = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;

    Nutrition operator+(const Nutrition &o) const
    {
        return {kcal + o.kcal, protein + o.protein, carbs + o.carbs, fat + o.fat};
    }
    Nutrition scaled(double factor) const { return {kcal * factor, protein * factor, carbs * factor, fat * factor}; }
    // "512 kcal · 21 P · 60 C · 0 F"
    QString label() const;
    bool operator==(const Nutrition &) const = default;
};

struct Ingredient {
    double q = 0;                       // quantity in the unit
    QString u = QStringLiteral("g");    // g kg ml l tsp tbsp cup oz lb piece; empty: a line of text
    QString n;                          // name
    double kc = 0, p = 0, c = 0, f = 0; // for the amount written

    Nutrition nutrition() const { return {kc, p, c, f}; }
    // The amount for display in "us" or metric units; the stored values never change.
    QPair<double, QString> inSystem(const QString &system) const;
    bool operator==(const Ingredient &) const = default;
};

// The stored list: a JSON array of {"q","u","n","kc","p","c","f"}; text that is no array reads
// as no ingredients, and an element that cannot be read as an ingredient as a line of text (no
// quantity, no unit, its words as the name), the other lines kept.
QList<Ingredient> decodeIngredients(const QString &text);
// Whether `text` is such an array whose every element reads as an ingredient (nulls aside).
bool ingredientsWellFormed(const QString &text);
QString encodeIngredients(const QList<Ingredient> &list);

struct Recipe {
    std::optional<qint64> id;
    QString title;
    QString category;
    int servings = 2;
    int minutes = 30;
    QList<Ingredient> ingredients;
    QString steps; // one per line
    QString imagePath;
    bool favorite = false;

    Nutrition nutrition() const;
    Nutrition perServing() const;
    bool hasNutrition() const;
    // Every named ingredient carries its energy.
    bool nutritionComplete() const;

    QVariantMap toRow() const;
    static Recipe fromRow(const Row &r);
};

// The ingredient lists one read of the recipe book decoded, by recipe and exact stored text, so
// that reading the book again after one recipe changed decodes that one list, not thousands.
// Reads that overlap each start from the last finished one; the last to finish is kept.
class IngredientMemo {
public:
    struct Entry {
        QString text;
        QList<Ingredient> list;
    };
    using Lists = QHash<qint64, Entry>;

    Lists last() const;
    void keep(Lists lists);
    // The recipe in `r`, its list taken from `last` when the stored text is the same; every list
    // read goes into `next`.
    static Recipe read(const Row &r, const Lists &last, Lists &next);

private:
    mutable std::mutex m_mutex;
    Lists m_lists;
};

} // namespace vexo
