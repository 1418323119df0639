// The projects section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

#include <QString>

namespace vexo::projects {

// The grid's card style by name: "squared", "card" or "spotlight"; anything else reads as card.
inline constexpr char kCardStyleKey[] = "project_card_style";
inline constexpr char kCardStyleDefault[] = "card";
// The project runner's tool: the full path of the flutter command on this device.
inline constexpr char kFlutterPath[] = "flutter_path";
// Per project: "kanban_" + id holds "true" for a board of its to-dos, anything else a list.
inline constexpr char kKanbanPrefix[] = "kanban_";
// Per project: "store_stats_" + id holds the app stores' latest figures as JSON.
inline constexpr char kStoreStatsPrefix[] = "store_stats_";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kCardStyleKey, kCardStyleDefault, Scope::Synced},
    {kFlutterPath, nullptr, Scope::DeviceLocal},
};
inline constexpr settings::Family kFamilies[] = {
    {kKanbanPrefix, Scope::Synced},
    {kStoreStatsPrefix, Scope::Synced},
};

inline QString kanbanKey(qint64 projectId) { return QLatin1String(kKanbanPrefix) + QString::number(projectId); }
inline QString storeStatsKey(qint64 projectId) { return QLatin1String(kStoreStatsPrefix) + QString::number(projectId); }

} // namespace vexo::projects
