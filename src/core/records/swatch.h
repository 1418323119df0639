// A colour as the record layer knows it: either a fixed ARGB value or one of the palette's named
// entries, which the interface resolves in the current theme (core has no notion of themes).
#pragma once

#include <QString>

namespace vexo {

struct Swatch {
    quint32 argb = 0; // used when role is empty
    QString role;     // palette entry name ("faint", "warn", ...), empty for a fixed colour

    static Swatch fixed(quint32 argb) { return Swatch{argb, {}}; }
    static Swatch palette(const char *name) { return Swatch{0, QString::fromLatin1(name)}; }
    bool isPalette() const { return !role.isEmpty(); }
    bool operator==(const Swatch &) const = default;
};

} // namespace vexo
