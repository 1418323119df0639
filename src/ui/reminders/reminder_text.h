// The reminder views' rules that need no widget: relative labels, moment texts, the presets and
// the custom interval field.
#pragma once

#include <QDateTime>
#include <QString>

namespace vexo {

// "overdue", "in 59m", "in 1h", "tomorrow" (24 to 48 hours ahead), "in 2d".
QString relativeLabel(const QDateTime &moment, const QDateTime &now);

// "Tue 10 Mar 2026 · 09:00" (the dialog) and "Tue 10 Mar · 09:00" (the tile).
QString dialogMomentText(const QDateTime &moment);
QString tileMomentText(const QDateTime &moment);

enum class ReminderPreset { inOneHour, tonight, tomorrowMorning, nextWeek };
QString presetLabel(ReminderPreset preset);
QDateTime presetMoment(ReminderPreset preset, const QDateTime &now);

inline constexpr qint64 kMinInterval = 1;
inline constexpr qint64 kMaxInterval = 999;
// The interval a typed text stands for: trimmed, a whole number held between 1 and 999; text
// that is no number gives 1.
qint64 intervalFromText(const QString &text);

} // namespace vexo
