// Calendar feeds against a local server: the feed list, the cache, and what a refresh reports.
#include "core/local_zone.h"
#include "core/settings/events_settings.h"
#include "services/feed_fetch.h"
#include "services/gcal_service.h"
#include "services/local_http_server.h"
#include "support/test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace vexo {

// Passes two underscore helpers of GCalService on to the tests: the cache as it was parsed, and
// the maker of feed ids.
struct GCalServiceProbe {
    static QCoro::Task<GCalCache> cacheMap() { return GCalService::_cacheMap(); }
    static QString newId() { return GCalService::_newId(); }
};

} // namespace vexo

using namespace vexo;
using vexo::test::LocalHttpServer;

namespace {

// A feed whose one event recurs `count` times from Monday 2 March 2026, 09:00.
QByteArray feed(int count, const char *title = "Standup", const char *uid = "s1")
{
    // The times carry no zone, so they are local times and depend on the zone the fixture sets.
    // Title and uid are read as Latin-1, so callers pass plain ASCII. iCalendar ends its lines
    // with CR LF.
    return QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:%2\r\nDTSTART:20260302T090000\r\n"
                          "DTEND:20260302T091500\r\nRRULE:FREQ=DAILY;COUNT=%3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(QLatin1String(uid), QLatin1String(title))
        .arg(count)
        .toUtf8();
}

// The default type declares UTF-8, and a declared UTF-8 body must really be UTF-8. Tests about
// missing or other charsets pass their own type.
LocalHttpServer::Answer ics(QByteArray body, QByteArray type = "text/calendar; charset=utf-8")
{
    return {200, std::move(type), std::move(body)};
}

class GCalTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A fixed time, one week after the first occurrence in feed(), makes the stored time of
        // the last sync predictable.
        fixClock(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    }

    // Reads the stored text itself, without the service's parsing. The optional is empty when the
    // setting was never written, which the tests tell apart from empty text.
    template <settings::Handle H>
    std::optional<QString> setting(const H &h)
    {
        return test::storedText(h);
    }
    // Writes past the service, so a test can plant text the service would not store itself, such
    // as damaged JSON.
    template <settings::Handle H>
    void set(const H &h, const QString &value)
    {
        test::storeText(h, value);
    }
    GCalCalendar add(const QString &name, const QString &path)
    {
        // An empty path stays an empty address instead of becoming one on the server.
        return blockOn(GCalService::addCalendar(name, path.isEmpty() ? QString() : m_server.url(path).toString()));
    }
    QString refresh() { return blockOn(GCalService::refresh()).message; }
    // Reads the cache and fetches nothing, so it shows what the last refresh left, for enabled
    // feeds only.
    QStringList titles()
    {
        QStringList out;
        for (const EventItem &e : blockOn(GCalService::cachedEvents()))
            out << e.title;
        return out;
    }

    // Members are built before SetUp runs, so the zone already holds when the clock is fixed and
    // when feed times are read.
    test::LocalZone m_zone{"Europe/Amsterdam"};
    LocalHttpServer m_server;
};

TEST_F(GCalTest, NoFeedsWritesNothing)
{
    // Without a feed the refresh ends early: neither a sync time nor a cache is stored, not even
    // an empty one.
    EXPECT_EQ(refresh(), QStringLiteral("No calendars added."));
    EXPECT_FALSE(setting(kGCalLast));
    EXPECT_FALSE(setting(kGCalCache));
}

