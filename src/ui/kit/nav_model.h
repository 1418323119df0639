// The shell's navigation state without any widgets: the user's section order, the shown view,
// the back history and the views created so far.
#pragma once

#include "core/records/sections.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTime>
#include <optional>

namespace vexo {

inline constexpr int kSettingsIdx = 17;  // the view index of Settings, after the 17 sections
inline constexpr int kHistoryLimit = 25; // entries kept for Back

// Glyph name of a section's icon, and of Settings.
QString sectionIcon(PortalSection s);
QString viewIcon(int index);
QString viewLabel(int index); // section label, or "Settings"

// The stored section_order read into a complete order: dashboard first, then the valid,
// distinct names in their stored order, then every section left out, in declared order.
QList<PortalSection> parseSectionOrder(const std::optional<QString> &stored);

// Availability under the shell's rules: a section without a rule is available.
bool sectionAvailable(const QHash<PortalSection, SectionRule> &rules, PortalSection s, const QTime &at);

class NavState {
public:
    int index() const { return m_index; }
    const QList<int> &history() const { return m_history; }
    const QSet<int> &visited() const { return m_visited; }

    // Moves to a view; false when it is the one shown (nothing changes then).
    bool go(int index);
    // Returns to the previous view; false when there is none.
    bool back();
    // A switched-off section, or one outside its window, gives way to the dashboard (no history
    // entry). True when the index changed.
    bool fallBack(const QHash<PortalSection, SectionRule> &rules, const QTime &at);

private:
    int m_index = 0;
    QList<int> m_history;
    QSet<int> m_visited{0};
};

} // namespace vexo
