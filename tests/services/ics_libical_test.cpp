// The feed reader's occurrences against libical's, moment for moment, over two years: libical
// reads the same text, expands each rule (icalrecur_iterator) from its start and converts each
// instance in the event's zone (the builtin zones, or the feed's own VTIMEZONE); the set
// arithmetic of RFC 5545 (the start, RDATE, EXDATE, RECURRENCE-ID, CANCELLED) is done here on
// libical's instants.
#include "core/local_zone.h"
#include "services/gcal_service.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QFile>

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <map>
#include <set>

using namespace vexo;

namespace {

constexpr const char *kLocalZone = "Europe/Amsterdam";

// The window: 1 March 2026 to 1 March 2028, local time (so 29 February 2028 is inside it).
QDateTime windowFrom() { return QDateTime(QDate(2026, 3, 1), QTime(0, 0)); }
QDateTime windowTo() { return QDateTime(QDate(2028, 3, 1), QTime(0, 0)); }

using Occurrences = std::multiset<std::pair<std::string, qint64>>; // (UID, moment)

class Libical {
public:
    // `localZone`: the zone of floating times and of the midnight that starts a whole day.
    explicit Libical(const QByteArray &text, const char *localZone = kLocalZone)
        : m_cal(icalparser_parse_string(text.constData())), m_local(icaltimezone_get_builtin_timezone(localZone))
    {
    }
    ~Libical() { icalcomponent_free(m_cal); }

    Occurrences occurrences(qint64 from, qint64 to)
    {
        // Instances replaced by an event of the same UID.
        std::map<std::string, std::set<qint64>> replaced;
        forEachEvent([&](icalcomponent *ev) {
            if (icalproperty *rid = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY))
                replaced[uid(ev)].insert(epoch(icalproperty_get_recurrenceid(rid), rid));
        });
        Occurrences out;
        forEachEvent([&](icalcomponent *ev) {
            if (icalcomponent_get_status(ev) == ICAL_STATUS_CANCELLED)
                return;
            icalproperty *dtstart = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
            const icaltimetype start = icalproperty_get_dtstart(dtstart);
            const icaltimezone *zone = zoneOf(dtstart, start);
            std::set<qint64> at{epoch(start, dtstart)};
            for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY); p;
                 p = icalcomponent_get_next_property(ev, ICAL_RRULE_PROPERTY)) {
                // The rule runs in the start's wall-clock time; a UNTIL in UTC is read in that time.
                icalrecurrencetype rule = icalproperty_get_rrule(p);
                if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until) && !start.is_date) {
                    rule.until = icaltime_convert_to_zone(rule.until, const_cast<icaltimezone *>(zone));
                    rule.until.zone = nullptr;
                }
                icalrecur_iterator *it = icalrecur_iterator_new(rule, start);
                for (int guard = 0; it && guard < 200000; ++guard) {
                    icaltimetype t = icalrecur_iterator_next(it);
                    if (icaltime_is_null_time(t))
                        break;
                    const qint64 e = epochIn(t, zone);
                    if (e >= to)
                        break;
                    at.insert(e);
                }
                icalrecur_iterator_free(it);
            }
            for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY))
                at.insert(epoch(icalproperty_get_rdate(p).time, p));
            for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY))
                at.erase(epoch(icalproperty_get_exdate(p), p));
            if (!icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY))
                for (qint64 r : replaced[uid(ev)])
                    at.erase(r);
            for (qint64 t : at)
                if (from <= t && t < to)
                    out.insert({uid(ev), t});
        });
        return out;
    }

