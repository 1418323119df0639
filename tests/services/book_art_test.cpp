/*
 * Runs the book search and the cover download against a local HTTP server. SetUp stores the
 * server's address as the base for both kinds of request, so the code under test finds it through
 * its normal settings. A test sets the answer for a path, makes the call, then looks at the
 * recorded request, the hits returned or the file at destFor(). Bad answers must end in an empty
 * result, and a failed download must not touch a cover already saved.
 */
#include "core/settings/backlog_settings.h"
#include "local_http_server.h"
#include "services/book_art.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

using namespace vexo;
using test::LocalHttpServer;

namespace {
LocalHttpServer::Answer reply(int status, const QByteArray &type, const QByteArray &body)
{
    LocalHttpServer::Answer a;
    a.status = status;
    a.contentType = type;
    a.body = body;
    return a;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class BookArtTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the addresses are stored in the database that the base class
        // prepares. The server is a member and thus already constructed when its url() is asked
        // for.
        StoreTest::SetUp();
        test::storeText(backlog_settings::kBookSearchBase, server.url().toString());
        test::storeText(backlog_settings::kBookCoverBase, server.url().toString());
    }
    // Fills only what a download needs: the title decides the file name, the cover id the address.
    // An id of 0 stands for a book without a cover.
    BookHit hit(const QString &title, qint64 cover)
    {
        BookHit h;
        h.title = title;
        h.coverId = cover;
        return h;
    }
    LocalHttpServer server;
};

TEST_F(BookArtTest, SearchAsksWithItsFieldsAndReadsHitsInOrder)
{
    // The three entries cover a full record with more authors than are shown, one without a title,
    // and one whose optional fields are null.
    server.answer("/search.json", reply(200, "application/json; charset=utf-8", R"({"docs":[
        {"title":"Dune","author_name":["Frank Herbert","Brian Herbert","Kevin J. Anderson"],"cover_i":42,
         "first_publish_year":1965,"number_of_pages_median":612,"key":"/works/OL1W"},
        {"author_name":["Nobody"]},
        {"title":"Émile","cover_i":null,"first_publish_year":null}]})"));
    const auto hits = blockOn(BookArt::search(QStringLiteral("dune & co")));
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray target = server.requests().first().target;
    // Checked on the raw request, where the ampersand has to be %26. Left as it is, it would end
    // the value of q after "dune ".
    EXPECT_TRUE(target.startsWith("/search.json?q=dune%20%26%20co&limit=20&fields="));
    const QUrlQuery q(QUrl::fromEncoded(target).query());
    EXPECT_EQ(q.queryItemValue(QStringLiteral("fields")),
              QStringLiteral("key,title,author_name,cover_i,first_publish_year,number_of_pages_median"));
    // Three entries give two hits: the one without a title is dropped and the others keep their
    // order.
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].title, QStringLiteral("Dune"));
    // Only the first two of the three authors are kept.
    EXPECT_EQ(hits[0].authors, QStringLiteral("Frank Herbert, Brian Herbert"));
    EXPECT_EQ(hits[0].coverId, 42);
    EXPECT_EQ(hits[0].firstPublishYear, 1965);
    EXPECT_EQ(hits[0].pagesMedian, 612);
    EXPECT_EQ(hits[0].key, QStringLiteral("/works/OL1W"));
    EXPECT_EQ(hits[1].title, QStringLiteral("\u00C9mile"));
    EXPECT_EQ(hits[1].authors, QString());
    // A null cover becomes 0, the value that means no cover, while a null year stays absent.
    EXPECT_EQ(hits[1].coverId, 0);
    EXPECT_FALSE(hits[1].firstPublishYear.has_value());
}

