// The workout section's setting: one routine for every day ("same", also when missing) or one
// per weekday ("perday", the only value that selects it).
#pragma once

#include <QString>

namespace vexo::workout_settings {

inline const QString kModeKey = QStringLiteral("workout_mode");
inline const QString kModeSame = QStringLiteral("same"); // the default
inline const QString kModePerDay = QStringLiteral("perday");

} // namespace vexo::workout_settings