private:
    template <typename F>
    void forEachEvent(F &&f)
    {
        for (icalcomponent *ev = icalcomponent_get_first_component(m_cal, ICAL_VEVENT_COMPONENT); ev;
             ev = icalcomponent_get_next_component(m_cal, ICAL_VEVENT_COMPONENT))
            f(ev);
    }

    static std::string uid(icalcomponent *ev)
    {
        const char *u = icalcomponent_get_uid(ev);
        return u ? u : "";
    }

    // The zone of a property's time: the feed's VTIMEZONE of its TZID, else libical's builtin
    // zone of that name; UTC for a time ending in "Z"; the local zone for floating times and dates.
    const icaltimezone *zoneOf(icalproperty *p, const icaltimetype &t)
    {
        if (icaltime_is_utc(t))
            return icaltimezone_get_utc_timezone();
        if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER); tzid && !t.is_date) {
            const char *name = icalparameter_get_tzid(tzid);
            if (icaltimezone *own = icalcomponent_get_timezone(m_cal, name))
                return own;
            if (icaltimezone *builtin = icaltimezone_get_builtin_timezone(name))
                return builtin;
        }
        return m_local;
    }

    qint64 epochIn(icaltimetype t, const icaltimezone *zone) const
    {
        if (t.is_date) { // a whole day starts at local midnight
            t.is_date = 0;
            t.hour = t.minute = t.second = 0;
            zone = m_local;
        }
        t.zone = nullptr;
        return qint64(icaltime_as_timet_with_zone(t, zone));
    }

    qint64 epoch(const icaltimetype &t, icalproperty *p) { return epochIn(t, zoneOf(p, t)); }

    icalcomponent *m_cal;
    icaltimezone *m_local;
};

Occurrences ours(const QString &text)
{
    Occurrences out;
    for (const EventItem &e : GCalService::parseIcs(text, windowFrom(), windowTo()))
        out.insert({e.externalId.toStdString(), e.startAt.toSecsSinceEpoch()});
    return out;
}

QString calendar(const char *body)
{
    QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n");
    for (const QString &line : QString::fromUtf8(body).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        text += line.trimmed() + QStringLiteral("\r\n");
    return text + QStringLiteral("END:VCALENDAR\r\n");
}

// An event of one rule: "start" is the DTSTART line's parameters and value.
#define EVENT(uid, start, rule)                                                                                        \
    "BEGIN:VEVENT\nUID:" uid "\nSUMMARY:" uid "\nDTSTART" start "\nRRULE:" rule "\nEND:VEVENT\n"

// Outlook's way of naming Central European time, with its definition.
constexpr const char *kWindowsZone = R"(
BEGIN:VTIMEZONE
TZID:W. Europe Standard Time
BEGIN:STANDARD
DTSTART:16010101T030000
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:16010101T020000
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3
END:DAYLIGHT
END:VTIMEZONE
)";

// A zone no database knows: summer time (+04:00) from the second Sunday of April to the first
// Sunday of October, +03:00 otherwise.
constexpr const char *kOwnZone = R"(
BEGIN:VTIMEZONE
TZID:Custom/Haven
BEGIN:DAYLIGHT
DTSTART:19900408T020000
TZOFFSETFROM:+0300
TZOFFSETTO:+0400
RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=2SU
END:DAYLIGHT
BEGIN:STANDARD
DTSTART:19901007T030000
TZOFFSETFROM:+0400
TZOFFSETTO:+0300
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU
END:STANDARD
END:VTIMEZONE
)";

struct RuleCase {
    const char *name;
    std::string body;
    // Where libical reads a local time against RFC 5545 (3.3.5): a time the clocks repeat is its
    // first occurrence, one they skip takes the offset before the gap. libical's moment, then
    // the RFC's, both in UTC.
    std::vector<std::pair<const char *, const char *>> rfc = {};
    const char *zone = kLocalZone; // the user's
};

class IcsAgainstLibical : public ::testing::TestWithParam<RuleCase> {};

