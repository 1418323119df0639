/*
 * Checks the functions that turn dates, numbers and stored text into what the dashboard's blocks
 * display. Each test passes in its own hour, date or moment instead of reading the clock, so
 * results don't depend on the day of the run. Parsers are tried with blank or malformed text
 * beside good input, because an empty result and a partly filled one mean different things to a
 * caller. Music links run through a table of cases, where a row holds either the exact player
 * address expected or null for a refusal.
 */
#include "support/case_name.h"
#include "ui/dashboard/dash_rules.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::dash;

TEST(DashRules, GreetingAtTheBoundaries)
{
    // Hours 5 and 6 sit on either side of the change from night to morning, and 17 and 18 on
    // either side of afternoon to evening, so shifting one of these limits by an hour fails here.
    EXPECT_EQ(greeting(5, QStringLiteral("Sam")), QStringLiteral("Night shift, Sam?"));
    EXPECT_EQ(greeting(6, QStringLiteral("Sam")), QStringLiteral("Good morning, Sam"));
    EXPECT_EQ(greeting(17, QStringLiteral("Sam")), QStringLiteral("Good afternoon, Sam"));
    EXPECT_EQ(greeting(18, QString()), QStringLiteral("Good evening"));
    // A name of blanks counts as no name: the comma goes with it, but the night greeting keeps its
    // question mark.
    EXPECT_EQ(greeting(0, QStringLiteral("  ")), QStringLiteral("Night shift?"));
}

TEST(DashRules, StreakCountsBackFromTodayOrYesterday)
{
    // Yesterday is then a 23-hour day, so a streak that stepped back by 24 hours instead of by
    // calendar day could skip a key.
    const QDate today(2026, 3, 30); // the day after the clocks go forward in much of Europe
    auto keys = [&](std::initializer_list<int> back) {
        QSet<QString> s;
        for (int b : back)
            s.insert(today.addDays(-b).toString(QStringLiteral("yyyy-MM-dd")));
        return s;
    };
    EXPECT_EQ(journalStreak(keys({0, 1, 2}), today), 3);
    // No entry today doesn't break the streak yet; counting starts from yesterday. In the next
    // case the missing day 1 ends the count at 1, and with both today and yesterday missing the
    // streak is 0.
    EXPECT_EQ(journalStreak(keys({1, 2}), today), 2);
    EXPECT_EQ(journalStreak(keys({0, 3, 4}), today), 1);
    EXPECT_EQ(journalStreak(keys({2, 3}), today), 0);
    QSet<QString> many;
    for (int i = 0; i < 90; ++i)
        many.insert(today.addDays(-i).toString(QStringLiteral("yyyy-MM-dd")));
    // Ninety days in a row still give 60, the longest streak reported.
    EXPECT_EQ(journalStreak(many, today), 60);
}

TEST(DashRules, WeekLettersEndWithTodayAndBarsScale)
{
    // The second argument is today's weekday with Monday as 1, so 3 gives Thursday through
    // Wednesday.
    EXPECT_EQ(weekLetters(7, 3).join(QString()), QStringLiteral("TFSSMTW")); // a Wednesday
    EXPECT_EQ(weekLetters(7, 1).join(QString()), QStringLiteral("TWTFSSM"));
    QList<int> zeros(7, 0);
    EXPECT_DOUBLE_EQ(weekBarHeight(0, zeros), 6);
    QList<int> one{0, 0, 3, 0, 0, 0, 0};
    // A small best day doesn't fill the chart: 3 as the week's largest count reaches 34, halfway
    // between the empty bar's 6 and the 62 that 1998 reaches.
    EXPECT_DOUBLE_EQ(weekBarHeight(3, one), 34);
    EXPECT_DOUBLE_EQ(weekBarHeight(0, one), 6);
    QList<int> huge{1998, 0};
    EXPECT_DOUBLE_EQ(weekBarHeight(1998, huge), 62);
}

