// The journal's figures, without widgets: the day streak, a month's statistics and grid, the
// moods, and where a picked photo is copied to.
#pragma once

#include "core/records/tracking.h"
#include "ui/kit/section_loader.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

QString journalDayKey(const QDate &day);

// Days in a row with an entry, counted back from today, or from yesterday when today has none.
int journalStreak(const QSet<QString> &days, const QDate &today);
// "🔥 1 day", "🔥 5 days"; empty when there is no streak.
QString journalStreakChip(int streak);

struct JournalMonthStats {
    int entries = 0;
    QString avgMood; // "4.5", or "—" without a mood
};
JournalMonthStats journalMonthStats(const QList<JournalEntry> &entries, const QDate &month);

// The month grid: one empty slot per weekday before the 1st (Monday first), then each day.
QList<std::optional<QDate>> journalMonthCells(const QDate &month);

struct Mood {
    int value;
    QString name;
    QString emoji;
};
const QList<Mood> &journalMoods();  // 1 .. 5
QString journalMoodEmoji(int mood); // "📄" for no mood

// How many earlier entries the section lists.
inline constexpr int kJournalEarlierShown = 30;

// What the section shows: today's entry, the newest entries, the entries of the month on show,
// and the streak.
struct JournalSnapshot {
    QDate today;
    QDate month; // the first day of the month read
    std::optional<JournalEntry> todayEntry;
    QList<JournalEntry> recent; // newest first: the earlier list and today's
    QList<JournalEntry> monthEntries;
    int streak = 0;
};
using JournalSnapshotPtr = std::shared_ptr<const JournalSnapshot>;
QCoro::Task<JournalSnapshotPtr> loadJournalSnapshot(QDate today, QDate month);
// The section's loader; `month` answers the month on show.
SectionLoader<JournalSnapshotPtr> journalLoader(std::function<QDate()> month);

// Copies `picked` into `notesDir` as "journal_<day>_<tag>_<file name>", never over an existing
// file. The tag (six random letters and digits) keeps apart two devices' photos of one name on
// one day, which sync brings into one folder; a taken name gets "_2", "_3", … before its suffix.
// The name is the picked path's last component only, and the copy must land inside `notesDir`.
// Returns the copy's full path; throws std::runtime_error with a message for the user otherwise.
QString copyJournalPhoto(const QString &picked, const QString &notesDir, const QString &dayKey);

} // namespace vexo
