#include "core/records/recipes.h"

#include "core/records/field_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <functional>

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
// One pass over an ingredient's keys: a recipe list reads thousands of them, and a lookup per
// field costs as much as the parse. Unknown keys are kept for other versions and skipped here.
bool readIngredient(const QJsonObject &o, Ingredient &i)
{
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        double *num = nullptr;
        if (key == QLatin1String("u") || key == QLatin1String("n")) {
            if (!v.isString())
                return false;
            (key == QLatin1String("u") ? i.u : i.n) = v.toString();
            continue;
        }
        if (key == QLatin1String("q"))
            num = &i.q;
        else if (key == QLatin1String("kc"))
            num = &i.kc;
        else if (key == QLatin1String("p"))
            num = &i.p;
        else if (key == QLatin1String("c"))
            num = &i.c;
        else if (key == QLatin1String("f"))
            num = &i.f;
        else
            continue;
        if (!v.isDouble())
            return false;
        *num = v.toDouble();
    }
    return true;
}

// A JSON value as compact text.
QString compactJson(const QJsonValue &v)
{
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// An element the reader cannot take as an ingredient, kept as a line of text: no quantity, no
// unit, and as its name what it says (a text's words; an object's quantity, unit and name as
// written; anything else as JSON), so that it shows and the next save keeps it.
Ingredient textLine(const QJsonValue &v)
{
    Ingredient i;
    i.u.clear();
    if (v.isString()) {
        i.n = v.toString();
        return i;
    }
    if (v.isObject()) {
        QStringList parts;
        const QJsonObject o = v.toObject();
        for (const char *key : {"q", "u", "n"}) {
            const QJsonValue part = o.value(QLatin1String(key));
            const QString t = part.isString()   ? part.toString()
                              : part.isDouble() ? QString::number(part.toDouble(), 'g', 15)
                              : part.isBool()   ? QString()
                                                : compactJson(part);
            if (!t.trimmed().isEmpty())
                parts << t.trimmed();
        }
        if (!parts.isEmpty()) {
            i.n = parts.join(QLatin1Char(' '));
            return i;
        }
    }
    i.n = compactJson(v);
    return i;
}

} // namespace

QList<Ingredient> decodeIngredients(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return {};
    const QJsonArray array = doc.array();
    QList<Ingredient> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array) {
        // A null element (left by another device's editor) is skipped.
        if (v.isNull())
            continue;
        // One element that cannot be read stays as text: emptying the whole list would lose
        // every other ingredient on the next save.
        Ingredient i;
        if (!v.isObject() || !readIngredient(v.toObject(), i))
            i = textLine(v);
        out.append(i);
    }
    return out;
}

bool ingredientsWellFormed(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return false;
    for (const QJsonValue &v : doc.array()) {
        Ingredient i;
        if (!v.isNull() && (!v.isObject() || !readIngredient(v.toObject(), i)))
            return false;
    }
    return true;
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

namespace {
Recipe recipeFromRow(const Row &r, const std::function<QList<Ingredient>(const Recipe &, const QString &)> &decode)
{
    Recipe x;
    x.id = r.optInteger(u"id");
    x.title = r.requireText(u"title");
    x.category = r.text(u"category");
    x.servings = int(r.integer(u"servings", 2));
    x.minutes = int(r.integer(u"minutes", 30));
    if (const auto text = r.optText(u"ingredients"))
        x.ingredients = decode(x, *text);
    x.steps = r.text(u"steps");
    x.imagePath = r.text(u"imagePath");
    x.favorite = r.flag(u"favorite");
    return x;
}
} // namespace

Recipe Recipe::fromRow(const Row &r)
{
    return recipeFromRow(r, [](const Recipe &, const QString &text) { return decodeIngredients(text); });
}

IngredientMemo::Lists IngredientMemo::last() const
{
    std::lock_guard lock(m_mutex);
    return m_lists;
}

void IngredientMemo::keep(Lists lists)
{
    std::lock_guard lock(m_mutex);
    m_lists = std::move(lists);
}

Recipe IngredientMemo::read(const Row &r, const Lists &last, Lists &next)
{
    return recipeFromRow(r, [&](const Recipe &x, const QString &text) {
        if (!x.id)
            return decodeIngredients(text);
        const auto it = last.constFind(*x.id);
        Entry e{text, it != last.cend() && it->text == text ? it->list : decodeIngredients(text)};
        QList<Ingredient> list = e.list;
        next.insert(*x.id, std::move(e));
        return list;
    });
}

} // namespace vexo
