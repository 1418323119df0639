/*
 * Turns stored text, counts and dates into the labels, figures and addresses the blocks show. The
 * current date or time comes in as an argument, never from the system clock. Quotes, clocks and
 * the countdown share one stored form, fields split by a bar, and their parsers ignore what
 * follows a second bar. A pasted music link is reduced to a kind and an id by spotifyEmbedUrl, and
 * musicEmbed builds a new address from just those two.
 */
#include "ui/dashboard/dash_rules.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace vexo::dash {

QString greeting(int hour, const QString &userName)
{
    // A blank name drops the comma too, so hour 3 without a name gives "Night shift?".
    const QString name = userName.trimmed();
    const QString suffix = name.isEmpty() ? QString() : QStringLiteral(", ") + name;
    if (hour < 6)
        return QStringLiteral("Night shift") + suffix + QStringLiteral("?");
    if (hour < 12)
        return QStringLiteral("Good morning") + suffix;
    if (hour < 18)
        return QStringLiteral("Good afternoon") + suffix;
    return QStringLiteral("Good evening") + suffix;
}

// Counts backwards from the newest eligible day until a key is missing or cap is reached. With
// entries on the 8th and 9th and today the 10th, the count starts at the 9th and gives 2; without
// the 9th it is 0. Keys must be in yyyy-MM-dd form to match.
int journalStreak(const QSet<QString> &dayKeys, const QDate &today, int cap)
{
    auto key = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    QDate cursor = today;
    if (!dayKeys.contains(key(cursor)))
        cursor = cursor.addDays(-1);
    int streak = 0;
    // Calendar days, not 24-hour steps: a day of 23 or 25 hours must not skip or repeat a key.
    while (streak < cap && dayKeys.contains(key(cursor))) {
        ++streak;
        cursor = cursor.addDays(-1);
    }
    return streak;
}

QString weekLetter(int i, int count, int todayWeekday)
{
    static const char *letters[] = {"M", "T", "W", "T", "F", "S", "S"};
    // The last bar is today, and each bar to its left is one day earlier. The remainder can be
    // negative in C++, hence the added 7: for bar 0 of 7 on a Wednesday (3), 3 - 1 - 6 = -4
    // becomes 3, a Thursday.
    const int idx = (((todayWeekday - 1 - (count - 1 - i)) % 7) + 7) % 7;
    return QString::fromLatin1(letters[idx]);
}

QStringList weekLetters(int count, int todayWeekday)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << weekLetter(i, count, todayWeekday);
    return out;
}

double weekBarHeight(int value, const QList<int> &perDay)
{
    // Starting at 1 and clamping to at least 1 keeps the division valid for an empty or all-zero
    // week. A zero value still gets a 6 px stub; 3 against a maximum of 6 gives 14 + 6 = 20 px.
    int top = 1;
    if (!perDay.isEmpty())
        top = std::clamp(*std::max_element(perDay.begin(), perDay.end()), 1, 999);
    return double(value) / top * 28.0 + 6.0;
}

QString minutesLabel(int minutes)
{
    // Exactly 60 already takes the hour form, "1h 0m".
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QString goalPeriodLabel(const QString &period, int quarter, int year)
{
    if (period == QLatin1String("quarter"))
        return QStringLiteral("Q%1 %2").arg(quarter).arg(year);
    return QString::number(year);
}

double goalProgress(int milestones, int done, bool goalDone)
{
    // The goal's own done flag counts only when there are no milestones; otherwise the ratio alone
    // decides, and it is not clamped here.
    if (milestones <= 0)
        return goalDone ? 1.0 : 0.0;
    return double(done) / milestones;
}

std::optional<int> bookPercent(int pages, int pagesRead)
{
    if (pages <= 0)
        return std::nullopt;
    // Clamping keeps a pagesRead beyond the book's length at 100. Halves round up: 1 page of 8 is
    // 12.5, shown as 13.
    const double share = std::clamp(double(pagesRead) / pages, 0.0, 1.0);
    return int(std::lround(share * 100));
}

QList<qint64> parseGamePicks(const QString &text)
{
    QList<qint64> out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        // The flag tells a real id 0 from a failed parse. Empty text yields one empty piece, which
        // fails, so the list stays empty; order and duplicates are kept.
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (ok)
            out << id;
    }
    return out;
}

