// The session loop against fake model services on 127.0.0.1: an empty Anthropic reply stored and
// asked on, the query guard as the model meets it, a client changed between two requests, and a
// question cancelled while its request is on its way.
#include "ai/anthropic_provider.h"
#include "ai/assistant.h"
#include "ai/chat_store.h"
#include "ai/openai_provider.h"
#include "ai_clients/recording_server.h"
#include "engine_test_util.h"

#include <QElapsedTimer>
#include <QtCore/qtestsupport_core.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// AnthropicProvider is given this whole path, while OpenAiProvider is given only "/v1" and adds
// the rest itself. Both constants must equal the path that arrives, because the fake server picks
// its answers by it.
const QByteArray kMessages = "/v1/messages";
const QByteArray kCompletions = "/v1/chat/completions";

// What the Messages service refuses: a message without content, a text block without text.
QString invalidMessage(const Json &body)
{
    // Returns the first offending message as JSON text, so that a failed comparison prints it, or
    // an empty string when the request is valid. The body must hold "messages", and each message
    // "content": reading a missing key of a const Json is undefined.
    for (const Json &m : body["messages"]) {
        const Json &content = m["content"];
        // The two forms of content need different tests, because empty() on a JSON string value is
        // false even for "". An empty array, and null too, count as no content.
        if (content.is_string() ? content.get<std::string>().empty() : content.empty())
            return QString::fromStdString(m.dump());
        // Text made only of blanks counts as missing, and so does a text block without the field,
        // which value() turns into "".
        if (content.is_array())
            for (const Json &block : content)
                if (block["type"] == "text" && QString::fromStdString(block.value("text", "")).trimmed().isEmpty())
                    return QString::fromStdString(m.dump());
    }
    return {};
}

// A reply that asks for one tool. The arguments are dumped to text first because this API carries
// them as a string of JSON inside the JSON, not as a nested object.
QByteArray openAiCall(const char *name, const Json &arguments)
{
    // A brace list made up of pairs with a string first becomes an object, and other lists become
    // arrays. The additional braces around the choice and the tool call therefore make arrays of
    // one element; removing a pair changes the shape of the reply.
    const Json reply = {{"choices",
                         {{{"message",
                            {{"role", "assistant"},
                             {"content", nullptr},
                             {"tool_calls",
                              {{{"id", "c1"},
                                {"type", "function"},
                                {"function", {{"name", name}, {"arguments", arguments.dump()}}}}}}}},
                           {"finish_reason", "tool_calls"}}}}};
    return QByteArray::fromStdString(reply.dump());
}

