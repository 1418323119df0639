// The values of the projects section's settings; the keys are in the settings registry.
#pragma once

#include "core/settings/projects_settings.h"

#include <QString>

namespace vexo::projects {

// A project's kanban setting: "true" shows its to-dos as a board, anything else (or nothing) a list.
inline const QString kKanbanOn = QStringLiteral("true");
inline const QString kKanbanOff = QStringLiteral("false");

} // namespace vexo::projects