QString kgText(double kg)
{
    // Whole weights lose the decimal point; others are rounded to one decimal, so 59.96 reads
    // "60.0".
    if (std::floor(kg) == kg)
        return QString::number(qint64(kg));
    return QString::number(kg, 'f', 1);
}

QString quantityText(double q, bool wasInteger)
{
    if (wasInteger)
        return QString::number(qint64(q));
    // A whole value that was stored as a double keeps its ".0", so its text still differs from an
    // integer's.
    if (std::floor(q) == q)
        return QString::number(q, 'f', 1);
    // Twelve significant digits hide binary noise: 0.1 + 0.2 prints as "0.3".
    return QString::number(q, 'g', 12);
}

// ---- quotes ----

QStringList builtInQuotes()
{
    return {
        QStringLiteral("We are what we repeatedly do. Excellence, then, is not an act, but a habit.|Will Durant"),
        QStringLiteral("The secret of getting ahead is getting started.|Mark Twain"),
        QStringLiteral("Simplicity is prerequisite for reliability.|Edsger W. Dijkstra"),
        QStringLiteral("It does not matter how slowly you go as long as you do not stop.|Confucius"),
        QStringLiteral("Make it work, make it right, make it fast.|Kent Beck"),
        QStringLiteral("Small deeds done are better than great deeds planned.|Peter Marshall"),
        QStringLiteral("Well begun is half done.|Proverb"),
    };
}

