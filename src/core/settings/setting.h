// The typed handles of the settings: each registry row is one constant that carries its key, its
// type, the default that a missing row means and where the value may go. Reading through a handle
// applies its default and its reading rule; writing through it stores the text every earlier
// version stored, and names the change. Every key the program reads or writes is spelled once,
// in such a handle in its area's header.
#pragma once

#include "core/tables.h"

#include <QString>
#include <optional>

namespace vexo::settings {

enum class Scope {
    Synced,      // the user's data: writing it is a data change; export, import and merge carry it
    DeviceLocal, // this device's own: no data change, and no import or merge takes another's value
    Secret,      // device-local, and never written into an export, a snapshot or a payload
};

// How a switch is stored and read. One of its two texts decides: with `onDecides` only `on`
// reads as on (any other stored text is off), otherwise only `off` reads as off (any other
// text is on). No row at all reads as the handle's default. A mark that is set once and never
// cleared has no `off`: any stored text reads as on.
struct Switch {
    const char *on;
    const char *off;
    bool onDecides;
};
inline constexpr Switch kOne{"1", "0", true};                 // "1" is on, anything else off
inline constexpr Switch kUnlessZero{"1", "0", false};         // "0" is off, anything else on
inline constexpr Switch kTrue{"true", "false", true};         // "true" is on, anything else off
inline constexpr Switch kUnlessFalse{"true", "false", false}; // "false" is off, anything else on

struct NoForm {};

// How a text is read: as stored, or with a blank text (empty after trimming) read as the default.
struct Text {
    bool blankIsDefault;
};
inline constexpr Text kAsStored{false};
inline constexpr Text kBlankIsDefault{true};

// The text a value is stored as and the value a stored text (or none) reads as, per type.
// Whole numbers and numbers: the trimmed text in the C locale; anything else reads as the default.
template <typename T>
struct Codec;

template <>
struct Codec<bool> {
    using Fallback = bool;
    using Form = Switch;
    static constexpr Form kForm = kOne;
    static bool decode(const std::optional<QString> &stored, bool fallback, const Switch &form);
    static QString encode(bool value, const Switch &form);
};

template <>
struct Codec<QString> {
    using Fallback = const char *; // nullptr: the empty text
    using Form = Text;
    static constexpr Form kForm = kAsStored;
    static QString decode(const std::optional<QString> &stored, const char *fallback, Text form);
    static QString encode(const QString &value, Text) { return value; }
};

template <>
struct Codec<int> {
    using Fallback = int;
    using Form = NoForm;
    static constexpr Form kForm{};
    static int decode(const std::optional<QString> &stored, int fallback, NoForm);
    static QString encode(int value, NoForm);
};

template <>
struct Codec<double> {
    using Fallback = double;
    using Form = NoForm;
    static constexpr Form kForm{};
    static double decode(const std::optional<QString> &stored, double fallback, NoForm);
    static QString encode(double value, NoForm);
};

// The name of the change a write of `key` sends ("settings/<key>"), which loaders list among the
// tables they read. Handles give it; nothing else builds it.
inline QString changeOf(const QString &key) { return table::kSettings + u'/' + key; }

// One untyped row of an area's table: what the registry's questions need.
struct KeyRow {
    const char *key;
    Scope scope;
};
struct FamilyRow {
    const char *prefix;
    Scope scope;
};

// A key known only at run time: a member of a family, or a section's rule.
template <typename T>
struct Member {
    using Value = T;
    QString key;
    typename Codec<T>::Fallback fallback;
    Scope scope;
    typename Codec<T>::Form form = Codec<T>::kForm;

    const QString &name() const { return key; }
    QString change() const { return changeOf(key); }
    T decode(const std::optional<QString> &stored) const { return Codec<T>::decode(stored, fallback, form); }
    QString encode(const T &value) const { return Codec<T>::encode(value, form); }
};

// One registry row.
template <typename T>
struct Setting {
    using Value = T;
    const char *key;
    typename Codec<T>::Fallback fallback;
    Scope scope;
    typename Codec<T>::Form form = Codec<T>::kForm;

    QString name() const { return QString::fromLatin1(key); }
    QString change() const { return changeOf(name()); }
    T decode(const std::optional<QString> &stored) const { return Codec<T>::decode(stored, fallback, form); }
    QString encode(const T &value) const { return Codec<T>::encode(value, form); }
    constexpr operator KeyRow() const { return {key, scope}; }
    operator Member<T>() const { return {name(), fallback, scope, form}; }
};

// Keys made of a prefix and a name or an id ("intro_" + section, "kanban_" + project id), all of
// one type, default and scope.
template <typename T>
struct Family {
    using Value = T;
    const char *prefix;
    typename Codec<T>::Fallback fallback;
    Scope scope;
    typename Codec<T>::Form form = Codec<T>::kForm;

    Member<T> operator()(const QString &suffix) const
    {
        return {QLatin1StringView(prefix) + suffix, fallback, scope, form};
    }
    Member<T> operator()(qint64 id) const { return (*this)(QString::number(id)); }
    // The suffix of a key of this family, or nothing for a key outside it.
    std::optional<QString> suffixOf(const QString &key) const
    {
        const QLatin1StringView p(prefix);
        if (key.size() <= p.size() || !key.startsWith(p))
            return std::nullopt;
        return key.mid(p.size());
    }
    // The change a write of any member sends matches this.
    QString change() const { return changeOf(QString::fromLatin1(prefix)) + u'*'; }
    constexpr operator FamilyRow() const { return {prefix, scope}; }
};

} // namespace vexo::settings
