// The shopping list that the cooking section and the dashboard share, kept as JSON text in one
// setting: an array of {"n", "u", "q", "c"} objects in the order items were first added. Items
// are held whole, so keys this build does not know survive every change.
#pragma once

#include "core/records/recipes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace vexo::shopping {

using Items = QList<QJsonObject>;

// A JSON array of objects; anything else (bad JSON, not an array, a non-object element) is an
// empty list, which the next change overwrites.
Items parse(const QString &text);
// Compact JSON; each item's keys "n", "u", "q", "c" first and in that order, then any others.
// "q" is real (200.0), except the integer 0 of an item typed by hand.
QString encode(const Items &items);

// "c" is 1 or true.
bool ticked(const QJsonObject &item);
int openCount(const Items &items);
QString name(const QJsonObject &item);
QString unit(const QJsonObject &item);    // "" when missing
double quantity(const QJsonObject &item); // 0 when missing

// Every named ingredient of the recipe as stored: merged into the first item of the same name
// (ignoring case) and exactly the same unit, which is opened again, else appended.
void addRecipe(Items &items, const Recipe &recipe);
// A hand-typed item ("u" "", "q" 0); false (nothing added) for blank text.
bool addTyped(Items &items, const QString &text);
void setTicked(Items &items, int index, bool on);
void remove(Items &items, int index);
void clearDone(Items &items);

} // namespace vexo::shopping
