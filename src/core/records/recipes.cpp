#include "core/records/recipes.h"

#include "core/records/field_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace vexo {

QString Nutrition::label() const
{
    // Halves away from zero; going through an integer avoids "-0". Sums beyond any integer
    // (absurd stored amounts) are written out as they are; a sum that overflowed shows 0.
    auto n = [](double v) {
        if (!std::isfinite(v))
            return QStringLiteral("0");
        const double r = std::round(v);
        if (!(r >= -0x1p63 && r < 0x1p63))
            return QString::number(r, 'f', 0);
        return QString::number(qint64(r));
    };
    return n(kcal) + QStringLiteral(" kcal \u00B7 ") + n(protein) + QStringLiteral(" P \u00B7 ") + n(carbs) +
           QStringLiteral(" C \u00B7 ") + n(fat) + QStringLiteral(" F");
}

QPair<double, QString> Ingredient::inSystem(const QString &system) const
{
    if (system == QLatin1String("us")) {
        if (u == QLatin1String("g"))
            return {q / 28.35, QStringLiteral("oz")};
        if (u == QLatin1String("kg"))
            return {q * 2.205, QStringLiteral("lb")};
        if (u == QLatin1String("ml"))
            return {q / 236.6, QStringLiteral("cup")};
        if (u == QLatin1String("l"))
            return {q * 4.227, QStringLiteral("cup")};
    } else {
        if (u == QLatin1String("oz"))
            return {q * 28.35, QStringLiteral("g")};
        if (u == QLatin1String("lb"))
            return {q * 453.6, QStringLiteral("g")};
        if (u == QLatin1String("cup"))
            return {q * 236.6, QStringLiteral("ml")};
    }
    return {q, u};
}

namespace {
bool readNum(const QJsonObject &o, const char *key, double &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}
bool readText(const QJsonObject &o, const char *key, QString &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}
} // namespace

QList<Ingredient> decodeIngredients(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return {};
    QList<Ingredient> out;
    for (const QJsonValue &v : doc.array()) {
        // A null element (left by another device's editor) is skipped; emptying the whole list
        // would lose every other ingredient on the next save.
        if (v.isNull())
            continue;
        if (!v.isObject())
            return {};
        const QJsonObject o = v.toObject();
        Ingredient i;
        if (!readNum(o, "q", i.q) || !readText(o, "u", i.u) || !readText(o, "n", i.n) || !readNum(o, "kc", i.kc) ||
            !readNum(o, "p", i.p) || !readNum(o, "c", i.c) || !readNum(o, "f", i.f))
            return {};
        out.append(i);
    }
    return out;
}

QString encodeIngredients(const QList<Ingredient> &list)
{
    QStringList items;
    items.reserve(list.size());
    for (const Ingredient &i : list) {
        QString s = QStringLiteral("{\"q\":") + jsonDouble(i.q) + QStringLiteral(",\"u\":") + jsonString(i.u) +
                    QStringLiteral(",\"n\":") + jsonString(i.n);
        const std::pair<const char *, double> extra[] = {{"kc", i.kc}, {"p", i.p}, {"c", i.c}, {"f", i.f}};
        for (const auto &[key, value] : extra)
            if (value != 0)
                s += QStringLiteral(",\"%1\":").arg(QLatin1String(key)) + jsonDouble(value);
        items << s + QLatin1Char('}');
    }
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

Nutrition Recipe::nutrition() const
{
    Nutrition sum;
    for (const Ingredient &i : ingredients)
        sum = sum + i.nutrition();
    return sum;
}

Nutrition Recipe::perServing() const { return nutrition().scaled(servings > 0 ? 1.0 / servings : 1.0); }

bool Recipe::hasNutrition() const
{
    for (const Ingredient &i : ingredients)
        if (i.kc != 0 || i.p != 0 || i.c != 0 || i.f != 0)
            return true;
    return false;
}

bool Recipe::nutritionComplete() const
{
    if (!hasNutrition())
        return false;
    for (const Ingredient &i : ingredients)
        if (!i.n.trimmed().isEmpty() && !(i.kc > 0))
            return false;
    return true;
}

QVariantMap Recipe::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("title"), title);
    m.insert(QStringLiteral("category"), category);
    m.insert(QStringLiteral("servings"), servings);
    m.insert(QStringLiteral("minutes"), minutes);
    m.insert(QStringLiteral("ingredients"), encodeIngredients(ingredients));
    m.insert(QStringLiteral("steps"), steps);
    m.insert(QStringLiteral("imagePath"), imagePath);
    m.insert(QStringLiteral("favorite"), favorite ? 1 : 0);
    return m;
}

Recipe Recipe::fromRow(const Row &r)
{
    Recipe x;
    x.id = r.optInteger(u"id");
    x.title = r.requireText(u"title");
    x.category = r.text(u"category");
    x.servings = int(r.integer(u"servings", 2));
    x.minutes = int(r.integer(u"minutes", 30));
    if (const auto text = r.optText(u"ingredients"))
        x.ingredients = decodeIngredients(*text);
    x.steps = r.text(u"steps");
    x.imagePath = r.text(u"imagePath");
    x.favorite = r.flag(u"favorite");
    return x;
}

} // namespace vexo