TEST_F(GCalTest, OneFeedIsFetchedCachedAndRead)
{
    m_server.answer("/work.ics", ics(feed(12)));
    const GCalCalendar work = add(QStringLiteral("  Work "), QStringLiteral("/work.ics"));
    EXPECT_EQ(work.name, QStringLiteral("Work"));
    // Compared as exact text, so the order of the members and the number form of the colour are
    // fixed too. The name was trimmed before it was stored.
    EXPECT_EQ(setting(kGCalCalendars),
              QStringLiteral(R"([{"id":"%1","name":"Work","url":"%2","enabled":true,"color":4283344871}])")
                  .arg(work.id, m_server.url(QStringLiteral("/work.ics")).toString()));

    // The feed holds one VEVENT, so the 12 counts its occurrences and not the entries in the file.
    EXPECT_EQ(refresh(), QStringLiteral("Synced 12 events from 1 calendar."));
    EXPECT_EQ(GCalService::status().text(), QStringLiteral("Synced 12 events from 1 calendar."));
    EXPECT_EQ(setting(kGCalLast), QStringLiteral("2026-03-09T10:30:00.000"));
    EXPECT_EQ(blockOn(GCalService::lastSync()), QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    // One cached object per occurrence, members in their fixed order.
    EXPECT_TRUE(setting(kGCalCache)
                    ->startsWith(QStringLiteral(R"({"%1":[{"title":"Standup","tag":"general",)"
                                                R"("start":"2026-03-02T09:00:00.000","end":null,"allDay":false,)"
                                                R"("location":"","uid":"s1"},)")
                                     .arg(work.id)));

    const QList<EventItem> events = blockOn(GCalService::cachedEvents());
    ASSERT_EQ(events.size(), 12);
    // Index 11 is the twelfth daily occurrence: 2 March plus 11 days is 13 March. The last one
    // lies after the fixed clock, so coming events are cached as well.
    EXPECT_EQ(events[11].startAt, QDateTime(QDate(2026, 3, 13), QTime(9, 0)));
    EXPECT_TRUE(events[0].external);
    EXPECT_EQ(events[0].externalId, QStringLiteral("s1"));
    EXPECT_EQ(events[0].externalSource, QStringLiteral("Work"));
    // The default colour is larger than a signed 32-bit number can hold, hence the comparison as
    // qint64.
    EXPECT_EQ(events[0].externalColorValue, qint64(kGCalDefaultColor));
}

TEST_F(GCalTest, MessagesCountFeedsAndEvents)
{
    m_server.answer("/a.ics", ics(feed(3, "Alpha")));
    m_server.answer("/b.ics", ics(feed(5, "Beta")));
    add(QStringLiteral("A"), QStringLiteral("/a.ics"));
    add(QStringLiteral("B"), QStringLiteral("/b.ics"));
    // 3 events from A and 5 from B.
    EXPECT_EQ(refresh(), QStringLiteral("Synced 8 events from 2 calendars."));

    // A feed that now answers 404 keeps the events it had.
    m_server.answer("/a.ics", {404, "text/plain", "gone"});
    // Only events fetched in this run are counted, so the message says 5, while the three kept
    // Alpha events are still shown.
    EXPECT_EQ(refresh(), QStringLiteral("Synced 5 events (1 ok, 1 failed)."));
    EXPECT_EQ(titles().count(QStringLiteral("Alpha")), 3);
    EXPECT_EQ(titles().count(QStringLiteral("Beta")), 5);
}

TEST_F(GCalTest, BlankAddressesAreSkipped)
{
    add(QStringLiteral("One"), QString());
    add(QString(), QStringLiteral("   "));
    // A feed without a name is called "Calendar". value(1) gives a default entry instead of
    // crashing if the second feed is missing.
    EXPECT_EQ(blockOn(GCalService::calendars()).value(1).name, QStringLiteral("Calendar"));
    // Feeds exist, so the message is not "No calendars added.", but a blank address counts neither
    // as synced nor as failed. The sync time is stored all the same.
    EXPECT_EQ(refresh(), QStringLiteral("Synced 0 events from 0 calendars."));
    EXPECT_EQ(setting(kGCalLast), QStringLiteral("2026-03-09T10:30:00.000"));
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(GCalTest, WhatIsNotACalendarFailsAndKeepsTheCache)
{
    m_server.answer("/feed.ics", ics(feed(5)));
    GCalCalendar cal = add(QStringLiteral("Feed"), QStringLiteral("/feed.ics"));
    ASSERT_EQ(refresh(), QStringLiteral("Synced 5 events from 1 calendar."));
    // Every case below must leave exactly this text, so a failed fetch may neither empty nor
    // rewrite the cache.
    const QString cached = *setting(kGCalCache);

    // A calendar on disk that must never be read.
    QFile local(dataDir() + QStringLiteral("/local.ics"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(feed(7, "Local"));
    local.close();

    QByteArray large = "BEGIN:VCALENDAR\r\n";
    // With the 17 bytes of the first line, the body is 17 bytes over the limit. It starts like a
    // calendar, unlike the login page.
    large.append(feed_fetch::kMaxBodyBytes, 'x');
    QByteArray badUtf8 = feed(2);
    // E9 is an accented e in Latin-1 but broken UTF-8 at this place. As ics() declares UTF-8, the
    // feed must fail instead of being read as Latin-1.
    badUtf8.replace("Standup", "Caf\xe9");
    const QString port = QString::number(m_server.url().port());
    struct Case {
        const char *name;
        // Empty stands for /feed.ics on the local server.
        QString url;
        // Empty leaves the server's answer unchanged, for cases in which the server must not be
        // asked.
        std::optional<LocalHttpServer::Answer> answer;
    } const cases[] = {
        {"login page", {}, ics("<html><body>Please sign in</body></html>", "text/html")},
        {"too large", {}, ics(large)},
        {"bad UTF-8", {}, ics(badUtf8)},
        {"redirect to a file",
         {},
         LocalHttpServer::Answer{302, "text/plain", {}, "Location: file://" + local.fileName().toUtf8() + "\r\n"}},
        {"file address", QUrl::fromLocalFile(local.fileName()).toString(), std::nullopt},
        {"webcal in capitals", QStringLiteral("WEBCAL://127.0.0.1:%1/feed.ics").arg(port), std::nullopt},
        {"unreachable", QStringLiteral("http://127.0.0.1:1/feed.ics"), std::nullopt},
    };
    for (const Case &c : cases) {
        cal.url = c.url.isEmpty() ? m_server.url(QStringLiteral("/feed.ics")).toString() : c.url;
        // cal keeps its id through all cases, so the cached events still belong to the feed after
        // its address changes.
        blockOn(GCalService::updateCalendar(cal));
        if (c.answer)
            m_server.answer("/feed.ics", *c.answer);
        EXPECT_EQ(refresh(), QStringLiteral("Synced 0 events (0 ok, 1 failed).")) << c.name;
        EXPECT_EQ(setting(kGCalCache), cached) << c.name;
    }
    // One request for the first sync, then one each for the login page, the large body, the bad
    // UTF-8 and the redirect. The redirect is asked for, but its file target is not followed.
    EXPECT_EQ(m_server.count("/feed.ics"), 1 + 4); // neither the file nor the capitals were asked for
}

TEST_F(GCalTest, RedirectsAndCharsets)
{
    // The Location is a bare path, so it has to be resolved against the address that was asked
    // for.
    m_server.answer("/old.ics", {301, "text/plain", {}, "Location: /new.ics\r\n"});
    QByteArray latin = feed(1);
    latin.replace("Standup", "Caf\xe9");
    m_server.answer("/new.ics", ics(latin, "text/calendar")); // no charset: Latin-1
    add(QStringLiteral("Moved"), QStringLiteral("/old.ics"));
    // With a count of one, both "event" and "calendar" lose their plural s.
    EXPECT_EQ(refresh(), QStringLiteral("Synced 1 event from 1 calendar."));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Café")});

    // A known charset is taken at its word, and bytes that do not fit it give an empty optional.
    // An unknown one such as klingon counts as undeclared: UTF-8 is tried first, then Latin-1. The
    // parameter may be quoted or capitalised, and a leading byte order mark is removed.
    struct {
        QByteArray body, type;
        std::optional<QString> text;
    } const bodies[] = {
        {"caf\xc3\xa9", "text/calendar; charset=\"UTF-8\"", QStringLiteral("café")},
        {"caf\xe9", "text/calendar;Charset=iso-8859-1", QStringLiteral("café")},
        {"caf\xc3\xa9", "text/calendar;Charset=iso-8859-1", QStringLiteral("cafÃ©")}, // declared: as declared
        {"caf\xe9", "text/calendar; charset=klingon", QStringLiteral("café")},
        {"caf\xe9", "text/calendar; charset=utf-8", std::nullopt},
        // Undeclared: UTF-8, iCalendar's default, unless the bytes are not UTF-8.
        {"Bras\xc3\xadlia", "text/calendar", QStringLiteral("Brasília")},
        {"Bras\xc3\xadlia", "text/calendar; charset=klingon", QStringLiteral("Brasília")},
        {"\xef\xbb\xbf"
         "BEGIN:VCALENDAR",
         "text/calendar", QStringLiteral("BEGIN:VCALENDAR")},
        {"\xef\xbb\xbf"
         "BEGIN:VCALENDAR",
         "text/calendar; charset=utf-8", QStringLiteral("BEGIN:VCALENDAR")},
        {"Bras\xedlia", "", QStringLiteral("Brasília")},
    };
    for (const auto &b : bodies)
        EXPECT_EQ(feed_fetch::decodeBody(b.body, b.type), b.text) << b.type.constData();
}

TEST_F(GCalTest, AFeedWithoutACharsetIsUtf8)
{
    QFile google(test::fixturePath(QStringLiteral("calendars/google_work.ics")));
    ASSERT_TRUE(google.open(QIODevice::ReadOnly));
    // The fixture is served with a byte order mark in front and no charset, so nothing but the
    // bytes says that it is UTF-8.
    m_server.answer("/google.ics", ics("\xef\xbb\xbf" + google.readAll(), "text/calendar"));
    add(QStringLiteral("Work"), QStringLiteral("/google.ics"));
    // How many events there are depends on the fixture, so only the start of the message is
    // checked.
    EXPECT_TRUE(refresh().startsWith(QStringLiteral("Synced ")));
    const QStringList shown = titles();
    EXPECT_TRUE(shown.contains(QStringLiteral("Hotel in Brasília")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Alarm notification")));
}

TEST_F(GCalTest, APlainHttpAddressElsewhereIsRefusedWithAWord)
{
    m_server.answer("/a.ics", ics(feed(3, "Alpha")));
    add(QStringLiteral("A"), QStringLiteral("/a.ics"));
    // Adding the feed does not refuse the address; the refusal comes at the refresh. Feed A also
    // uses plain http but is on this machine, which is allowed.
    blockOn(GCalService::addCalendar(QStringLiteral("Club"), QStringLiteral("http://calendar.example/club.ics")));
    // The refused feed counts as failed, and the sentence naming it follows the usual counts.
    EXPECT_EQ(refresh(),
              QStringLiteral("Synced 3 events (1 ok, 1 failed). \u201CClub\u201D needs its https:// address."));
}

TEST_F(GCalTest, AddressesThatMayBeFetched)
{
    // Only webcal in small letters becomes https. In capitals it comes back unchanged, and
    // isAllowedAddress then refuses the scheme, so such a feed is never requested.
    EXPECT_EQ(feed_fetch::fetchAddress(QStringLiteral("webcal://cal.example/u/basic.ics")),
              QStringLiteral("https://cal.example/u/basic.ics"));
    EXPECT_EQ(feed_fetch::fetchAddress(QStringLiteral("WEBCAL://cal.example/a")),
              QStringLiteral("WEBCAL://cal.example/a"));
    struct {
        const char *url;
        bool allowed;
    } const urls[] = {{"https://calendar.example/x.ics", true},
                      {"HTTPS://calendar.example/x.ics", true},
                      {"http://127.0.0.1:8080/x.ics", true},
                      {"http://127.5.0.1/x.ics", true},
                      {"http://[::1]:80/x.ics", true},
                      {"http://localhost/x.ics", true},
                      {"http://calendar.example/x.ics", false},
                      {"http://10.0.0.1/x.ics", false},
                      {"file:///etc/passwd", false},
                      {"qrc:/x.ics", false},
                      {"ftp://calendar.example/x.ics", false},
                      {"webcal://calendar.example/x.ics", false},
                      {"https:///x.ics", false},
                      {"not an address", false}};
    // QUrl turns the scheme into small letters, so HTTPS passes like https.
    for (const auto &u : urls)
        EXPECT_EQ(feed_fetch::isAllowedAddress(QUrl(QString::fromLatin1(u.url))), u.allowed) << u.url;
}

TEST_F(GCalTest, LegacyFeedMigratesOnce)
{
    set(kGCalLegacyUrl, QStringLiteral("  https://calendar.example/old.ics "));
    set(kGCalLegacyShow, QStringLiteral("0"));
    set(kGCalCache, QStringLiteral(R"(  [{"title":"Old","start":"2026-03-10T09:00:00.000"}])"));
    // Reading the list does the migration: the old address is trimmed, the "0" makes the feed
    // disabled, and a new id is made up.
    const QList<GCalCalendar> feeds = blockOn(GCalService::calendars());
    ASSERT_EQ(feeds.size(), 1);
    EXPECT_EQ(feeds[0].name, QStringLiteral("Google Calendar"));
    EXPECT_EQ(feeds[0].url, QStringLiteral("https://calendar.example/old.ics"));
    EXPECT_FALSE(feeds[0].enabled);
    // The old cache was a bare list; it now stands under the new feed's id with its objects
    // unchanged.
    EXPECT_EQ(setting(kGCalCache),
              QStringLiteral(R"({"%1":[{"title":"Old","start":"2026-03-10T09:00:00.000"}]})").arg(feeds[0].id));
    EXPECT_EQ(blockOn(GCalService::calendars()), feeds); // stored now: the same id again
    EXPECT_TRUE(titles().isEmpty());                     // disabled
    // Enabling needs no refresh, because the migrated events were in the cache all along.
    blockOn(GCalService::setEnabled(feeds[0].id, true));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Old")});
    // The old setting is left as it was. What stops a second migration is the stored new list.
    EXPECT_EQ(setting(kGCalLegacyUrl), QStringLiteral("  https://calendar.example/old.ics "));
}

TEST_F(GCalTest, StoredEmptyListMigratesNothing)
{
    set(kGCalCalendars, QStringLiteral("[]"));
    set(kGCalLegacyUrl, QStringLiteral("https://calendar.example/old.ics"));
    // A stored list counts even when it is empty, so a user who removed every feed does not get
    // the old one back.
    EXPECT_TRUE(blockOn(GCalService::calendars()).isEmpty());
    EXPECT_EQ(setting(kGCalCalendars), QStringLiteral("[]"));
}

TEST_F(GCalTest, DamagedFeedListReadsEmptyAndWritesNothing)
{
    // In order: broken JSON, an object instead of a list, a number as id, a text as enabled and a
    // fraction as colour. One bad entry makes the whole list read as empty, even when the entry
    // before it is good.
    for (const char *damaged : {"{not json", R"({"id":"a"})", R"([{"id":5}])",
                                R"([{"id":"a"},{"id":"b","enabled":"yes"}])", R"([{"id":"a","color":1.5}])"}) {
        set(kGCalCalendars, QString::fromLatin1(damaged));
        EXPECT_TRUE(blockOn(GCalService::calendars()).isEmpty()) << damaged;
        EXPECT_EQ(refresh(), QStringLiteral("No calendars added.")) << damaged;
        // Both calls would normally store a changed list. Here they must write nothing, or the
        // damaged text would be replaced and its feeds lost for good.
        blockOn(GCalService::removeCalendar(QStringLiteral("a")));
        blockOn(GCalService::setEnabled(QStringLiteral("a"), false));
        EXPECT_EQ(setting(kGCalCalendars), QString::fromLatin1(damaged));
    }
    // Readable with defaults: null and missing fields.
    set(kGCalCalendars, QStringLiteral(R"([{"id":"a","name":null,"color":-1}])"));
    const auto feeds = blockOn(GCalService::calendars());
    ASSERT_EQ(feeds.size(), 1);
    EXPECT_EQ(feeds[0].name, QStringLiteral("Calendar"));
    EXPECT_EQ(feeds[0].url, QString());
    EXPECT_TRUE(feeds[0].enabled);
    // -1 wraps around to the highest unsigned 32-bit value.
    EXPECT_EQ(feeds[0].color, 0xFFFFFFFFu);
}

TEST_F(GCalTest, RemovingDisablingAndStaleEntries)
{
    m_server.answer("/a.ics", ics(feed(2, "Alpha")));
    m_server.answer("/b.ics", ics(feed(3, "Beta")));
    const GCalCalendar a = add(QStringLiteral("A"), QStringLiteral("/a.ics"));
    const GCalCalendar b = add(QStringLiteral("B"), QStringLiteral("/b.ics"));
    ASSERT_EQ(refresh(), QStringLiteral("Synced 5 events from 2 calendars."));

    blockOn(GCalService::setEnabled(a.id, false));
    // Disabling only hides the events. They stay in the cache, as the next check shows, and could
    // be shown again without a fetch.
    EXPECT_EQ(titles(), QStringList(3, QStringLiteral("Beta")));
    EXPECT_TRUE(setting(kGCalCache)->contains(a.id));

    blockOn(GCalService::removeCalendar(b.id));
    EXPECT_TRUE(titles().isEmpty());
    // Removing, unlike disabling, deletes the cached events at once and does not wait for a
    // refresh.
    EXPECT_FALSE(setting(kGCalCache)->contains(b.id));
    EXPECT_EQ(blockOn(GCalService::calendars()).size(), 1);

    // An entry whose feed is gone goes at the next refresh, even when that refresh fails.
    const QString cache = *setting(kGCalCache);
    set(kGCalCache,
        cache.chopped(1) + QStringLiteral(R"(,"ghost":[{"title":"Ghost","start":"2026-03-10T09:00:00.000"}]})"));
    m_server.answer("/a.ics", {500, "text/plain", "down"});
    // A is still disabled, yet it is the one that failed: a refresh fetches disabled feeds too.
    EXPECT_EQ(refresh(), QStringLiteral("Synced 0 events (0 ok, 1 failed)."));
    // The text from before the ghost entry was added: the ghost is gone, and A keeps its events
    // although its fetch failed.
    EXPECT_EQ(setting(kGCalCache), cache);
}

TEST_F(GCalTest, CachedObjectsReadLeniently)
{
    set(kGCalCalendars, QStringLiteral(R"([{"id":"a","name":"Trips","color":16711680}])"));
    set(kGCalCache,
        QStringLiteral(R"({"a":[{"title":null,"tag":"flight","start":"2026-03-10T09:00:00.000",)"
                       R"("end":"2026-03-11T10:00:00.000","allDay":true,"location":"AMS","uid":"u"},)"
                       R"({"title":"No start"},{"title":"Bad start","start":"soon"},7,)"
                       R"({"title":"Odd","tag":"party","start":"2026-03-12T09:00:00.000","end":"later"}]})"));
    // Bad objects are dropped one by one, unlike in the feed list. Of the five, the two without a
    // usable start and the bare 7 go, and two remain.
    const QList<EventItem> events = blockOn(GCalService::cachedEvents());
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].title, QStringLiteral("(no title)"));
    EXPECT_EQ(events[0].tag, EventTag::flight);
    EXPECT_EQ(events[0].endAt, QDateTime(QDate(2026, 3, 11), QTime(10, 0)));
    EXPECT_TRUE(events[0].allDay);
    EXPECT_EQ(events[0].location, QStringLiteral("AMS"));
    EXPECT_EQ(events[0].externalColorValue, 16711680);
    EXPECT_EQ(events[1].title, QStringLiteral("Odd"));
    // An unknown tag becomes general, and an end that cannot be read is left out; neither costs
    // the event itself.
    EXPECT_EQ(events[1].tag, EventTag::general);
    EXPECT_FALSE(events[1].endAt);
    // Source name and colour come from the feed's entry in the list, not from the cached object.
    EXPECT_EQ(events[1].externalSource, QStringLiteral("Trips"));

    set(kGCalCache, QStringLiteral("[1,2]"));
    // A bare list is accepted only by the migration; as a normal cache it reads as empty.
    EXPECT_TRUE(blockOn(GCalServiceProbe::cacheMap()).isEmpty());
}

TEST(GCalIds, AreBase36AndUnique)
{
    QSet<QString> seen;
    // The ids are made back to back, so a clock reading alone would hardly keep them apart.
    for (int i = 0; i < 1000; ++i) {
        const QString id = GCalServiceProbe::newId();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-z]+$")).match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A set keeps one copy of each value, so a single repeated id would leave 999.
    EXPECT_EQ(seen.size(), 1000);
}

} // namespace
