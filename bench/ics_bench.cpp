// Reading a large subscribed feed: GCalService::parseIcs against libical (icalparser and
// icalrecur_iterator) on the same generated text, expanded over the same refresh window.
//
// The feed holds 20,000 events: 2,000 weekly rules on Monday, Wednesday and Friday without an end,
// 1,000 daily rules of 30 occurrences, and 17,000 single events, all starting inside the window
// (from the first of last month to the first of the month 15 months ahead, with "now" fixed at
// 9 March 2026). Times are floating local times, which both readers take as local time; no time
// falls in a daylight-saving gap. Before timing, both readers' occurrence counts must agree.
//
// Goal: parseIcs at most 1.0x libical's time. Peak memory is the rise of the resident high-water
// mark during each benchmark (VmHWM, reset through /proc/self/clear_refs).
#include "core/iso_time.h"
#include "services/gcal_service.h"
#include "summary_reporter.h"
#include "support/proc_status.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <libical/ical.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexo;

namespace {

const QDateTime kFrom(QDate(2026, 2, 1), QTime(0, 0));
const QDateTime kTo(QDate(2027, 6, 1), QTime(0, 0));

QString feedText()
{
    static const QString text = [] {
        QRandomGenerator rng(20260309);
        const int windowDays = int(kFrom.date().daysTo(kTo.date()));
        QString out;
        out.reserve(20000 * 420);
        out += QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//VeXo//feed bench//EN\r\n"
                              "CALSCALE:GREGORIAN\r\nX-WR-CALNAME:Bench\r\n");
        for (int i = 0; i < 20000; ++i) {
            QDate day = kFrom.date().addDays(rng.bounded(windowDays - 3));
            const bool weekly = i % 10 == 0; // 2,000
            const bool daily = i % 20 == 5;  // 1,000
            if (weekly)                      // a start on one of the rule's days
                day = day.addDays(QList<int>{0, 1, 0, 1, 0, 2, 1}[day.dayOfWeek() - 1]);
            const bool allDay = !weekly && !daily && i % 7 == 3;
            const QTime at(8 + rng.bounded(12), rng.bounded(4) * 15);
            const QString start = day.toString(QStringLiteral("yyyyMMdd"));
            out += QStringLiteral("BEGIN:VEVENT\r\nUID:event-%1@bench.example\r\nDTSTAMP:20260101T120000Z\r\n").arg(i);
            if (allDay) {
                out += QStringLiteral("DTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%2\r\n")
                           .arg(start, day.addDays(1 + i % 3).toString(QStringLiteral("yyyyMMdd")));
            } else {
                const QString t = at.toString(QStringLiteral("HHmm00"));
                out += QStringLiteral("DTSTART:%1T%2\r\nDTEND:%1T%3\r\n")
                           .arg(start, t, at.addSecs(3600).toString(QStringLiteral("HHmm00")));
            }
            out += QStringLiteral("SUMMARY:%1 %2\\, round %3\r\n")
                       .arg(QStringList{QStringLiteral("Team meeting"), QStringLiteral("Flight to Lisbon"),
                                        QStringLiteral("Hotel check-in"), QStringLiteral("Dividend date"),
                                        QStringLiteral("Dentist")}[i % 5])
                       .arg(i)
                       .arg(i % 4);
            if (i % 3 == 0)
                out += QStringLiteral("LOCATION:Room %1\\; second floor\r\n").arg(i % 40);
            if (i % 4 == 0)
                out += QStringLiteral("DESCRIPTION:Agenda: review of the open points\\, the plan for the next "
                                      "weeks and anyth\r\n ing else that comes up. Join by phone if you can't "
                                      "be there in person.\r\n");
            if (weekly)
                out += QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n");
            else if (daily)
                out += QStringLiteral("RRULE:FREQ=DAILY;COUNT=30\r\n");
            if (i % 6 == 0)
                out += QStringLiteral("BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n"
                                      "DESCRIPTION:Reminder\r\nEND:VALARM\r\n");
            out += QStringLiteral("END:VEVENT\r\n");
        }
        out += QStringLiteral("END:VCALENDAR\r\n");
        return out;
    }();
    return text;
}

const QByteArray &feedBytes()
{
    static const QByteArray bytes = feedText().toUtf8();
    return bytes;
}

qsizetype parseWithVexo() { return GCalService::parseIcs(feedText(), kFrom, kTo).size(); }

