// A fetched iCalendar feed: whatever the text, every occurrence starts inside the window, an end
// kept is at least a minute after its start, and the cache entry written from the occurrences
// reads back as the same moments.
#include "core/iso_time.h"
#include "fuzz_input.h"
#include "services/gcal_settings.h"
#include "services/ics_parser.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    fixedNow();
    const QDateTime from(QDate(2026, 2, 1), QTime(0, 0)), to(QDate(2027, 6, 1), QTime(0, 0));
    const QList<EventItem> events = IcsParser::parseIcs(text, from, to);
    for (const EventItem &e : events) {
        FUZZ_CHECK(e.external && e.startAt.isValid(), text);
        FUZZ_CHECK(from <= e.startAt && e.startAt < to, text);
        if (e.endAt)
            FUZZ_CHECK(e.endAt->isValid() && e.startAt.secsTo(*e.endAt) >= 60, text);
    }
    for (const QString &line : IcsParser::_unfold(text))
        FUZZ_CHECK(!line.isEmpty(), text);
    (void)IcsParser::looksLikeCalendar(text);

    GCalCalendar feed;
    feed.id = QStringLiteral("f");
    const GCalCache cache = decodeGCalCache(encodeGCalCache({{feed.id, gcalEntryText(events)}}));
    const QList<EventItem> back = gcalEventsFromCache({feed}, cache, fixedNow());
    FUZZ_CHECK(back.size() == events.size(), text);
    for (qsizetype i = 0; i < back.size(); ++i) {
        FUZZ_CHECK(back[i].title == events[i].title && back[i].location == events[i].location, text);
        FUZZ_CHECK(back[i].externalId == events[i].externalId && back[i].tag == events[i].tag, text);
        FUZZ_CHECK(localIso(back[i].startAt) == localIso(events[i].startAt), text);
        if (events[i].endAt && events[i].endAt->date().year() <= 9999)
            FUZZ_CHECK(back[i].endAt && localIso(*back[i].endAt) == localIso(*events[i].endAt), text);
    }
    return 0;
}
