// Reading and writing settings through their handles (core/settings/setting.h). These are the
// only callers of the store's raw setting calls: elsewhere the code names a handle, so the key,
// its default and its reading rule come from one place.
//
//   const bool showDone = co_await settings::get(dash_settings::kShowDone);
//   co_await settings::set(dash_settings::kShowDone, false);   // names "settings/dash_show_done"
#pragma once

#include "core/app_db.h"
#include "core/settings/setting.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <optional>
#include <utility>

namespace vexo::settings {

template <typename H>
concept Handle = requires(const H &h)
{
    typename H::Value;
    {
        h.name()
        } -> std::convertible_to<QString>;
    {
        h.decode(std::optional<QString>())
        } -> std::same_as<typename H::Value>;
};

// The value, or the handle's default when no row holds one.
template <Handle H>
QCoro::Task<typename H::Value> get(AppDb &db, H h)
{
    auto read = db.getSetting(h.name());
    co_return h.decode(co_await std::move(read));
}
template <Handle H>
QCoro::Task<typename H::Value> get(H h)
{
    return get(AppDb::instance(), std::move(h));
}

// The value, or nothing when no row holds one (for readers that act on a row's absence).
template <Handle H>
QCoro::Task<std::optional<typename H::Value>> find(H h)
{
    auto read = AppDb::instance().getSetting(h.name());
    const std::optional<QString> stored = co_await std::move(read);
    if (!stored)
        co_return std::nullopt;
    co_return h.decode(stored);
}

// Stores the value as its type writes it; the change is named after the key.
template <Handle H>
QCoro::Task<> set(H h, typename H::Value value)
{
    auto write = AppDb::instance().setSetting(h.name(), h.encode(value));
    co_await std::move(write);
}

// Removes the row and overwrites its bytes in the file (for values that must not linger).
template <Handle H>
QCoro::Task<> erase(H h)
{
    auto drop = AppDb::instance().deleteSetting(h.name());
    co_await std::move(drop);
}

// The stored text as it is, for code that hands a value on unread (and tests of the stored
// forms): nothing when no row holds one.
template <Handle H>
QCoro::Task<std::optional<QString>> storedText(H h)
{
    auto read = AppDb::instance().getSetting(h.name());
    co_return co_await std::move(read);
}
template <Handle H>
QCoro::Task<> storeText(H h, QString text)
{
    auto write = AppDb::instance().setSetting(h.name(), std::move(text));
    co_await std::move(write);
}

// Several settings read at once, in one job.
class Stored {
public:
    Stored() = default;
    explicit Stored(QHash<QString, QString> texts) : m_texts(std::move(texts)) {}
    template <Handle H>
    typename H::Value get(const H &h) const
    {
        return h.decode(text(h.name()));
    }
    std::optional<QString> text(const QString &key) const;

private:
    QHash<QString, QString> m_texts;
};

// The keys' rows, read in one job on the store's worker.
QCoro::Task<Stored> getAll(QStringList keys);
// The same from a job already on the worker.
Stored getAll(Sql &sql, const QStringList &keys);
template <Handle H>
typename H::Value get(Sql &sql, const H &h)
{
    return getAll(sql, {h.name()}).get(h);
}

// Writes from a job already on the worker, inside its transaction; the job's change notice names
// the setting ("settings/<key>").
void storeText(Sql &sql, const QString &key, const QString &text);
void erase(Sql &sql, const QString &key);
template <Handle H>
void set(Sql &sql, const H &h, const typename H::Value &value)
{
    storeText(sql, h.name(), h.encode(value));
}
template <Handle H>
void erase(Sql &sql, const H &h)
{
    erase(sql, h.name());
}

// One handle's row as it is stored, for a write of several settings in one transaction
// (ops::saveSettings).
template <Handle H>
std::pair<QString, QString> row(const H &h, const typename H::Value &value)
{
    return {h.name(), h.encode(value)};
}

// Every stored member of a family, by suffix (a null value reads as the empty text).
template <typename T>
QCoro::Task<QMap<QString, T>> members(Family<T> family)
{
    auto read = AppDb::instance().settingsWithPrefix(QString::fromLatin1(family.prefix));
    const QMap<QString, QString> rows = co_await std::move(read);
    QMap<QString, T> out;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        // The prefix reaches SQL as a LIKE pattern, which ignores case and reads "_" as any letter.
        if (const std::optional<QString> suffix = family.suffixOf(it.key()))
            out.insert(*suffix, family(*suffix).decode(it.value()));
    co_return out;
}

} // namespace vexo::settings
