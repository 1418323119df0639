// Every area's settings table in one place: what the store, export, import and merge ask about a
// key. A key outside every table is a fault of the program; the store notes each one it meets.
// Reading and writing a setting goes through its handle (core/settings/setting_store.h).
#pragma once

#include "core/settings/setting.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vexo::settings {

struct Entry {
    QString key;
    Scope scope;
};

// Every key of every table, in the tables' order (the section rules spelled out per section).
// The tables list the areas' handles, so each key, its default and its scope are written once.
const QList<Entry> &all();
const QList<FamilyRow> &families();

// The key's scope, from its table or its family; nothing for a key no table holds.
std::optional<Scope> scopeOf(QStringView key);
inline bool isRegistered(QStringView key) { return scopeOf(key).has_value(); }
// Writing it is not a data change, and no import or merge takes another device's value.
bool isDeviceLocal(QStringView key);
// Never written into an export, a snapshot or a payload.
bool isSecret(QStringView key);
// The single keys of one scope, in the tables' order (families not included).
QStringList keysOf(Scope scope);

// The store calls this for each key it reads or writes: a key outside the registry is logged
// once and kept here, so that a test run shows every one the code reached.
void checkKey(QStringView key);
// The same for the prefix of a read of several keys: a family's, or one that some key begins with.
void checkPrefix(QStringView prefix);
QStringList unregisteredKeysSeen();
void forgetUnregisteredKeys();

} // namespace vexo::settings