TEST_P(IcsAgainstLibical, SameMoments)
{
    test::LocalZone zone{GetParam().zone};
    const QString text = calendar(GetParam().body.c_str());
    const Occurrences mine = ours(text);
    const Occurrences libical = Libical(text.toUtf8(), GetParam().zone)
                                    .occurrences(windowFrom().toSecsSinceEpoch(), windowTo().toSecsSinceEpoch());
    ASSERT_FALSE(libical.empty()) << "a case must show something";
    Occurrences theirs = libical;
    for (const auto &[wrong, right] : GetParam().rfc) {
        const auto moment = [](const char *utc) {
            return QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate).toSecsSinceEpoch();
        };
        const auto it =
            std::find_if(theirs.begin(), theirs.end(), [&](const auto &o) { return o.second == moment(wrong); });
        ASSERT_NE(it, theirs.end()) << "libical no longer gives " << wrong;
        const std::string uid = it->first;
        theirs.erase(it);
        theirs.insert({uid, moment(right)});
    }
    if (mine == theirs)
        return;
    const auto show = [](const Occurrences &o) {
        std::string s;
        for (const auto &[uid, t] : o)
            s += uid + " " + QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate).toStdString() + "\n";
        return s;
    };
    Occurrences onlyMine, onlyTheirs;
    std::set_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                        std::inserter(onlyMine, onlyMine.end()));
    std::set_difference(theirs.begin(), theirs.end(), mine.begin(), mine.end(),
                        std::inserter(onlyTheirs, onlyTheirs.end()));
    ADD_FAILURE() << mine.size() << " occurrences against libical's " << theirs.size() << "\nonly here:\n"
                  << show(onlyMine) << "only in libical:\n"
                  << show(onlyTheirs);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IcsAgainstLibical,
    ::testing::Values(
        RuleCase{"DailyOpenSince2020InNewYork", EVENT("d", ";TZID=America/New_York:20200302T090000", "FREQ=DAILY")},
        RuleCase{"WeeklyMoWeFrInBerlin",
                 EVENT("w", ";TZID=Europe/Berlin:20260304T183000", "FREQ=WEEKLY;BYDAY=MO,WE,FR")},
        RuleCase{"FortnightlyTuThWeekFromSunday",
                 EVENT("f", ";TZID=America/New_York:20190101T080000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=SU")},
        RuleCase{"MonthlySecondTuesday", EVENT("m", ";TZID=Europe/Berlin:20150113T190000", "FREQ=MONTHLY;BYDAY=2TU")},
        RuleCase{"MonthlyLastFriday", EVENT("m", ";TZID=Europe/Berlin:20250131T170000", "FREQ=MONTHLY;BYDAY=-1FR")},
        RuleCase{"MonthlyOn31stSkipsShortMonths", EVENT("m", ":20260131T100000", "FREQ=MONTHLY;BYMONTHDAY=31")},
        RuleCase{"MonthlyFromThe31st", EVENT("m", ":20260131T100000", "FREQ=MONTHLY")},
        RuleCase{"MonthlyLastDay", EVENT("m", ";TZID=Europe/Berlin:20260131T235900", "FREQ=MONTHLY;BYMONTHDAY=-1")},
        RuleCase{"LastWorkdayOfTheMonth",
                 EVENT("m", ";TZID=Europe/Berlin:20260130T160000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1")},
        RuleCase{"SecondToLastWorkday",
                 EVENT("m", ";TZID=Europe/Berlin:20260129T160000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2")},
        RuleCase{"FirstWeekendDay", EVENT("m", ":20260301T110000", "FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=1")},
        RuleCase{"Thanksgiving", EVENT("thanksgiving", ";VALUE=DATE:20101125", "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH")},
        RuleCase{"MemorialDay", EVENT("memorial", ";VALUE=DATE:20100531", "FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO")},
        RuleCase{"LeapDayEveryYear", EVENT("leap", ";VALUE=DATE:20240229", "FREQ=YEARLY")},
        RuleCase{"MonthlyOn29thAndTheLeapFebruary", EVENT("m", ":20260129T083000", "FREQ=MONTHLY;BYMONTHDAY=29")},
        RuleCase{"FirstAndLastDayOfTheYear", EVENT("y", ";VALUE=DATE:20200101", "FREQ=YEARLY;BYYEARDAY=1,-1")},
        RuleCase{"MondayOfWeekTwenty", EVENT("y", ":20200511T090000", "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO")},
        RuleCase{"TwentiethMondayOfTheYear", EVENT("y", ":20200518T090000", "FREQ=YEARLY;BYDAY=20MO")},
        RuleCase{"YearlyInMarchAndSeptember", EVENT("y", ":20200315T120000", "FREQ=YEARLY;BYMONTH=3,9")},
        RuleCase{"DailyOnMondaysAndFridays",
                 EVENT("d", ";TZID=Europe/Berlin:20260302T073000", "FREQ=DAILY;BYDAY=MO,FR")},
        RuleCase{"DailyInJanuaryAndJuly", EVENT("d", ":20250101T200000", "FREQ=DAILY;BYMONTH=1,7")},
        RuleCase{"WeeklyTenTimes", EVENT("w", ";TZID=America/New_York:20260320T100000", "FREQ=WEEKLY;COUNT=10")},
        RuleCase{"DailyUntilAUtcMoment",
                 EVENT("d", ";TZID=Europe/Berlin:20260401T090000", "FREQ=DAILY;UNTIL=20260415T070000Z")},
        RuleCase{"WholeDaysWeeklyUntilADate", EVENT("w", ";VALUE=DATE:20260302", "FREQ=WEEKLY;UNTIL=20260504")},
        RuleCase{"SixHourlyTwentyTimesOverTheAutumnChange",
                 EVENT("h", ";TZID=Europe/Berlin:20261024T000000", "FREQ=HOURLY;INTERVAL=6;COUNT=20")},
        RuleCase{"BirthdaySince1990", EVENT("b", ";VALUE=DATE:19900612", "FREQ=YEARLY")},
        RuleCase{"WeeklyInUtc", EVENT("u", ":20260302T150000Z", "FREQ=WEEKLY")},
        RuleCase{"QuarterlyOnThe15th", EVENT("q", ":20250115T090000", "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=15")},
        RuleCase{"RepeatedHourInNewYork",
                 EVENT("n", ";TZID=America/New_York:20261025T013000", "FREQ=DAILY;COUNT=14"),
                 {{"2026-11-01T06:30:00Z", "2026-11-01T05:30:00Z"}}}, // 01:30 EDT, not EST
        RuleCase{"SkippedHourInNewYork",
                 EVENT("n", ";TZID=America/New_York:20260301T023000", "FREQ=DAILY;COUNT=14"),
                 {{"2026-03-08T06:30:00Z", "2026-03-08T07:30:00Z"}}}, // 02:30 at -05:00, which is 03:30 EDT
        RuleCase{"QuotedZoneName", EVENT("q", ";TZID=\"America/New_York\":20260305T120000", "FREQ=WEEKLY;BYDAY=TH")},
        RuleCase{"WindowsZoneName",
                 std::string(kWindowsZone) +
                     EVENT("win", ";TZID=W. Europe Standard Time:20260303T093000", "FREQ=WEEKLY;BYDAY=TU")},
        RuleCase{"TheFeedsOwnZone",
                 std::string(kOwnZone) + EVENT("own", ";TZID=Custom/Haven:20260401T090000", "FREQ=DAILY")},
        RuleCase{"ExcludedDatesAcrossTheChange", R"(
BEGIN:VEVENT
UID:ex
DTSTART;TZID=Europe/Berlin:20260309T100000
RRULE:FREQ=WEEKLY;COUNT=8
EXDATE;TZID=Europe/Berlin:20260316T100000,20260330T100000
EXDATE;TZID=Europe/Berlin:20260420T100000
END:VEVENT
)"},
        RuleCase{"ExtraDates", R"(
BEGIN:VEVENT
UID:rd
DTSTART;TZID=Europe/Berlin:20260310T100000
RRULE:FREQ=WEEKLY;COUNT=5
RDATE;TZID=America/New_York:20260601T120000
RDATE;VALUE=DATE-TIME:20260701T080000Z
END:VEVENT
)"},
        RuleCase{"MovedAndCancelledInstances", R"(
BEGIN:VEVENT
UID:series
DTSTART;TZID=Europe/Berlin:20260401T100000
RRULE:FREQ=WEEKLY;UNTIL=20260701T000000Z
END:VEVENT
BEGIN:VEVENT
UID:series
RECURRENCE-ID;TZID=Europe/Berlin:20260408T100000
DTSTART;TZID=Europe/Berlin:20260409T150000
END:VEVENT
BEGIN:VEVENT
UID:series
RECURRENCE-ID;TZID=Europe/Berlin:20260415T100000
DTSTART;TZID=Europe/Berlin:20260415T100000
STATUS:CANCELLED
END:VEVENT
)"},
        // Google's export of an all-day series ends it with the UTC moment of the local midnight
        // after its last day: compared as libical does, by the date UNTIL names in UTC, so east
        // of UTC (where that moment is the next day) the series gets no day more.
        RuleCase{"AllDayUntilAUtcMomentInBerlin",
                 "BEGIN:VEVENT\nUID:g\nDTSTART;VALUE=DATE:20260302\nDTEND;VALUE=DATE:20260303\n"
                 "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR;UNTIL=20260618T220000Z\nEND:VEVENT\n",
                 {},
                 "Europe/Berlin"},
        RuleCase{"AllDayDailyUntilAUtcMomentInBerlin",
                 "BEGIN:VEVENT\nUID:g\nDTSTART;VALUE=DATE:20260302\nRRULE:FREQ=DAILY;UNTIL=20260503T220000Z\n"
                 "END:VEVENT\n",
                 {},
                 "Europe/Berlin"},
        RuleCase{"AllDayUntilAUtcMomentInKathmandu",
                 "BEGIN:VEVENT\nUID:k\nDTSTART;VALUE=DATE:20260302\nDTEND;VALUE=DATE:20260303\n"
                 "RRULE:FREQ=DAILY;UNTIL=20260503T181500Z\nEND:VEVENT\n"
                 "BEGIN:VEVENT\nUID:k2\nDTSTART;VALUE=DATE:20260302\nRRULE:FREQ=WEEKLY;UNTIL=20260601T200000Z\n"
                 "END:VEVENT\n",
                 {},
                 "Asia/Kathmandu"},
        // RFC 5545 takes the union of every RRULE's instances; a moment both give counts once.
        RuleCase{"TwoRules", R"(
BEGIN:VEVENT
UID:two
DTSTART;TZID=Europe/Berlin:20260302T090000
RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=20
RRULE:FREQ=MONTHLY;BYMONTHDAY=2,15;COUNT=16
END:VEVENT
)"},
        RuleCase{"CancelledSeriesBesideAnother", R"(
BEGIN:VEVENT
UID:gone
STATUS:CANCELLED
DTSTART;TZID=Europe/Berlin:20260401T100000
RRULE:FREQ=DAILY
END:VEVENT
BEGIN:VEVENT
UID:kept
DTSTART;TZID=Europe/Berlin:20260401T100000
RRULE:FREQ=MONTHLY;COUNT=3
END:VEVENT
)"}),
    vexo::test::caseName);

