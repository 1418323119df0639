// Small rules the dashboard's blocks show: greeting, streak, week chart, labels, quotes, clocks,
// countdown, quick-launch picks and the music player's address. Plain functions of their inputs
// so that each is tested without a view.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace vexo::dash {

// "Night shift, Sam?", "Good morning", …
QString greeting(int hour, const QString &userName);

// Days in a row with a journal entry, ending today or, while today has none, yesterday.
int journalStreak(const QSet<QString> &dayKeys, const QDate &today, int cap = 60);

// Weekday letter under bar i of `count` bars ending today (weekday 1 = Monday).
QString weekLetter(int i, int count, int todayWeekday);
QStringList weekLetters(int count, int todayWeekday);
// Bar height in px for one value of the per-day counts.
double weekBarHeight(int value, const QList<int> &perDay);

// "45m", "1h 5m".
QString minutesLabel(int minutes);
// "Q2 2026" for a quarterly goal, else the year.
QString goalPeriodLabel(const QString &period, int quarter, int year);
// Share of done milestones; without milestones 1 for a done goal and 0 otherwise.
double goalProgress(int milestones, int done, bool goalDone);
// Whole percent of pages read, none without pages.
std::optional<int> bookPercent(int pages, int pagesRead);
// Launcher ids of "12,x,7" → {12, 7}.
QList<qint64> parseGamePicks(const QString &text);
// 60 → "60", 62.5 → "62.5".
QString kgText(double kg);
// Number as JSON writes it back for a shopping item: 0 → "0", 2.0 → "2.0", 1.5 → "1.5".
QString quantityText(double q, bool wasInteger);

// ---- quotes ----
QStringList builtInQuotes();
// Non-blank lines of the stored text (untrimmed); empty when nothing usable.
QStringList quoteLines(const QString &stored);
// Entry shown on `today`: calendar days since 1 January, modulo the list's length.
int quoteIndex(const QDate &today, int count);
struct Quote {
    QString text;
    QString author;
};
Quote parseQuote(const QString &line);

// ---- clocks ----
QStringList defaultClocks();
struct ClockLine {
    QString zone;
    QString label;
};
ClockLine parseClockLine(const QString &line);
struct ZoneTime {
    QString tag;  // "", "yesterday" or "tomorrow"
    QString time; // "HH:mm"
};
// The time in the zone at `now`; none for an unknown zone.
std::optional<ZoneTime> inZone(const QString &zoneName, const QDateTime &now);

// ---- countdown ----
struct Countdown {
    QDate date;
    QString label;
};
// "2026-05-01|Trip"; none for blank text (the block keeps what it had) …
std::optional<Countdown> parseCountdown(const QString &stored);
int countdownDays(const QDate &today, const QDate &target);
QString countdownFigure(int days);
QString countdownCaption(int days, const QString &label);

// ---- music player ----
inline const QString kMusicDomain = QStringLiteral("spotify.com");
inline const QString kMusicPlayerHost = QStringLiteral("open.spotify.com");
const QStringList &musicKinds();
// Player address for a kind of the fixed set and an alphanumeric id; none otherwise.
std::optional<QString> musicEmbed(const QString &kind, const QString &id);
// A pasted link, URI or stored player address turned into the player address; none unless it
// is the service's own (its host or a subdomain) with a known kind and an alphanumeric id.
std::optional<QString> spotifyEmbedUrl(const QString &text);

} // namespace vexo::dash
