// Setting keys of the projects section, with their defaults.
#pragma once

#include <QString>

namespace vexo::projects {

// The grid's card style by name: "squared", "card" or "spotlight"; anything else reads as card.
inline const QString kCardStyleKey = QStringLiteral("project_card_style");
inline const QString kCardStyleDefault = QStringLiteral("card");

} // namespace vexo::projects

namespace vexo::projects {

// Per project: "true" shows its to-dos as a board, anything else (or nothing) as a list.
inline QString kanbanKey(qint64 projectId) { return QStringLiteral("kanban_") + QString::number(projectId); }
inline const QString kKanbanOn = QStringLiteral("true");
inline const QString kKanbanOff = QStringLiteral("false");

} // namespace vexo::projects