TEST(IcsHolidays, ThanksgivingIsTheFourthThursday)
{
    test::LocalZone zone{kLocalZone};
    const QString text = calendar(EVENT("thanksgiving", ";VALUE=DATE:20101125", "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"));
    QList<QDate> days;
    for (const EventItem &e : GCalService::parseIcs(text, windowFrom(), windowTo()))
        days << e.startAt.date();
    EXPECT_EQ(days, (QList<QDate>{QDate(2026, 11, 26), QDate(2027, 11, 25)}));
}

} // namespace

namespace {

// Rules of every kind drawn at random (a fixed seed), each started on its own first instance so
// that the start belongs to the rule; the same comparison as the table. Left out are the few
// places where libical 3.0 departs from RFC 5545, which ics_parser_test checks against dates
// worked out by hand: a negative BYMONTHDAY with DAILY or HOURLY (libical drops it), BYSETPOS with WEEKLY
// (libical ignores it) and BYSETPOS beside BYHOUR (libical picks days before adding the hours).
TEST(IcsAgainstLibicalDrawn, SameMoments)
{
    test::LocalZone zone{kLocalZone};
    QRandomGenerator rng(5545);
    const auto pick = [&](const QStringList &from) { return from[rng.bounded(from.size())]; };
    const auto some = [&](int lo, int hi, int most, bool signedToo) {
        QStringList out;
        const int n = 1 + rng.bounded(most);
        for (int i = 0; i < n; ++i) {
            int v = lo + rng.bounded(hi - lo + 1);
            if (signedToo && rng.bounded(3) == 0)
                v = -v;
            if (!out.contains(QString::number(v)))
                out << QString::number(v);
        }
        return out.join(QLatin1Char(','));
    };
    const QStringList days{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    int compared = 0;
    for (int i = 0; i < 250; ++i) {
        const QString freq = pick({"DAILY", "WEEKLY", "MONTHLY", "YEARLY", "HOURLY"});
        QStringList parts{QStringLiteral("FREQ=") + freq};
        if (rng.bounded(3) == 0)
            parts << QStringLiteral("INTERVAL=%1").arg(2 + rng.bounded(3));
        const bool monthlyOrYearly = freq == u"MONTHLY" || freq == u"YEARLY";
        if (rng.bounded(2)) {
            QStringList byDay;
            for (int k = 0, n = 1 + rng.bounded(3); k < n; ++k) {
                QString d = pick(days);
                if (monthlyOrYearly && rng.bounded(2))
                    d.prepend(QString::number(rng.bounded(2) ? 1 + rng.bounded(4) : -1 - rng.bounded(2)));
                if (!byDay.contains(d))
                    byDay << d;
            }
            parts << QStringLiteral("BYDAY=") + byDay.join(QLatin1Char(','));
        }
        if (freq != u"WEEKLY" && rng.bounded(3) == 0)
            parts << QStringLiteral("BYMONTHDAY=") + some(1, 31, 3, monthlyOrYearly);
        if (rng.bounded(4) == 0)
            parts << QStringLiteral("BYMONTH=") + some(1, 12, 4, false);
        if (freq == u"YEARLY" && rng.bounded(5) == 0)
            parts << QStringLiteral("BYYEARDAY=") + some(1, 366, 3, true);
        const bool hours = freq != u"HOURLY" && rng.bounded(5) == 0;
        if (hours)
            parts << QStringLiteral("BYHOUR=") + some(6, 22, 2, false);
        if (monthlyOrYearly && !hours && rng.bounded(4) == 0)
            parts << QStringLiteral("BYSETPOS=") + some(1, 3, 2, true);
        if (freq == u"HOURLY" || rng.bounded(3) == 0)
            parts << QStringLiteral("COUNT=%1").arg(1 + rng.bounded(60));
        const QString rule = parts.join(QLatin1Char(';'));

        // Started on libical's first instance from a drawn day, in one of three zones; an hourly
        // rule in UTC, as it would otherwise meet the hours the clocks repeat or skip, where the
        // table shows libical's reading apart from the RFC's.
        const bool hourly = freq == u"HOURLY";
        const QString tz = hourly ? QString() : pick({"", ";TZID=Europe/Berlin", ";TZID=America/New_York"});
        const QDate day = QDate(2019, 1, 1).addDays(rng.bounded(365 * 8));
        const QTime at(6 + rng.bounded(16), rng.bounded(4) * 15);
        icalrecur_iterator *it =
            icalrecur_iterator_new(icalrecurrencetype_from_string(qPrintable(rule)),
                                   icaltime_from_string(qPrintable(QDateTime(day, at).toString("yyyyMMdd'T'HHmmss"))));
        if (!it)
            continue; // a rule libical refuses
        const icaltimetype first = icalrecur_iterator_next(it);
        icalrecur_iterator_free(it);
        if (icaltime_is_null_time(first))
            continue;
        const QString event =
            QStringLiteral("BEGIN:VEVENT\nUID:r%1\nDTSTART%2:%3\nRRULE:%4\nEND:VEVENT\n")
                .arg(i)
                .arg(tz,
                     QString::fromLatin1(icaltime_as_ical_string(first)) + (hourly ? QStringLiteral("Z") : QString()),
                     rule);
        const QString text = calendar(event.toUtf8().constData());
        const Occurrences mine = ours(text);
        const Occurrences theirs =
            Libical(text.toUtf8()).occurrences(windowFrom().toSecsSinceEpoch(), windowTo().toSecsSinceEpoch());
        EXPECT_EQ(mine.size(), theirs.size()) << qPrintable(event);
        EXPECT_TRUE(mine == theirs) << qPrintable(event);
        ++compared;
    }
    EXPECT_GT(compared, 150);
}

} // namespace

namespace {

// Whole feeds as Google and iCloud export them: zones defined in the feed, moved, cancelled and
// excluded instances, alarms.
TEST(IcsAgainstLibicalFeeds, ExportsOfGoogleAndICloud)
{
    test::LocalZone zone{kLocalZone};
    for (const char *name : {"google_work.ics", "icloud_home.ics"}) {
        QFile f(test::fixturePath(QStringLiteral("calendars/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        const Occurrences mine = ours(QString::fromUtf8(bytes));
        const Occurrences theirs =
            Libical(bytes).occurrences(windowFrom().toSecsSinceEpoch(), windowTo().toSecsSinceEpoch());
        EXPECT_GT(theirs.size(), 20u) << name;
        EXPECT_TRUE(mine == theirs) << name << ": " << mine.size() << " occurrences against libical's "
                                    << theirs.size();
    }
}

} // namespace