// libical's reader over the same text and window: the occurrences that start inside it, with the
// properties the calendar shows read from each event.
qsizetype parseWithLibical(QHash<QByteArray, qsizetype> *perUid = nullptr)
{
    icalcomponent *cal = icalparser_parse_string(feedBytes().constData());
    const icaltimetype from = icaltime_from_string("20260201T000000");
    const icaltimetype to = icaltime_from_string("20270601T000000");
    qsizetype n = 0;
    std::size_t textBytes = 0;
    for (icalcomponent *ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        const icaltimetype end = icalcomponent_get_dtend(ev);
        for (const char *s : {icalcomponent_get_summary(ev), icalcomponent_get_location(ev), icalcomponent_get_uid(ev),
                              icalcomponent_get_description(ev)})
            textBytes += s ? std::strlen(s) : 0;
        benchmark::DoNotOptimize(end);
        icalproperty *rrule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
        const qsizetype before = n;
        if (!rrule) {
            // A date is its midnight, as parseIcs reads it (libical orders a date before that).
            icaltimetype at = start;
            at.is_date = 0;
            n += icaltime_compare(at, from) >= 0 && icaltime_compare(at, to) < 0;
        } else {
            icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), start);
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                if (icaltime_compare(t, to) >= 0)
                    break;
                n += icaltime_compare(t, from) >= 0;
            }
            icalrecur_iterator_free(it);
        }
        if (perUid)
            (*perUid)[icalcomponent_get_uid(ev)] += n - before;
    }
    benchmark::DoNotOptimize(textBytes);
    icalcomponent_free(cal);
    return n;
}

using test::statusMb;
bool resetPeak() { return test::resetPeakResident(); }

// The rise of the resident high-water mark while one reader runs once, measured in a child
// process so that neither reader starts with a heap the other has grown; -1 where it can't be had.
double peakMbInChild(qsizetype (*parse)())
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        double mb = -1;
        if (resetPeak()) {
            const double base = statusMb("VmRSS");
            benchmark::DoNotOptimize(parse());
            mb = statusMb("VmHWM") - base;
        }
        (void)!write(fds[1], &mb, sizeof mb);
        _exit(0);
    }
    close(fds[1]);
    double mb = -1;
    if (pid < 0 || read(fds[0], &mb, sizeof mb) != sizeof mb)
        mb = -1;
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return mb;
}

double g_peakOurs = -1, g_peakLibical = -1;

template <typename Parse>
void runParse(benchmark::State &state, Parse parse)
{
    qsizetype n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = parse());
    state.counters["occurrences"] = double(n);
}

void BM_ParseIcs(benchmark::State &state) { runParse(state, parseWithVexo); }
void BM_Libical(benchmark::State &state)
{
    runParse(state, [] { return parseWithLibical(); });
}

BENCHMARK(BM_ParseIcs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Libical)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class IcsReporter : public bench::SummaryReporter {
protected:
    void summary() override
    {
        const double ours = timeOf("BM_ParseIcs"), theirs = timeOf("BM_Libical");
        if (ours > 0 && theirs > 0)
            std::printf("parseIcs of 20,000 events: %.1f ms; libical: %.1f ms; ratio %.2fx (goal <= 1.0x)%s\n", ours,
                        theirs, ours / theirs, ours / theirs <= 1.0 ? "" : "  <- over the goal");
        if (g_peakOurs >= 0 && g_peakLibical >= 0)
            std::printf("peak memory of one read (rise of VmHWM): parseIcs %.1f MB, libical %.1f MB\n", g_peakOurs,
                        g_peakLibical);
        else
            std::printf("peak memory: not available (/proc/self/clear_refs can't be written)\n");
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The zone of the people this is built for, with its daylight-saving changes, unless the
    // caller picks one; then pinned as the app does at start-up.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Europe/Amsterdam");
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    std::printf("feed: %.1f MB of text, 20,000 events; window %s to %s\n", feedBytes().size() / 1048576.0,
                qPrintable(kFrom.toString(Qt::ISODate)), qPrintable(kTo.toString(Qt::ISODate)));
    g_peakOurs = peakMbInChild(parseWithVexo);
    g_peakLibical = peakMbInChild([] { return parseWithLibical(); });
    const qsizetype ours = parseWithVexo(), theirs = parseWithLibical();
    std::printf("occurrences in the window: parseIcs %lld, libical %lld\n", qlonglong(ours), qlonglong(theirs));
    if (ours != theirs) {
        // Which events differ, to find the rule the readers disagree on.
        QHash<QByteArray, qsizetype> mine, libical;
        for (const EventItem &e : GCalService::parseIcs(feedText(), kFrom, kTo))
            ++mine[e.externalId.toUtf8()];
        parseWithLibical(&libical);
        int shown = 0;
        for (auto it = libical.cbegin(); it != libical.cend() && shown < 8; ++it)
            if (mine.value(it.key()) != it.value() && ++shown)
                std::printf("  %s: parseIcs %lld, libical %lld\n", it.key().constData(),
                            qlonglong(mine.value(it.key())), qlonglong(it.value()));
        std::printf("the occurrence counts differ: no timing\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    IcsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
