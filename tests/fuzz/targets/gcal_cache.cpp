// The stored event cache ("gcal_cache", or its older form, one array): what reads gives events
// with a valid start, and an entry written back reads as the same events.
#include "fuzz_input.h"
#include "services/gcal_settings.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    GCalCache cache = decodeGCalCache(text);
    if (const auto legacy = decodeLegacyGCalCache(text))
        cache.insert(QStringLiteral("legacy"), *legacy);
    QList<GCalCalendar> feeds;
    QList<std::pair<QString, QString>> entries;
    for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
        GCalCalendar f;
        f.id = it.key();
        feeds.append(f);
        entries.append({it.key(), gcalEntryText(it.value())});
    }
    const QDateTime now = fixedNow();
    const QList<EventItem> events = gcalEventsFromCache(feeds, cache, now);
    for (const EventItem &e : events)
        FUZZ_CHECK(e.startAt.isValid() && e.external, text);
    const QList<EventItem> again = gcalEventsFromCache(feeds, decodeGCalCache(encodeGCalCache(entries)), now);
    FUZZ_CHECK(again.size() == events.size(), text);
    for (qsizetype i = 0; i < again.size(); ++i)
        FUZZ_CHECK(again[i].title == events[i].title && again[i].startAt == events[i].startAt &&
                       again[i].endAt == events[i].endAt && again[i].allDay == events[i].allDay,
                   text);
    return 0;
}
