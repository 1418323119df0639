// Speech-to-text: settings, the multipart request, the retry at /inference and every sentence.
#include "ai/transcriber.h"
#include "client_test_util.h"
#include "core/settings/assistant_settings.h"
#include "services/credential_store.h"
#include "support/test_env.h"

#include <QFile>

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives Transcriber against a RecordingServer on this machine and checks both what the caller
// gets back and what went over the wire. A test sets the server's answers first, then calls run(),
// then reads the recorded requests. The keyring is swapped for one in memory, so a test can look
// at the stored secrets directly. Settings are loaded and saved through the store that StoreTest
// sets up.
class Transcribe : public StoreTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the path of the recording is taken from m_tmp
        // below.
        StoreTest::SetUp();
        keyring = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(keyring);
        // The quotes in the name are deliberate: unescaped, they would end the filename parameter
        // of the form early. The multipart test expects each of them as %22.
        audio = m_tmp->filePath(QStringLiteral("rec \"1\".wav"));
        QFile f(audio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF-fake-audio-bytes");
    }
    void TearDown() override
    {
        // The credential store is shared by the whole process, so this test's keyring is taken out
        // before the base class tears down.
        CredentialStore::setInstance(nullptr);
        StoreTest::TearDown();
    }
    // Waits for the result here, while the local Transcriber still exists. An empty path stands
    // for the recording made in SetUp().
    TranscribeResult run(const TranscribeSettings &s, const QString &path = {})
    {
        Transcriber t(s);
        return blockOn(t.run(path.isEmpty() ? audio : path));
    }
    TranscribeSettings local(const QString &key = {}, const QString &language = {})
    {
        return TranscribeSettings(server.base("/v1"), key, QStringLiteral("whisper-1"), language);
    }

    // Also handed to CredentialStore, so the tests see the same secrets that the settings code
    // reads and writes.
    std::shared_ptr<MemoryCredentialStore> keyring;
    RecordingServer server;
    QString audio;
};

TEST_F(Transcribe, SettingsDefaultsAndLoading)
{
    // With nothing stored, the defaults point at a remote service and hold no key, which is why
    // ready() is false.
    TranscribeSettings s = blockOn(TranscribeSettings::load());
    EXPECT_EQ(s.base, QStringLiteral("https://api.openai.com/v1"));
    EXPECT_EQ(s.key, QString());
    EXPECT_EQ(s.model, QStringLiteral("whisper-1"));
    EXPECT_EQ(s.language, QString());
    EXPECT_FALSE(s.ready());

    // Each value is treated differently on loading: the address loses its spaces and its last
    // slash, a blank model falls back to the default, and the language stays as typed. The
    // language is trimmed only when the request is built.
    test::storeText(kSttBase, QStringLiteral(" http://127.0.0.1:8080/v1/ "));
    test::storeText(kSttModel, QStringLiteral("  "));
    test::storeText(kSttLanguage, QStringLiteral(" de "));
    test::storeText(kSttKey, QStringLiteral("old")); // an older copy
    s = blockOn(TranscribeSettings::load());
    EXPECT_EQ(s.base, QStringLiteral("http://127.0.0.1:8080/v1"));
    EXPECT_EQ(s.model, QStringLiteral("whisper-1"));
    EXPECT_EQ(s.language, QStringLiteral(" de "));
    EXPECT_EQ(s.key, QStringLiteral("old"));
    // Loading moves the key: it is still returned, but it now lies in the keyring and its plain
    // copy is gone from the settings.
    EXPECT_FALSE(test::storedText(kSttKey).has_value());
    EXPECT_EQ(keyring->secrets.value(QStringLiteral("stt_key")), QStringLiteral("old"));

    // Saving must write the key to the keyring alone, without bringing back the plain copy that
    // loading removed.
    s.key = QStringLiteral("new");
    blockOn(s.save());
    EXPECT_EQ(keyring->secrets.value(QStringLiteral("stt_key")), QStringLiteral("new"));
    EXPECT_FALSE(test::storedText(kSttKey).has_value());
    EXPECT_EQ(blockOn(TranscribeSettings::load()).key, QStringLiteral("new"));
}

TEST_F(Transcribe, LocalIsDecidedFromTheParsedHost)
{
    // Only the host decides. The whole 127 range and ::1 are local, in any letter case for names,
    // but a host that merely begins with "localhost" is not, nor is a local name in the path or
    // query.
    const std::pair<const char *, bool> cases[] = {
        {"http://localhost:8080/v1", true},      {"http://LOCALHOST/v1", true},
        {"http://127.0.0.1:9000", true},         {"http://127.8.9.10/v1", true},
        {"http://[::1]:9000/v1", true},          {"http://localhost.example.com/v1", false},
        {"http://example.com/127.0.0.1", false}, {"http://example.com/?h=localhost", false},
        {"https://api.openai.com/v1", false},    {"http://0.0.0.0:80", false},
    };
    for (const auto &[base, isLocal] : cases) {
        const TranscribeSettings s(QString::fromLatin1(base));
        EXPECT_EQ(s.isLocal(), isLocal) << base;
        // These settings have no key, so they can be ready only by being local, and the two
        // answers must agree on every row.
        EXPECT_EQ(s.ready(), isLocal) << base; // no key
    }
}

