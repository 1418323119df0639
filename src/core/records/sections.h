// The 17 sections, their sidebar groups and the per-section rule (switch and daily window).
#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace vexo {

enum class PortalSection {
    dashboard,
    assistant,
    review,
    projects,
    gaming,
    backlog,
    inventory,
    subscriptions,
    events,
    finances,
    habits,
    workout,
    cooking,
    journal,
    goals,
    focus,
    meetings,
};
inline constexpr int kSectionCount = 17;

enum class NavGroup { pinned, work, life, play };

const QList<PortalSection> &allSections();
QString sectionName(PortalSection s);  // "events"
QString sectionLabel(PortalSection s); // "Calendar"
std::optional<PortalSection> sectionFromName(const QString &name);
NavGroup sectionGroup(PortalSection s);
QString navGroupName(NavGroup g);

// A time of day as stored: hour and minute, without a range check.
struct DayTime {
    int hour = 0;
    int minute = 0;
    // Stored hours and minutes have no range test; 64-bit so that any stored pair adds up.
    qint64 minutes() const { return qint64(hour) * 60 + minute; }
    bool operator==(const DayTime &) const = default;
};

struct SectionRule {
    bool enabled = true;
    std::optional<DayTime> from;
    std::optional<DayTime> to;

    QString windowLabel() const;
    bool availableAt(const QTime &t) const;
    bool operator==(const SectionRule &) const = default;
};

// "7:05" → 07:05; anything else → none.
std::optional<DayTime> parseDayTime(const QString &text);
QString formatDayTime(const std::optional<DayTime> &t); // "7:05", or empty

} // namespace vexo
