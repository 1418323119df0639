/*
 * Maps view indexes to icons and labels, completes the stored section order and moves the shell
 * between views. A view index is a section's enum value, or kSettingsIdx for Settings, so the
 * casts here hold only while the enum's numbering keeps in step with it. In NavState, go and back
 * change the index together with the history and the visited set, while fallBack changes the index
 * alone.
 */
#include "ui/kit/nav_model.h"

namespace vexo {

QString sectionIcon(PortalSection s)
{
    using S = PortalSection;
    switch (s) {
    case S::dashboard:
        return QStringLiteral("space_dashboard_rounded");
    case S::assistant:
        return QStringLiteral("auto_awesome_rounded");
    case S::review:
        return QStringLiteral("insights_rounded");
    case S::projects:
        return QStringLiteral("rocket_launch_rounded");
    case S::gaming:
        return QStringLiteral("sports_esports_rounded");
    case S::backlog:
        return QStringLiteral("videogame_asset_rounded");
    case S::inventory:
        return QStringLiteral("inventory_2_rounded");
    case S::subscriptions:
        return QStringLiteral("autorenew_rounded");
    case S::events:
        return QStringLiteral("calendar_month_rounded");
    case S::finances:
        return QStringLiteral("savings_rounded");
    case S::habits:
        return QStringLiteral("local_fire_department_rounded");
    case S::workout:
        return QStringLiteral("fitness_center_rounded");
    case S::cooking:
        return QStringLiteral("restaurant_rounded");
    case S::journal:
        return QStringLiteral("history_edu_rounded");
    case S::goals:
        return QStringLiteral("flag_rounded");
    case S::focus:
        return QStringLiteral("timer_rounded");
    case S::meetings:
        return QStringLiteral("mic_rounded");
    }
    // Reached only by a value the switch doesn't list, such as one cast from an index out of
    // range; the name is then empty.
    return {};
}

QString viewIcon(int index)
{
    if (index == kSettingsIdx)
        return QStringLiteral("settings_rounded");
    return sectionIcon(PortalSection(index));
}

QString viewLabel(int index)
{
    if (index == kSettingsIdx)
        return QStringLiteral("Settings");
    return sectionLabel(PortalSection(index));
}

QList<PortalSection> parseSectionOrder(const std::optional<QString> &stored)
{
    QList<PortalSection> order{PortalSection::dashboard};
    if (stored && !stored->isEmpty()) {
        for (const QString &part : stored->split(QLatin1Char(','))) {
            // Unknown names and repeats are dropped, and dashboard is already in the list, so
            // "goals,dashboard,goals" gives dashboard, goals, then the rest.
            const auto s = sectionFromName(part.trimmed());
            if (!s || order.contains(*s))
                continue;
            order << *s;
        }
    }
    for (PortalSection s : allSections())
        if (!order.contains(s))
            order << s;
    return order;
}

bool sectionAvailable(const QHash<PortalSection, SectionRule> &rules, PortalSection s, const QTime &at)
{
    auto it = rules.constFind(s);
    return it == rules.constEnd() || it->availableAt(at);
}

bool NavState::go(int index)
{
    if (index == m_index || index < 0 || index > kSettingsIdx)
        return false;
    m_history << m_index;
    // The oldest entries go first: a 26th pushes out the one at the front.
    while (m_history.size() > kHistoryLimit)
        m_history.removeFirst();
    m_index = index;
    m_visited.insert(index);
    return true;
}

bool NavState::back()
{
    if (m_history.isEmpty())
        return false;
    // The view being left is not recorded, so a second call goes one step further back.
    m_index = m_history.takeLast();
    m_visited.insert(m_index);
    return true;
}

bool NavState::fallBack(const QHash<PortalSection, SectionRule> &rules, const QTime &at)
{
    // The dashboard (0) and Settings (17) never give way; only 1 to 16 are checked against the
    // rules.
    if (m_index < 1 || m_index >= kSettingsIdx)
        return false;
    if (sectionAvailable(rules, PortalSection(m_index), at))
        return false;
    // 0 is in m_visited from the start and is never removed, so no insert is needed.
    m_index = 0;
    return true;
}

} // namespace vexo