TEST_F(Transcribe, LocalServerWithoutKeyGetsAStreamedMultipartForm)
{
    server.answerJson("/v1/audio/transcriptions", R"({"text":"  Hello there. "})");
    const TranscribeResult r = run(local());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.text, QStringLiteral("Hello there."));
    EXPECT_FALSE(r.error.has_value());

    const auto &req = server.last();
    EXPECT_EQ(req.method, "POST");
    EXPECT_FALSE(req.headers.contains("authorization"));
    EXPECT_TRUE(req.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    // The form is streamed, yet its length has to be announced. Had it been sent in chunks, the
    // header would be missing, the left side would be 0 and this would fail.
    EXPECT_EQ(req.headers.value("content-length").toLongLong(), req.body.size());
    const QByteArray &b = req.body;
    // The offsets check presence and order together: indexOf gives -1 for a missing part, so once
    // model is at least 0, the two comparisons after it prove that the other parts exist as well.
    const qsizetype model = b.indexOf("name=\"model\"\r\n\r\nwhisper-1\r\n");
    const qsizetype format = b.indexOf("name=\"response_format\"\r\n\r\njson\r\n");
    const qsizetype file = b.indexOf("name=\"file\"; filename=\"rec %221%22.wav\"");
    EXPECT_GE(model, 0);
    EXPECT_GT(format, model);
    EXPECT_GT(file, format);
    EXPECT_FALSE(b.contains("name=\"language\""));
    EXPECT_TRUE(b.contains("Content-Type: application/octet-stream"));
    EXPECT_TRUE(b.contains("\r\n\r\nRIFF-fake-audio-bytes\r\n"));
}

TEST_F(Transcribe, KeyAndLanguageAreSentTrimmed)
{
    server.answerJson("/v1/audio/transcriptions", R"({"text":"Hallo"})");
    EXPECT_TRUE(run(local(QStringLiteral(" k-1 "), QStringLiteral(" de "))).ok());
    EXPECT_EQ(server.last().headers.value("authorization"), "Bearer k-1");
    EXPECT_TRUE(server.last().body.contains("name=\"language\"\r\n\r\nde\r\n"));
}

// The second attempt goes to the root of the server, so /v1 is dropped. It must carry the whole
// recording again, although the first request has already sent it once.
TEST_F(Transcribe, A404IsAskedAgainAtInference)
{
    server.answerJson("/v1/audio/transcriptions", "{}", 404);
    server.answerJson("/inference", R"({"text":"from the local server"})");
    const TranscribeResult r = run(local());
    EXPECT_EQ(r.text, QStringLiteral("from the local server"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].target, "/v1/audio/transcriptions");
    EXPECT_EQ(server.requests()[1].target, "/inference");
    EXPECT_TRUE(server.requests()[1].body.contains("RIFF-fake-audio-bytes"));
}

TEST_F(Transcribe, FailureSentences)
{
    struct Case {
        int status;
        const char *body;
        const char *sentence;
    };
    // A status of 200 is still a failure when the text is blank or the JSON is not an object. For
    // other statuses the service's own words win if they are found as error.message, error or
    // detail; a 500 with an unreadable body falls back to the number.
    const Case cases[] = {
        {200, R"({"text":"   "})", "the service returned no words — was anything recorded?"},
        {200, R"(["not", "an object"])", "the service returned no words — was anything recorded?"},
        {413, "too big", "the recording was too large for the service"},
        {401, "", "the transcription key was rejected"},
        {500, "<html>", "transcription failed (HTTP 500)"},
        {400, R"({"error":{"message":"Invalid file format."}})", "Invalid file format."},
        {400, R"({"error":"bad audio"})", "bad audio"},
        {422, R"({"detail":"language unknown"})", "language unknown"},
    };
    for (const Case &c : cases) {
        // Setting an answer replaces the one before it for the same path, so a single server can
        // serve all the rows.
        server.answerJson("/v1/audio/transcriptions", c.body, c.status);
        const TranscribeResult r = run(local());
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_EQ(r.error, QString::fromUtf8(c.sentence)) << c.status << " " << c.body;
    }

    // Neither address knows the endpoint.
    server.answerJson("/v1/audio/transcriptions", "", 404);
    // Nothing is set for /inference in this test, so the retry meets the server's standard 404 and
    // the sentence speaks of both failures.
    EXPECT_EQ(run(local()).error, QStringLiteral("no /audio/transcriptions endpoint there — check the server URL"));

    // A page of HTML with status 200 is reported as a wrong address. The sentence names the base
    // that the user entered, not the full request path.
    server.answer("/v1/audio/transcriptions", {200, "text/html", "<html>hello</html>", false});
    EXPECT_EQ(run(local()).error, QStringLiteral("could not reach %1: the answer is not JSON").arg(server.base("/v1")));

    const QString dead = deadBase();
    const TranscribeResult down = run(TranscribeSettings(dead + QStringLiteral("/v1")));
    ASSERT_TRUE(down.error.has_value());
    // Only the beginning is compared, up to the colon; the reason that follows it is left open.
    EXPECT_TRUE(down.error->startsWith(QStringLiteral("could not reach %1/v1: ").arg(dead)))
        << down.error->toStdString();

    EXPECT_EQ(run(local(), m_tmp->filePath(QStringLiteral("gone.wav"))).error,
              QStringLiteral("the recording is missing"));
    EXPECT_EQ(run(TranscribeSettings()).error,
              QStringLiteral("no transcription service set up — Settings → Transcription"));
}

TEST_F(Transcribe, AKeyIsNeverSentInTheClearToAnotherHost)
{
    // 0.0.0.0 reaches this machine's listeners but is no loopback address: were the key sent,
    // the server would see it.
    server.answerJson("/v1/audio/transcriptions", R"({"text":"x"})");
    const QString open = server.base("/v1").replace(QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0"));
    const TranscribeResult r = run(TranscribeSettings(open, QStringLiteral("secret")));
    EXPECT_EQ(
        r.error,
        QStringLiteral("the key is only sent over https — use an https:// server URL, or a server on this computer"));
    // The error alone would not show that the key stayed here. An empty list does: the refusal
    // came before anything was sent.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
