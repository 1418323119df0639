// The one-time introductions of sections and the cheat sheet of keyboard shortcuts: fixed texts.
#pragma once

#include "core/records/sections.h"

#include <QList>
#include <QString>
#include <optional>

namespace vexo {

struct IntroPoint {
    QString glyph;
    QString text;
};

struct SectionIntroText {
    QString headline;
    QList<IntroPoint> points;
};

// The introduction of a section, or none for the sections that have none.
std::optional<SectionIntroText> sectionIntroFor(PortalSection section);

struct Hotkey {
    QString keys; // as shown, "Ctrl+Shift+N"
    QString text;
};

struct HotkeyGroup {
    QString title;
    QList<Hotkey> keys;
};

const QList<HotkeyGroup> &hotkeyGroups();
// The caps a key text is drawn as: one cap for a phrase, else one per "+"-separated part.
QStringList hotkeyCaps(const QString &keys);

} // namespace vexo
