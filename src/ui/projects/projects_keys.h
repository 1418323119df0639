// Setting keys of the projects section, with their defaults.
#pragma once

#include <QString>

namespace vexo::projects {

// The grid's card style by name: "squared", "card" or "spotlight"; anything else reads as card.
inline const QString kCardStyleKey = QStringLiteral("project_card_style");
inline const QString kCardStyleDefault = QStringLiteral("card");

} // namespace vexo::projects
