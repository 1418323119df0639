/*
 * Works out the journal's figures from plain values, copies picked photos and assembles the
 * snapshot the section shows. loadJournalSnapshot awaits the database read, moves the results into
 * a snapshot and then awaits the streak, which is counted on another thread; journalLoader wraps
 * this for reloads tied to the journal table. The figure functions take their data as arguments
 * and keep no state between calls.
 */
#include "ui/journal/journal_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "core/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <stdexcept>

namespace vexo {

// The streak count calls this off the interface thread, so it must not come to depend on interface
// state.
QString journalDayKey(const QDate &day) { return habitDayKey(day); }

int journalStreak(const QSet<QString> &days, const QDate &today)
{
    // A missing entry today does not end the streak. With entries on the 12th to 14th and none on
    // the 15th, today, the count is 3; without the 14th too it is 0.
    QDate d = today;
    if (!days.contains(journalDayKey(d)))
        d = d.addDays(-1);
    int count = 0;
    while (days.contains(journalDayKey(d))) {
        ++count;
        d = d.addDays(-1);
    }
    return count;
}

QString journalStreakChip(int streak)
{
    if (streak <= 0)
        return {};
    return QStringLiteral("🔥 %1 day%2").arg(streak).arg(streak == 1 ? QString() : QStringLiteral("s"));
}

JournalMonthStats journalMonthStats(const QList<JournalEntry> &entries, const QDate &month)
{
    // The month is padded to two digits to match the day keys. Unpadded, January's "2025-1" would
    // also match October to December.
    const QString prefix = QStringLiteral("%1-%2").arg(month.year()).arg(month.month(), 2, 10, QLatin1Char('0'));
    JournalMonthStats s;
    int moods = 0;
    int sum = 0;
    for (const JournalEntry &e : entries) {
        if (!e.day.startsWith(prefix))
            continue;
        ++s.entries;
        // An entry without a mood counts as an entry but stays out of the average: moods 4, 5 and
        // 0 give 3 entries and "4.5".
        if (e.mood > 0) {
            ++moods;
            sum += e.mood;
        }
    }
    s.avgMood = moods == 0 ? QStringLiteral("—") : QString::number(double(sum) / moods, 'f', 1);
    return s;
}

QList<std::optional<QDate>> journalMonthCells(const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    QList<std::optional<QDate>> cells;
    // dayOfWeek is 1 for Monday, so a month starting on a Wednesday gets two empty slots. The last
    // week is not filled up.
    for (int i = 1; i < first.dayOfWeek(); ++i)
        cells << std::nullopt;
    for (int d = 0; d < first.daysInMonth(); ++d)
        cells << first.addDays(d);
    return cells;
}

const QList<Mood> &journalMoods()
{
    // Keep these in order and without gaps: journalMoodEmoji finds mood 4 at index 3, and its
    // upper bound must follow the list's length.
    static const QList<Mood> moods{{1, QStringLiteral("Awful"), QStringLiteral("😖")},
                                   {2, QStringLiteral("Meh"), QStringLiteral("😕")},
                                   {3, QStringLiteral("Okay"), QStringLiteral("😐")},
                                   {4, QStringLiteral("Good"), QStringLiteral("🙂")},
                                   {5, QStringLiteral("Great"), QStringLiteral("😄")}};
    return moods;
}

QString journalMoodEmoji(int mood)
{
    return mood >= 1 && mood <= 5 ? journalMoods()[mood - 1].emoji : QStringLiteral("📄");
}

QString copyJournalPhoto(const QString &picked, const QString &notesDir, const QString &dayKey)
{
    const QString name = QFileInfo(picked).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw std::runtime_error("That file has no usable name.");
    QDir dir(notesDir);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error("The notes folder could not be made.");
    // Resolved only once the folder exists, as canonicalFilePath is empty for a missing path.
    const QString root = QFileInfo(dir.absolutePath()).canonicalFilePath();
    const QFileInfo src(name);
    const QString base = src.completeBaseName();
    const QString suffix = src.suffix().isEmpty() ? QString() : QStringLiteral(".") + src.suffix();
    constexpr qint64 kTags = 2176782336; // 36^6
    // The draw stays below 36^6, so six base-36 digits are enough; 35 becomes "00000z".
    const QString tag =
        QString::number(QRandomGenerator::system()->bounded(kTags), 36).rightJustified(6, QLatin1Char('0'));
    QString target;
    for (int n = 1;; ++n) {
        // One arg call with all the strings fills the places in a single pass, so a "%1" inside
        // the picked file's name stays as it is.
        const QString candidate =
            QStringLiteral("journal_%1_%2_%3%4%5")
                .arg(dayKey, tag, base, n == 1 ? QString() : QStringLiteral("_%1").arg(n), suffix);
        target = dir.absoluteFilePath(candidate);
        if (!QFileInfo::exists(target))
            break;
    }
    // The copy's folder, resolved, must be the notes folder itself.
    if (QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() != root)
        throw std::runtime_error("The photo would land outside the notes folder.");
    // QFile::copy refuses to overwrite, so a file that appears after the exists check makes the
    // copy fail and is not lost.
    if (!QFile::copy(picked, target))
        throw std::runtime_error("The photo could not be copied.");
    return target;
}

QCoro::Task<JournalSnapshotPtr> loadJournalSnapshot(QDate today, QDate month)
{
    auto snap = std::make_shared<JournalSnapshot>();
    snap->today = today;
    snap->month = QDate(month.year(), month.month(), 1);
    // One entry more than the list shows, because today's may be among the newest and is left out
    // there.
    JournalReads r = co_await ops::readJournal(AppDb::instance(), today, month, kJournalEarlierShown + 1);
    snap->todayEntry = std::move(r.today);
    snap->recent = std::move(r.recent);
    snap->monthEntries = std::move(r.month);
    // Thousands of days in a row: counted off the interface thread.
    auto streak = offUiThread([run = std::move(r.run), today] { return journalStreak(run, today); });
    snap->streak = co_await std::move(streak);
    co_return snap;
}

SectionLoader<JournalSnapshotPtr> journalLoader(std::function<QDate()> month)
{
    // The clock and month() are asked on each load, so a reload after midnight or a change of
    // month reads the right days.
    return {{table::kJournal}, true, [month = std::move(month)](LiveReload::Ticket) {
                return loadJournalSnapshot(Clock::current().date(), month());
            }};
}

} // namespace vexo
