/*
 * Maps launchers and tags to named column values and back. Each toRow and fromRow pair shares its
 * key strings, so a renamed column has to change in both or its value no longer survives a save
 * and a load.
 */
#include "core/records/launchers.h"

namespace vexo {

QVariantMap Launcher::toRow() const
{
    // A record with no id still carries the key, with a null value.
    return {
        {QStringLiteral("id"), id ? QVariant(*id) : QVariant()},
        {QStringLiteral("name"), name},
        {QStringLiteral("target"), target},
        {QStringLiteral("colorValue"), colorValue},
        {QStringLiteral("imagePath"), imagePath},
        {QStringLiteral("source"), source},
        {QStringLiteral("appId"), appId},
    };
}

Launcher Launcher::fromRow(const Row &r)
{
    Launcher l;
    l.id = r.optInteger(u"id");
    // Name and target have no fallback, unlike the source below, which reads as "manual".
    l.name = r.requireText(u"name");
    l.target = r.requireText(u"target");
    l.colorValue = r.integer(u"colorValue", kDefaultColor);
    l.imagePath = r.text(u"imagePath");
    l.source = r.text(u"source", QStringLiteral("manual"));
    l.appId = r.text(u"appId");
    return l;
}

QVariantMap Tag::toRow() const
{
    return {
        {QStringLiteral("id"), id ? QVariant(*id) : QVariant()},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("value"), value},
        {QStringLiteral("label"), label},
        {QStringLiteral("colorValue"), colorValue},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("builtIn"), builtIn ? 1 : 0},
    };
}

Tag Tag::fromRow(const Row &r)
{
    Tag t;
    t.id = r.optInteger(u"id");
    t.kind = r.text(u"kind");
    t.value = r.text(u"value");
    t.label = r.text(u"label");
    t.colorValue = r.integer(u"colorValue", kDefaultColor);
    // Stored integers are read as 64 bits and narrowed here.
    t.sortOrder = int(r.integer(u"sortOrder"));
    t.builtIn = r.flag(u"builtIn");
    return t;
}

} // namespace vexo