QStringList quoteLines(const QString &stored)
{
    QStringList out;
    if (stored.trimmed().isEmpty())
        return out;
    // Kept lines may still end in a carriage return from Windows line endings; parseQuote trims it
    // away.
    for (const QString &line : stored.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

// An empty list also gives 0, so the caller must check the count before indexing. On 10 January
// with 7 quotes, 9 % 7 picks entry 2.
int quoteIndex(const QDate &today, int count)
{
    if (count <= 0)
        return 0;
    const qint64 d = QDate(today.year(), 1, 1).daysTo(today);
    return int(d % count);
}

Quote parseQuote(const QString &line)
{
    // Without a bar the whole line is the text and the author stays empty.
    const QStringList parts = line.split(QLatin1Char('|'));
    return {parts.value(0).trimmed(), parts.size() > 1 ? parts.at(1).trimmed() : QString()};
}

// ---- clocks ----

QStringList defaultClocks()
{
    return {QStringLiteral("America/Los_Angeles|SF"), QStringLiteral("America/New_York|NYC"),
            QStringLiteral("Asia/Tokyo|Tokyo")};
}

ClockLine parseClockLine(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char('|'));
    ClockLine c;
    c.zone = parts.value(0).trimmed();
    // A bar with nothing after it counts as a chosen, empty label. Only a line without a bar takes
    // its label from the zone, so "America/New_York" becomes "New York".
    if (parts.size() > 1) {
        c.label = parts.at(1).trimmed();
    } else {
        c.label = parts.value(0).split(QLatin1Char('/')).last();
        c.label.replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    return c;
}

std::optional<ZoneTime> inZone(const QString &zoneName, const QDateTime &now)
{
    if (zoneName.isEmpty())
        return std::nullopt;
    const QTimeZone tz(zoneName.toUtf8());
    if (!tz.isValid())
        return std::nullopt;
    const QDateTime there = now.toTimeZone(tz);
    // The tag compares calendar dates, not elapsed hours, with now read in its own time zone. At
    // 23:00 in New York in summer it is 12:00 on the next date in Tokyo, so days is 1 and the tag
    // "tomorrow".
    const qint64 days = now.date().daysTo(there.date());
    ZoneTime out;
    if (days < 0)
        out.tag = QStringLiteral("yesterday");
    else if (days > 0)
        out.tag = QStringLiteral("tomorrow");
    out.time = there.toString(QStringLiteral("HH:mm"));
    return out;
}

// ---- countdown ----

std::optional<Countdown> parseCountdown(const QString &stored)
{
    // Only blank text gives none. Text with an unreadable date still returns a Countdown, with an
    // invalid date and whatever label it had, so callers must check the date.
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    const QStringList parts = stored.split(QLatin1Char('|'));
    Countdown c;
    const QString d = parts.value(0).trimmed();
    // The first ten characters are enough for a full timestamp too, and its date is taken as
    // written, without time zone conversion. The ISO parse below is the fallback when they don't
    // form a date.
    c.date = QDate::fromString(d.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!c.date.isValid()) {
        const QDateTime dt = QDateTime::fromString(d, Qt::ISODateWithMs);
        c.date = dt.isValid() ? dt.date() : QDate();
    }
    c.label = parts.size() > 1 ? parts.at(1).trimmed() : QString();
    return c;
}

// Negative once the target has passed. An invalid date on either side gives 0, which
// countdownFigure shows as "Today", so validity has to be checked beforehand.
int countdownDays(const QDate &today, const QDate &target) { return int(today.daysTo(target)); }

// The sign is dropped here because countdownCaption words it: -3 reads "3" above "days since".
QString countdownFigure(int days) { return days == 0 ? QStringLiteral("Today") : QString::number(std::abs(days)); }

QString countdownCaption(int days, const QString &label)
{
    // On the day itself the label stands alone, and an empty one stays empty instead of becoming
    // "it".
    if (days == 0)
        return label;
    return (days < 0 ? QStringLiteral("days since ") : QStringLiteral("days to ")) +
           (label.isEmpty() ? QStringLiteral("it") : label);
}

// ---- music player ----

const QStringList &musicKinds()
{
    static const QStringList kinds{QStringLiteral("playlist"), QStringLiteral("album"),   QStringLiteral("track"),
                                   QStringLiteral("artist"),   QStringLiteral("episode"), QStringLiteral("show")};
    return kinds;
}

std::optional<QString> musicEmbed(const QString &kind, const QString &id)
{
    // Kind and id go into the path unescaped, so the kind must match the fixed list exactly, case
    // included, and an id containing a slash or question mark is refused.
    static const QRegularExpression alnum(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
    if (!musicKinds().contains(kind) || !alnum.match(id).hasMatch())
        return std::nullopt;
    return QStringLiteral("https://") + kMusicPlayerHost + QStringLiteral("/embed/") + kind + QLatin1Char('/') + id +
           QStringLiteral("?utm_source=generator");
}

std::optional<QString> spotifyEmbedUrl(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The URI form is kind and id after the prefix, as in spotify:track:abc. One with an unknown
    // kind or no id ends here and is not tried as a web address.
    if (text.startsWith(QLatin1String("spotify:"))) {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() > 2 && musicKinds().contains(parts.at(1)))
            return musicEmbed(parts.at(1), parts.at(2));
        return std::nullopt;
    }
    // A pasted or stored player address goes through the same reading as a share link, so
    // nothing but the service's host with a known kind and a plain id ever reaches the view.
    const QString withScheme = text.startsWith(QLatin1String("http")) ? text : QStringLiteral("https://") + text;
    // The prefix test above only decides whether to add a scheme; the parsed scheme is checked
    // next. Strict mode rejects malformed text instead of repairing it.
    const QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    // Port -1 means the address named none.
    if (!url.userInfo().isEmpty() || (url.port() != -1 && url.port() != 443 && url.port() != 80))
        return std::nullopt;
    const QString host = url.host().toLower();
    // The leading dot makes this a true subdomain test: open.spotify.com passes, notspotify.com
    // does not.
    if (host != kMusicDomain && !host.endsWith(QLatin1Char('.') + kMusicDomain))
        return std::nullopt;
    QStringList segs = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Scanning for the kind skips leading segments, so /embed/album/abc and /album/abc give the
    // same result. The bound leaves room for the id after it, and the first known kind decides
    // even when its id is refused.
    for (int i = 0; i + 1 < segs.size(); ++i) {
        if (musicKinds().contains(segs.at(i)))
            return musicEmbed(segs.at(i), segs.at(i + 1));
    }
    return std::nullopt;
}

} // namespace vexo::dash