TEST(DashRules, QuoteOfTheDayMovesDailyAndRestartsInJanuary)
{
    EXPECT_EQ(quoteIndex(QDate(2026, 1, 1), 7), 0);
    EXPECT_EQ(quoteIndex(QDate(2026, 1, 2), 7), 1);
    EXPECT_EQ(quoteIndex(QDate(2026, 1, 8), 7), 0);
    // The index is the day of the year, counted from 0, modulo the number of quotes. 31 December
    // is 364, and 364 % 7 is 0, so with seven quotes the same one shows again on 1 January.
    EXPECT_EQ(quoteIndex(QDate(2026, 12, 31), 7), 364 % 7);
    EXPECT_EQ(quoteIndex(QDate(2027, 1, 1), 7), 0);
    EXPECT_EQ(quoteLines(QStringLiteral("a|b\n   \nc")).size(), 2);
    EXPECT_TRUE(quoteLines(QStringLiteral(" \n ")).isEmpty());
    EXPECT_EQ(builtInQuotes().size(), 7);
    const Quote q = parseQuote(QStringLiteral(" Do it | Me | extra"));
    EXPECT_EQ(q.text, QStringLiteral("Do it"));
    EXPECT_EQ(q.author, QStringLiteral("Me"));
    EXPECT_TRUE(parseQuote(QStringLiteral("No author")).author.isEmpty());
}

