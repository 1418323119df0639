/*
 * Checks how ticket files are named, copied into the data folder and opened again. The naming test
 * calls copyName alone, while the others run on the store fixture with its temporary folder and
 * swap in an opener that only records what it is given. They import a file first and then open the
 * returned path, so the recorded lists show what would have reached the browser or another
 * application.
 */
#include "services/ticket_files.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vexo;

namespace {

// Answers true to both calls, so the code under test sees a successful launch while nothing is
// started.
class FakeOpener : public ExternalOpener {
public:
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
    bool openDocument(const QString &path) override
    {
        docs << path;
        return true;
    }
    QList<QUrl> urls;
    QStringList docs;
};

class TicketFilesTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_opener = std::make_shared<FakeOpener>();
        ExternalOpener::set(m_opener);
    }
    // The opener is installed through a static call, so it has to be taken out again here, in the
    // reverse order of SetUp.
    void TearDown() override
    {
        ExternalOpener::set(nullptr);
        StoreTest::TearDown();
    }
    // Creates the parent folders first, and replaces the content if the file exists. The file
    // closes as the function returns, so the bytes are on disk before the caller uses the path.
    QString write(const QString &path, const QByteArray &bytes = "ticket")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    std::shared_ptr<FakeOpener> m_opener;
};

} // namespace

TEST(TicketNames, CopyNameCleansTheBaseAndKeepsTheLastExtension)
{
    // Each UTF-16 unit outside the kept set turns into one underscore: "My Ticket (1)" becomes
    // "My_Ticket__1_", and the separator before the number adds another. A leading dot starts no
    // extension, so ".hidden" is all base.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("My Ticket (1).pdf"), QStringLiteral("My_Ticket__1__12345.pdf")},
        {QStringLiteral("archive.tar.gz"), QStringLiteral("archive_tar_12345.gz")},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden_12345")},
        {QStringLiteral("noext"), QStringLiteral("noext_12345")},
        {QStringLiteral("Zürich-Ünø.png"), QStringLiteral("Z_rich-_n__12345.png")},
        {QStringLiteral("a\U0001F600b.jpg"), QStringLiteral("a__b_12345.jpg")}, // two UTF-16 units
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TicketFiles::copyName(in, 12345), out) << in.toStdString();
    // A short number is not padded with zeros.
    EXPECT_EQ(TicketFiles::copyName(QStringLiteral("x.pdf"), 7), QStringLiteral("x_7.pdf"));
}

TEST_F(TicketFilesTest, ImportCopiesIntoTicketsAndNeverOverwrites)
{
    const QString src = write(m_tmp->filePath(QStringLiteral("picked/My Ticket (1).pdf")), "first");
    const QString a = TicketFiles::importNow(src, 1'700'000'012'345);
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("My_Ticket__1__12345.pdf"));
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(AppDb::subDir(QStringLiteral("tickets"))).absoluteFilePath());
    // The same name and the same time force a clash, which the second import settles with "_2". Of
    // 1'700'000'012'345 only 12345 shows in the name.
    write(src, "second");
    const QString b = TicketFiles::importNow(src, 1'700'000'012'345);
    EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("My_Ticket__1__12345_2.pdf"));
    QFile first(a);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("first"));
    EXPECT_TRUE(TicketFiles::importNow(m_tmp->filePath(QStringLiteral("missing.pdf")), 1).isEmpty());
    EXPECT_TRUE(TicketFiles::importNow(m_tmp->filePath(QStringLiteral("picked")), 1).isEmpty()); // a folder
}

TEST_F(TicketFilesTest, OpenSendsOnlyWebAddressesToTheBrowserAndOnlyDataFilesToTheirApplication)
{
    // An empty optional means the entry was handed over; otherwise open returns the message.
    EXPECT_EQ(TicketFiles::open(QStringLiteral("https://tickets.example/b/42")), std::nullopt);
    ASSERT_EQ(m_opener->urls.size(), 1);
    EXPECT_EQ(m_opener->urls[0].host(), QStringLiteral("tickets.example"));
    EXPECT_EQ(TicketFiles::open(QStringLiteral("httpfoo")), QStringLiteral("not a web address"));
    EXPECT_EQ(TicketFiles::open(QStringLiteral("http://")), QStringLiteral("not a web address"));
    EXPECT_EQ(m_opener->urls.size(), 1);

    // Capitals make a file entry, looked up as a file.
    EXPECT_FALSE(TicketFiles::isLink(QStringLiteral("HTTPS://x")));
    EXPECT_EQ(TicketFiles::displayName(QStringLiteral("HTTPS://x")), QStringLiteral("x"));
    EXPECT_EQ(TicketFiles::open(QStringLiteral("HTTPS://x")), QStringLiteral("Not found"));

    const QString inside = TicketFiles::importNow(write(m_tmp->filePath(QStringLiteral("pass.pdf"))), 5);
    EXPECT_EQ(TicketFiles::open(inside), std::nullopt);
    ASSERT_EQ(m_opener->docs.size(), 1);
    // The opener gets the canonical path, with links resolved, which is also why the link below
    // counts as its target outside.
    EXPECT_EQ(m_opener->docs[0], QFileInfo(inside).canonicalFilePath());

    // A file outside the data folder, or a link from inside pointing out of it, is not opened.
    const QString outside = write(m_tmp->filePath(QStringLiteral("elsewhere/run.sh")));
    EXPECT_EQ(TicketFiles::open(outside), QStringLiteral("Not found"));
    const QString link = QDir(AppDb::subDir(QStringLiteral("tickets"))).filePath(QStringLiteral("sneaky.pdf"));
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_EQ(TicketFiles::open(link), QStringLiteral("Not found"));
    EXPECT_EQ(m_opener->docs.size(), 1);
}
