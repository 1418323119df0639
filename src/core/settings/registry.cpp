/*
 * Joins the areas' constant tables into one lookup on first use and finds a key's scope there, by
 * exact key first and by family prefix second. That data never changes once built, so lookups take
 * no lock. Keys and prefixes that match nothing go to a second, changing list, which is read and
 * written only under its mutex.
 */
#include "core/settings/registry.h"

#include "core/settings/assistant_settings.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/backup_settings.h"
#include "core/settings/cooking_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/events_settings.h"
#include "core/settings/films_settings.h"
#include "core/settings/finance_settings.h"
#include "core/settings/focus_settings.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/inventory_settings.h"
#include "core/settings/lock_settings.h"
#include "core/settings/projects_settings.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/shell_settings.h"
#include "core/settings/subs_settings.h"
#include "core/settings/sync_settings.h"
#include "core/settings/workout_settings.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <span>

Q_LOGGING_CATEGORY(lcSettings, "vexo.settings")

namespace vexo::settings {

namespace {

struct Registry {
    QList<Entry> entries;
    QHash<QString, Scope> scopes;
    QList<FamilyRow> families;
};

void add(Registry &r, std::span<const KeyRow> table)
{
    for (const KeyRow &s : table) {
        Entry e{QString::fromLatin1(s.key), s.scope};
        // This copies the key, so it must come before the move below empties e. A key listed twice
        // would keep its last row's scope here but appear twice in the entries.
        r.scopes.insert(e.key, e.scope);
        r.entries.append(std::move(e));
    }
}

void add(Registry &r, std::span<const FamilyRow> families)
{
    for (const FamilyRow &f : families)
        r.families.append(f);
}

const Registry &registry()
{
    // A function-local static is built once even when several threads ask first. The order of the
    // calls below is the order in which all() and keysOf() answer.
    static const Registry r = [] {
        Registry r;
        add(r, assistant_settings::kTable);
        add(r, assistant_settings::kFamilies);
        add(r, backlog_settings::kTable);
        add(r, backup_settings::kTable);
        add(r, cooking_settings::kTable);
        add(r, dash_settings::kTable);
        add(r, events_settings::kTable);
        add(r, films_settings::kTable);
        add(r, fin::kTable);
        add(r, focus_settings::kTable);
        add(r, gaming_settings::kTable);
        add(r, inventory_settings::kTable);
        add(r, lock_settings::kTable);
        add(r, projects::kTable);
        add(r, projects::kFamilies);
        add(r, settings_page::kTable);
        add(r, shell_settings::kTable);
        add(r, shell_settings::kFamilies);
        add(r, subs::kTable);
        add(r, sync_settings::kTable);
        add(r, workout_settings::kTable);
        // These keys are composed at run time from a section and a part, so each pair gets its own
        // entry and is then found by exact lookup.
        for (PortalSection section : allSections())
            for (const char *part : shell_settings::kRuleParts) {
                Entry e{shell_settings::ruleKey(section, part), shell_settings::kRuleScope};
                r.scopes.insert(e.key, e.scope);
                r.entries.append(std::move(e));
            }
        return r;
    }();
    return r;
}

struct Strays {
    QMutex mutex;
    QStringList keys;
};

Strays &strays()
{
    static Strays s;
    return s;
}

} // namespace

const QList<Entry> &all() { return registry().entries; }
const QList<FamilyRow> &families() { return registry().families; }

std::optional<Scope> scopeOf(QStringView key)
{
    const Registry &r = registry();
    const auto it = r.scopes.constFind(key.toString());
    if (it != r.scopes.constEnd())
        return *it;
    // A member must be longer than its prefix: "kanban_12" takes the scope of kKanban, while a
    // bare "kanban_" does not match it.
    for (const FamilyRow &f : r.families) {
        const QLatin1StringView prefix(f.prefix);
        if (key.size() > prefix.size() && key.startsWith(prefix))
            return f.scope;
    }
    return std::nullopt;
}

bool isDeviceLocal(QStringView key)
{
    const std::optional<Scope> scope = scopeOf(key);
    // A secret key counts as device-local too. A key without a scope gives false, the same answer
    // as a synced one.
    return scope && *scope != Scope::Synced;
}

bool isSecret(QStringView key) { return scopeOf(key) == Scope::Secret; }

QStringList keysOf(Scope scope)
{
    QStringList out;
    for (const Entry &e : all())
        if (e.scope == scope)
            out << e.key;
    return out;
}

namespace {
void note(QStringView key)
{
    Strays &s = strays();
    // The search and the append share one lock, so two threads that meet the same key add and log
    // it once.
    QMutexLocker lock(&s.mutex);
    if (s.keys.contains(key))
        return;
    s.keys << key.toString();
    qCWarning(lcSettings) << "setting key outside the registry:" << key;
}
} // namespace

void checkKey(QStringView key)
{
    if (!isRegistered(key))
        note(key);
}

void checkPrefix(QStringView prefix)
{
    // Family prefixes are compared whole, single keys by their beginning: "dash_" passes through
    // "dash_todo_sort", but "kanban_1" does not pass through "kanban_".
    for (const FamilyRow &f : families())
        if (prefix == QLatin1StringView(f.prefix))
            return;
    for (const Entry &e : all())
        if (e.key.startsWith(prefix))
            return;
    note(prefix);
}

QStringList unregisteredKeysSeen()
{
    Strays &s = strays();
    QMutexLocker lock(&s.mutex);
    // The copy is made before the lock is released, so later notes do not alter the caller's list.
    return s.keys;
}

void forgetUnregisteredKeys()
{
    Strays &s = strays();
    QMutexLocker lock(&s.mutex);
    s.keys.clear();
}

} // namespace vexo::settings
