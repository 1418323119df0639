/*
 * Describes each section through one constant table indexed by the enum value, and decides when a
 * section may be used. Names, labels and groups are read straight from the table, and the reverse
 * lookup from a name scans it. A section rule combines a switch with an optional daily window,
 * compared in minutes since midnight. The text helpers convert the ends of such a window to and
 * from the hour:minute form.
 */
#include "core/records/sections.h"

namespace vexo {

namespace {
struct Info {
    const char *name;
    const char *label;
    NavGroup group;
};
// Rows must stand in the order of PortalSection, since the lookups index by int(s): events is 8,
// so row 8 holds "events" and "Calendar". A missing row would leave a null name at the end of the
// table.
const Info kInfo[kSectionCount] = {
    {"dashboard", "Dashboard", NavGroup::pinned},
    {"assistant", "Assistant", NavGroup::pinned},
    {"review", "Review", NavGroup::pinned},
    {"projects", "Projects", NavGroup::work}, // lint: not a table (section id)
    {"gaming", "Gaming", NavGroup::play},
    {"backlog", "Backlog", NavGroup::play},             // lint: not a table (section id)
    {"inventory", "Inventory", NavGroup::life},         // lint: not a table (section id)
    {"subscriptions", "Subscriptions", NavGroup::life}, // lint: not a table (section id)
    {"events", "Calendar", NavGroup::work},             // lint: not a table (section id)
    {"finances", "Finances", NavGroup::life},
    {"habits", "Habits", NavGroup::life}, // lint: not a table (section id)
    {"workout", "Workout", NavGroup::life},
    {"cooking", "Cooking", NavGroup::life},
    {"journal", "Journal", NavGroup::life}, // lint: not a table (section id)
    {"goals", "Goals", NavGroup::work},     // lint: not a table (section id)
    {"focus", "Focus", NavGroup::work},
    {"meetings", "Meetings", NavGroup::work}, // lint: not a table (section id)
};
} // namespace

const QList<PortalSection> &allSections()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const QList<PortalSection> all = [] {
        QList<PortalSection> l;
        for (int i = 0; i < kSectionCount; ++i)
            l << PortalSection(i);
        return l;
    }();
    return all;
}

QString sectionName(PortalSection s) { return QString::fromLatin1(kInfo[int(s)].name); }
QString sectionLabel(PortalSection s) { return QString::fromLatin1(kInfo[int(s)].label); }
NavGroup sectionGroup(PortalSection s) { return kInfo[int(s)].group; }

std::optional<PortalSection> sectionFromName(const QString &name)
{
    for (int i = 0; i < kSectionCount; ++i)
        if (name == QLatin1String(kInfo[i].name))
            return PortalSection(i);
    return std::nullopt;
}

QString navGroupName(NavGroup g)
{
    switch (g) {
    case NavGroup::pinned:
        return QStringLiteral("pinned");
    case NavGroup::work:
        return QStringLiteral("work");
    case NavGroup::life:
        return QStringLiteral("life");
    case NavGroup::play:
        return QStringLiteral("play");
    }
    return {};
}

QString SectionRule::windowLabel() const
{
    // A window needs both ends. With one missing there is no label, matching availableAt, which
    // then sets no time limit.
    if (!from || !to)
        return {};
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(from->hour) + QLatin1Char(':') + two(from->minute) + QChar(0x2013) + two(to->hour) + QLatin1Char(':') +
           two(to->minute);
}

bool SectionRule::availableAt(const QTime &t) const
{
    if (!enabled)
        return false;
    if (!from || !to)
        return true;
    const qint64 f = from->minutes(), e = to->minutes(), m = t.hour() * 60 + t.minute();
    // Equal ends mean the whole day, not an empty window; the wrapped test below would give the
    // same answer.
    if (f == e)
        return true;
    // The start is included and the end is not: with 9:00 to 17:00, minute 540 is inside and
    // minute 1020 is outside.
    if (f < e)
        return f <= m && m < e;
    // The window passes midnight. For 22:00 to 6:00, f is 1320 and e is 360, so 23:30 (1410) and
    // 5:59 (359) are inside while 6:00 is outside.
    return m >= f || m < e;
}

std::optional<DayTime> parseDayTime(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okH = false, okM = false;
    const int h = parts.value(0).toInt(&okH);
    const int m = parts.value(1).toInt(&okM);
    if (!okH || !okM)
        return std::nullopt;
    return DayTime{h, m};
}

QString formatDayTime(const std::optional<DayTime> &t)
{
    if (!t)
        return {};
    // The hour is not padded here, unlike in windowLabel: 7 and 5 give "7:05", which parseDayTime
    // reads back to the same pair.
    return QString::number(t->hour) + QLatin1Char(':') + QStringLiteral("%1").arg(t->minute, 2, 10, QLatin1Char('0'));
}

} // namespace vexo