TEST_F(BookArtTest, UnexpectedAnswersGiveNoHits)
{
    // One field of the wrong type discards the whole answer: in the first case the valid entry "A"
    // is lost because the year of "B" is a string. The last case has a valid body, so only its
    // status 500 can reject it.
    const struct {
        int status;
        const char *body;
    } cases[] = {
        {200, R"({"docs":[{"title":"A"},{"title":"B","first_publish_year":"1999"}]})"},
        {200, R"({"docs":[{"title":"A","cover_i":"12"}]})"},
        {200, R"({"docs":["not an object"]})"},
        {200, R"({"docs":null})"},
        {200, "not json"},
        {500, R"({"docs":[{"title":"A"}]})"},
    };
    for (const auto &c : cases) {
        server.answer("/search.json", reply(c.status, "application/json", c.body));
        EXPECT_TRUE(blockOn(BookArt::search(QStringLiteral("x"))).isEmpty()) << c.body;
    }
}

TEST_F(BookArtTest, CoverNeedsMoreThanAThousandBytes)
{
    // With cover id 0 the call returns before any request is made, as the empty request list
    // shows.
    EXPECT_EQ(blockOn(BookArt::downloadCover(hit(QStringLiteral("No Cover"), 0))), QString());
    EXPECT_TRUE(server.requests().isEmpty());

    // Exactly 1000 bytes is still too small; the 1001 bytes below are the shortest body accepted.
    server.answer("/b/id/7-L.jpg", reply(200, "image/jpeg", QByteArray(1000, 'a')));
    EXPECT_EQ(blockOn(BookArt::downloadCover(hit(QStringLiteral("Small"), 7))), QString());
    const QString dest = BookArt::destFor(QStringLiteral("Big"));
    server.answer("/b/id/8-L.jpg", reply(200, "image/jpeg", QByteArray(1001, 'b')));
    EXPECT_EQ(blockOn(BookArt::downloadCover(hit(QStringLiteral("Big"), 8))), dest);
    EXPECT_EQ(fileBytes(dest), QByteArray(1001, 'b'));
    // A failed download leaves the old cover in place.
    server.answer("/b/id/8-L.jpg", reply(404, "text/plain", QByteArray(2000, 'c')));
    // The error body has 2000 bytes and would pass the size limit, so it is the status that has to
    // stop it.
    EXPECT_EQ(blockOn(BookArt::downloadCover(hit(QStringLiteral("Big"), 8))), QString());
    EXPECT_EQ(fileBytes(dest), QByteArray(1001, 'b'));
}

TEST_F(BookArtTest, FileNamesAreSafeFormsOfTheTitle)
{
    EXPECT_EQ(QFileInfo(BookArt::destFor(QStringLiteral("A/B"))).fileName(), QStringLiteral("book_A_B.jpg"));
    EXPECT_EQ(QFileInfo(BookArt::destFor(QStringLiteral("A?B"))).fileName(), QStringLiteral("book_A_B.jpg"));
    // Five Cyrillic letters become five underscores, which follow the one in "book_" and make six
    // in a row.
    EXPECT_EQ(QFileInfo(BookArt::destFor(QStringLiteral("\u041C\u0438\u0440\u0430\u0436"))).fileName(),
              QStringLiteral("book______.jpg"));
    // Dots, hyphens, underscores, ASCII letters and digits pass through unchanged.
    EXPECT_EQ(QFileInfo(BookArt::destFor(QStringLiteral("x.y-z_1"))).fileName(), QStringLiteral("book_x.y-z_1.jpg"));
    server.answer("/b/id/1-L.jpg", reply(200, "image/jpeg", QByteArray(1500, '1')));
    server.answer("/b/id/2-L.jpg", reply(200, "image/jpeg", QByteArray(1500, '2')));
    const QString first = blockOn(BookArt::downloadCover(hit(QStringLiteral("A/B"), 1)));
    const QString second = blockOn(BookArt::downloadCover(hit(QStringLiteral("A?B"), 2)));
    // Both titles turn into book_A_B.jpg, so they share one file and the later download replaces
    // the earlier cover.
    EXPECT_EQ(first, second);
    EXPECT_EQ(fileBytes(second), QByteArray(1500, '2'));
}