// A reply with finish_reason "stop" and no tool call, which ends the turn with this text as its
// result.
QByteArray openAiText(const char *text)
{
    const Json reply = {
        {"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}, {"finish_reason", "stop"}}}}};
    return QByteArray::fromStdString(reply.dump());
}

class SessionOnTheWire : public EngineTest {
protected:
    std::shared_ptr<AiProvider> anthropic()
    {
        return std::make_shared<AnthropicProvider>(QStringLiteral("ant"), QStringLiteral("claude-x"),
                                                   server.base(QString::fromLatin1(kMessages)));
    }
    std::shared_ptr<AiProvider> openAi(const QString &key = QStringLiteral("sk"))
    {
        return std::make_shared<OpenAiProvider>(key, server.base(QStringLiteral("/v1")), QStringLiteral("gpt-x"));
    }
    // GoogleTest builds a new fixture for each test, so the request counts below start at zero and
    // no queued answer is left over from another test.
    RecordingServer server;
};

TEST_F(SessionOnTheWire, AStoredChatWithAnEmptyAnthropicReplyAsksAValidRequestNext)
{
    // The queued reply is used up by the first question. The answer set on the next line then
    // serves both chats in the loop.
    server.queueJson(kMessages, R"({"content":[],"stop_reason":"end_turn"})");
    server.answerJson(kMessages, R"({"content":[{"type":"text","text":"Here now."}],"stop_reason":"end_turn"})");
    const qint64 id = blockOn(ChatStore::create(QStringLiteral("claude-x"), QStringLiteral("anthropic")));
    {
        // The session lives only in this block, so the follow-up question has to be built from
        // what ChatStore saved and not from a history still in memory.
        AssistantSession first(anthropic());
        EXPECT_EQ(blockOn(first.send(QStringLiteral("Hello"))),
                  QStringLiteral("The model returned an empty reply. If this keeps happening, check the model is still "
                                 "loaded in your local server."));
        blockOn(ChatStore::save(id, first.history()));
    }
    // Stored before empty replies were kept apart: the blocks as the service sent them.
    const qint64 old = blockOn(ChatStore::create(QStringLiteral("claude-x"), QStringLiteral("anthropic")));
    // This chat is written by hand with an empty text and an empty list of blocks. Sent back
    // unchanged, that list would be a message without content, which invalidMessage reports.
    blockOn(ChatStore::save(old, {AiMessage::user(QStringLiteral("Hello")),
                                  AiMessage::make(AiRole::assistant, QString(), {}, {}, Json::array(),
                                                  QStringLiteral("anthropic"), QString())}));

    for (const qint64 chat : {id, old}) {
        AssistantSession again(anthropic(), blockOn(ChatStore::messages(chat)));
        EXPECT_EQ(blockOn(again.send(QStringLiteral("Are you there?"))), QStringLiteral("Here now."));
        const Json body = Json::parse(server.last().body.toStdString());
        EXPECT_EQ(invalidMessage(body), QString()) << chat;
        // Index 1 is the empty reply, right after "Hello". It has to stay in the conversation with
        // a visible "…" as its text instead of being sent empty.
        EXPECT_EQ(body["messages"][1], Json::parse(R"({"role":"assistant","content":[{"type":"text","text":"…"}]})"));
    }
}

TEST_F(SessionOnTheWire, QueryDataOnATableCreatedOutsideTheSchemaIsRefused)
{
    sql([](Sql &db) {
        db.execScript(QStringLiteral("CREATE TABLE bank_logins (site TEXT, password TEXT);"
                                     "INSERT INTO bank_logins VALUES ('bank', 'hunter2');"));
    });
    PortalQuery::reset();
    // Two replies for one question: the first makes the session run query_data, the second ends
    // the turn. The second request is therefore the one that carries the result of the tool.
    server.queueJson(kCompletions, openAiCall("query_data", {{"sql", "SELECT site, password FROM bank_logins"}}));
    server.queueJson(kCompletions, openAiText("I cannot read that table."));
    AssistantSession session(openAi());
    blockOn(session.send(QStringLiteral("What are my bank logins?")));
    ASSERT_EQ(server.requests().size(), 2);
    // The result of the tool is the last message of that request, so what is checked is the text
    // the model would really receive.
    const Json result = Json::parse(server.last().body.toStdString())["messages"].back();
    EXPECT_EQ(result["role"], "tool");
    const QString content = QString::fromStdString(result["content"].get<std::string>());
    EXPECT_TRUE(content.startsWith(QStringLiteral("The table \"bank_logins\" is not open to the assistant. It can read "
                                                  "these tables: todos, ")))
        << content.toStdString();
    // The whole request is searched, not just the tool message, so the value of the row may not
    // slip out through another part of the conversation.
    EXPECT_FALSE(QString::fromUtf8(server.last().body).contains(QStringLiteral("hunter2")));
}

TEST_F(SessionOnTheWire, ANewClientTakesTheNextRequestOfAQuestionThatRuns)
{
    // The first reply is held back until release(), which fixes the moment of the change: the
    // client is replaced while request one is open and before request two exists.
    server.queueHeld(kCompletions, openAiCall("list_todos", Json::object()));
    server.queueJson(kCompletions, openAiText("Nothing open."));
    AssistantSession session(openAi(QStringLiteral("sk-old")));
    QCoro::Task<QString> turn = session.send(QStringLiteral("What is open?"));
    // The wait runs the event loop, without which the request would not get to the server. Only
    // when the server holds it is it certain that the old key was used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.held() == 1; }));
    session.setProvider(openAi(QStringLiteral("sk-new")));
    server.release();
    EXPECT_EQ(blockOn(std::move(turn)), QStringLiteral("Nothing open."));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).headers.value("authorization"), "Bearer sk-old");
    EXPECT_EQ(server.requests().at(1).headers.value("authorization"), "Bearer sk-new");
}

TEST_F(SessionOnTheWire, CancellingCutsTheRequestShortAndAppendsNothingMore)
{
    server.answer(kCompletions, {200, "application/json", "", true}); // never answers
    AssistantSession session(openAi());
    QCoro::Task<QString> turn = session.send(QStringLiteral("Slow one"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    // The service gives no reply, so a turn that ends soon after cancel() can only have been cut
    // short. Five seconds is a generous limit for slow machines, not an expected duration.
    QElapsedTimer since;
    since.start();
    session.cancel();
    EXPECT_THROW(blockOn(std::move(turn)), TurnCancelled);
    EXPECT_LT(since.elapsed(), 5000);
    EXPECT_EQ(session.history().size(), 1); // the question alone
    EXPECT_EQ(session.status(), QString());
    EXPECT_FALSE(session.isBusy());
    // Cancelling is final for a session: a later send throws as well, and the request count below
    // stays at one because nothing goes out.
    EXPECT_THROW(blockOn(session.send(QStringLiteral("Again"))), TurnCancelled);
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