TEST(DashRules, CountdownDaysFigureAndCaption)
{
    const QDate today(2026, 3, 29); // 23 hours long in Europe: still one calendar day
    EXPECT_EQ(countdownDays(today, today.addDays(1)), 1);
    EXPECT_EQ(countdownDays(today, today.addDays(-1)), -1);
    // The figure drops the sign; the caption tells the direction with "to" or "since".
    EXPECT_EQ(countdownFigure(-1), QStringLiteral("1"));
    EXPECT_EQ(countdownFigure(0), QStringLiteral("Today"));
    EXPECT_EQ(countdownCaption(1, QStringLiteral("Trip")), QStringLiteral("days to Trip"));
    EXPECT_EQ(countdownCaption(-3, QString()), QStringLiteral("days since it"));
    EXPECT_EQ(countdownCaption(0, QString()), QString());
    const auto c = parseCountdown(QStringLiteral("2026-05-01|Trip|ignored"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->date, QDate(2026, 5, 1));
    EXPECT_EQ(c->label, QStringLiteral("Trip"));
    // Blank text gives no countdown at all, while an unreadable date gives one with an invalid
    // date, so a caller has to check both.
    EXPECT_FALSE(parseCountdown(QStringLiteral("  ")));
    EXPECT_FALSE(parseCountdown(QStringLiteral("soon|x"))->date.isValid());
}

TEST(DashRules, LabelsOfMinutesGoalsBooksAndWeights)
{
    EXPECT_EQ(minutesLabel(59), QStringLiteral("59m"));
    EXPECT_EQ(minutesLabel(60), QStringLiteral("1h 0m"));
    EXPECT_EQ(minutesLabel(125), QStringLiteral("2h 5m"));
    EXPECT_EQ(goalPeriodLabel(QStringLiteral("quarter"), 3, 2026), QStringLiteral("Q3 2026"));
    EXPECT_EQ(goalPeriodLabel(QStringLiteral("year"), 0, 2026), QStringLiteral("2026"));
    // The target comes first: 3 of 4 is 0.75. With a target of 0 there is nothing to divide by,
    // and the done flag alone decides between 1 and 0.
    EXPECT_DOUBLE_EQ(goalProgress(4, 3, false), 0.75);
    EXPECT_DOUBLE_EQ(goalProgress(0, 0, true), 1.0);
    EXPECT_DOUBLE_EQ(goalProgress(0, 0, false), 0.0);
    // Total pages come first: 100 of 300 is 33. Reading past the end stays at 100, and a book of 0
    // pages has no percentage.
    EXPECT_EQ(bookPercent(300, 100), 33);
    EXPECT_EQ(bookPercent(300, 320), 100);
    EXPECT_FALSE(bookPercent(0, 10));
    EXPECT_EQ(parseGamePicks(QStringLiteral("12,x,7")), (QList<qint64>{12, 7}));
    EXPECT_EQ(kgText(60) + " → " + kgText(60 + 2.5), QStringLiteral("60 → 62.5"));
    EXPECT_EQ(kgText(42.5), QStringLiteral("42.5"));
}

TEST(DashRules, ClockLabelsAndDayTags)
{
    EXPECT_EQ(parseClockLine(QStringLiteral("Europe/Paris")).label, QStringLiteral("Paris"));
    EXPECT_EQ(parseClockLine(QStringLiteral("America/Argentina/Buenos_Aires")).label, QStringLiteral("Buenos Aires"));
    const ClockLine c = parseClockLine(QStringLiteral(" Asia/Tokyo | Tokyo "));
    EXPECT_EQ(c.zone, QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(c.label, QStringLiteral("Tokyo"));

    // Tokyo is nine hours ahead, so 22:00 on 1 June is 07:00 on 2 June there. Below, 03:00 UTC is
    // still 20:00 on 31 May in Los Angeles, while London is on the same date and gets no tag.
    const QDateTime utcLate(QDate(2026, 6, 1), QTime(22, 0), QTimeZone::utc());
    const auto tokyo = inZone(QStringLiteral("Asia/Tokyo"), utcLate);
    ASSERT_TRUE(tokyo);
    EXPECT_EQ(tokyo->tag, QStringLiteral("tomorrow"));
    EXPECT_EQ(tokyo->time, QStringLiteral("07:00"));
    const QDateTime utcEarly(QDate(2026, 6, 1), QTime(3, 0), QTimeZone::utc());
    EXPECT_EQ(inZone(QStringLiteral("America/Los_Angeles"), utcEarly)->tag, QStringLiteral("yesterday"));
    EXPECT_EQ(inZone(QStringLiteral("Europe/London"), utcEarly)->tag, QString());
    EXPECT_FALSE(inZone(QStringLiteral("Mars/Olympus"), utcEarly));
}

struct MusicCase {
    const char *name;
    const char *input;
    const char *expected; // null: refused
};

class MusicAddress : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicAddress, OnlyTheServiceWithAKnownKindAndPlainId)
{
    const auto got = spotifyEmbedUrl(QString::fromUtf8(GetParam().input));
    if (!GetParam().expected)
        EXPECT_FALSE(got) << GetParam().input << " → " << got.value_or(QString()).toStdString();
    else
        EXPECT_EQ(got.value_or(QStringLiteral("<refused>")), QString::fromUtf8(GetParam().expected))
            << GetParam().input;
}

// A macro rather than a constant, because adjacent string literals are joined only at compile
// time.
#define EMBED "https://open.spotify.com/embed/"
INSTANTIATE_TEST_SUITE_P(
    Cases, MusicAddress,
    ::testing::Values(
        MusicCase{"app_album_link", "spotify:album:4aawyAB9vmqN3uQ7FjRGTy",
                  EMBED "album/4aawyAB9vmqN3uQ7FjRGTy?utm_source=generator"},
        MusicCase{"app_user_playlist", "spotify:user:sam:playlist:37i9dQZF1DX", nullptr},
        MusicCase{"app_link_with_dots", "spotify:track:abc/../x", nullptr},
        MusicCase{"web_track_with_query", "https://open.spotify.com/track/11dFghVXANMlKmJXsNCbNl?si=abc",
                  EMBED "track/11dFghVXANMlKmJXsNCbNl?utm_source=generator"},
        MusicCase{"web_track_in_language_folder", "https://open.spotify.com/intl-de/track/11dFghVXANMlKmJXsNCbNl",
                  EMBED "track/11dFghVXANMlKmJXsNCbNl?utm_source=generator"},
        MusicCase{"no_scheme_playlist", "open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M",
                  EMBED "playlist/37i9dQZF1DXcBWIGoYBM5M?utm_source=generator"},
        MusicCase{"bare_domain_show", "https://spotify.com/show/5CfCWKI5pZ28U0uOzXkDHe",
                  EMBED "show/5CfCWKI5pZ28U0uOzXkDHe?utm_source=generator"},
        // A stored player address is rebuilt, not passed through.
        MusicCase{"stored_player_rebuilt", EMBED "playlist/37i9dQZF1DXcBWIGoYBM5M?utm_source=generator&autoplay=1",
                  EMBED "playlist/37i9dQZF1DXcBWIGoYBM5M?utm_source=generator"},
        MusicCase{"user_page", "https://open.spotify.com/user/sam", nullptr},
        MusicCase{"other_site", "https://example.com/playlist/37i9dQZF1DX", nullptr},
        MusicCase{"other_site_naming_spotify", "https://evil.example/?u=open.spotify.com/embed/playlist/37i9", nullptr},
        MusicCase{"spotify_as_subdomain", "https://open.spotify.com.evil.example/playlist/37i9dQZF1DX", nullptr},
        MusicCase{"look_alike_domain", "https://notspotify.com/playlist/37i9dQZF1DX", nullptr},
        MusicCase{"spotify_as_user_part", "https://open.spotify.com@evil.example/playlist/37i9dQZF1DX", nullptr},
        MusicCase{"escaped_marks_in_id", "https://open.spotify.com/playlist/37i9%22onload%3D", nullptr},
        MusicCase{"script_address", "javascript:alert(1)//open.spotify.com/embed/track/x", nullptr},
        MusicCase{"blanks", "   ", nullptr}),
    vexo::test::caseName);
