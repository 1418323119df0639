/*
 * Turns the shopping list between its JSON text and a list of whole objects, and makes the changes
 * to that list in memory. A caller parses the text, passes the list through the changing functions
 * and encodes it again; reading and writing the setting is left to the caller. Items are addressed
 * by position, so an index stops being valid once an item before it is removed.
 */
#include "core/shopping_list.h"

#include "core/records/field_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace vexo::shopping {

Items parse(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return {};
    Items out;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            return {};
        out.append(v.toObject());
    }
    return out;
}

namespace {
// The JSON value keeps no difference between 200 and 200.0, so the form follows the item: an
// item typed by hand (no unit, quantity 0) writes the integer 0, every other quantity is real.
bool typedByHand(const QJsonObject &o) { return o.value(QLatin1String("u")).toString().isEmpty() && quantity(o) == 0; }

QString valueText(const QJsonValue &v)
{
    // A lone value through a one-element array: the document writer takes only arrays and objects.
    const QByteArray arr = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets: ["Milk"] becomes "Milk", with its quotes and escapes kept.
    return QString::fromUtf8(arr.mid(1, arr.size() - 2));
}
} // namespace

QString encode(const Items &items)
{
    static const QStringList kOrder = {QStringLiteral("n"), QStringLiteral("u"), QStringLiteral("q"),
                                       QStringLiteral("c")};
    QStringList parts;
    parts.reserve(items.size());
    for (const QJsonObject &o : items) {
        QStringList fields;
        auto field = [&](const QString &key, const QJsonValue &v) {
            QString text;
            // With unit "g" a quantity of 0 still takes the real form; only an empty unit together
            // with 0 gives the integer. A "q" that is not a number is written as it stands.
            if (key == QLatin1String("q") && v.isDouble() && !typedByHand(o))
                text = jsonDouble(v.toDouble());
            else
                text = valueText(v);
            fields << jsonString(key) + QLatin1Char(':') + text;
        };
        for (const QString &key : kOrder)
            if (o.contains(key))
                field(key, o.value(key));
        // QJsonObject iterates in key order, so the remaining keys come out sorted and the same
        // list gives the same text.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!kOrder.contains(it.key()))
                field(it.key(), it.value());
        parts << QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool ticked(const QJsonObject &item)
{
    // Any other value, such as 2 or the text "1", leaves the item open.
    const QJsonValue c = item.value(QLatin1String("c"));
    return (c.isDouble() && c.toDouble() == 1) || (c.isBool() && c.toBool());
}

int openCount(const Items &items)
{
    int n = 0;
    for (const QJsonObject &o : items)
        n += ticked(o) ? 0 : 1;
    return n;
}

QString name(const QJsonObject &item) { return item.value(QLatin1String("n")).toString(); }
QString unit(const QJsonObject &item) { return item.value(QLatin1String("u")).toString(); }
double quantity(const QJsonObject &item) { return item.value(QLatin1String("q")).toDouble(0); }

void addRecipe(Items &items, const Recipe &recipe)
{
    for (const Ingredient &ing : recipe.ingredients) {
        const QString n = ing.n.trimmed();
        if (n.isEmpty())
            continue;
        const QString lower = n.toLower();
        bool merged = false;
        for (QJsonObject &o : items) {
            // Units are not converted, so 200 "g" and 1 "kg" stay two items. Appended items are
            // searched too: a recipe naming flour twice in "g", 200 and 100, ends as one item of
            // 300.
            if (name(o).toLower() == lower && unit(o) == ing.u) {
                o.insert(QStringLiteral("q"), QJsonValue(quantity(o) + ing.q));
                o.insert(QStringLiteral("c"), 0);
                merged = true;
                break;
            }
        }
        if (merged)
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("n"), n);
        o.insert(QStringLiteral("u"), ing.u);
        o.insert(QStringLiteral("q"), QJsonValue(double(ing.q)));
        o.insert(QStringLiteral("c"), 0);
        items.append(o);
    }
}

bool addTyped(Items &items, const QString &text)
{
    const QString n = text.trimmed();
    if (n.isEmpty())
        return false;
    QJsonObject o;
    o.insert(QStringLiteral("n"), n);
    o.insert(QStringLiteral("u"), QString());
    // The integer 0 with the empty unit is what typedByHand recognises when encoding. Typed items
    // are not merged, so the same name typed twice gives two items.
    o.insert(QStringLiteral("q"), QJsonValue(qint64(0)));
    o.insert(QStringLiteral("c"), 0);
    items.append(o);
    return true;
}

void setTicked(Items &items, int index, bool on)
{
    // An index outside the list changes nothing.
    if (index >= 0 && index < items.size())
        items[index].insert(QStringLiteral("c"), on ? 1 : 0);
}

void remove(Items &items, int index)
{
    if (index >= 0 && index < items.size())
        items.removeAt(index);
}

void clearDone(Items &items)
{
    items.removeIf([](const QJsonObject &o) { return ticked(o); });
}

} // namespace vexo::shopping
