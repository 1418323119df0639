// The Ollama client against a recording server on 127.0.0.1.
#include "ai/ollama_provider.h"
#include "client_test_util.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Runs the Ollama client against a local recording server and checks the chat request it writes
// and the turns and error sentences it reads. The fixture sets a short reply before each test;
// tests replace it on the same path when they need tool calls or a failure. Calls are matched to
// results by tool name in what is sent, while the ids in a turn are made by the client itself.
// Each body check reads the last request, so it belongs right after its send.
class Ollama : public ::testing::Test {
protected:
    void SetUp() override { server.answerJson("/api/chat", R"({"message":{"role":"assistant","content":"Hi"}})"); }
    OllamaProvider client(const QString &model = QStringLiteral("m"))
    {
        // The base is given with a closing slash, yet the tests expect "/api/chat" as the target
        // and an error sentence without the slash, so the client has to remove it.
        return OllamaProvider(server.base("/"), model);
    }

    RecordingServer server;
};

TEST_F(Ollama, BodyAndDefaults)
{
    // Blanks count as no address, and the local default is used.
    EXPECT_EQ(OllamaProvider(QStringLiteral(" "), QString()).base(), QStringLiteral("http://localhost:11434"));
    OllamaProvider c = client(QStringLiteral(" "));
    EXPECT_EQ(sendTo(c, {AiMessage::user(QStringLiteral("hi"))}, {searchTool()}).text, QStringLiteral("Hi"));
    const auto &req = server.last();
    EXPECT_EQ(req.target, "/api/chat");
    EXPECT_FALSE(req.headers.contains("authorization"));
    const Json body = bodyOf(req);
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"model", "messages", "stream", "tools"}));
    EXPECT_EQ(body["model"], "llama3.1");
    // The field is sent explicitly as false, so that the answer comes as one JSON object and not
    // as a series of partial ones.
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["messages"][0], parse(R"({"role":"system","content":"Be brief."})"));
    EXPECT_EQ(body["tools"][0]["function"]["name"], "search");

    // Forbidding calls is done by leaving out the tools; no other field takes their place.
    sendTo(c, {AiMessage::user(QStringLiteral("hi"))}, {searchTool()}, AiToolChoice::none);
    EXPECT_EQ(keysOf(bodyOf(server.last())), (std::vector<std::string>{"model", "messages", "stream"}));
}

TEST_F(Ollama, EncodesCallsAsObjectsAndResultsByName)
{
    OllamaProvider c = client();
    sendTo(c, {AiMessage::user(QStringLiteral("q")),
               AiMessage::assistant(QString(),
                                    {{QStringLiteral("ollama_0"), QStringLiteral("search"), parse(R"({"q":"x"})")}}),
               AiMessage::tool({{QStringLiteral("ollama_0"), QStringLiteral("search"), QStringLiteral("one"), false},
                                {QStringLiteral("ollama_1"), QStringLiteral("count"), QStringLiteral("two"), true}})});
    const Json messages = bodyOf(server.last())["messages"];
    // Three messages become five: the system text is put first, and the two results are split into
    // a message each.
    ASSERT_EQ(messages.size(), 5u);
    // The arguments go out as an object, not as a string of JSON, and the call's id is not sent.
    // Without text the content is an empty string.
    EXPECT_EQ(messages[2], parse(R"({"role":"assistant","content":"","tool_calls":[
        {"function":{"name":"search","arguments":{"q":"x"}}}]})"));
    EXPECT_EQ(messages[3], parse(R"({"role":"tool","tool_name":"search","content":"one"})"));
    // The second result is marked as failed, but the message has no field for that: only its text
    // can tell the model.
    EXPECT_EQ(messages[4], parse(R"({"role":"tool","tool_name":"count","content":"two"})"));
}

TEST_F(Ollama, NumbersCallsItselfAndReadsLooseArguments)
{
    // Mixes arguments as an object, as a string holding JSON, as plain words and as an array, with
    // a stray number among the calls.
    server.answerJson("/api/chat",
                      R"({"message":{"role":"assistant","content":" <think>plan</think> Sure ","tool_calls":[
        {"id":"x9","function":{"name":"a","arguments":{"k":1}}},
        {"function":{"name":"b","arguments":"{\"k\":2}"}},
        {"function":{"name":"c","arguments":"nonsense"}},
        7,
        {"function":{"name":"d","arguments":[1]}}]}})");
    OllamaProvider c = client();
    for (int round = 0; round < 2; ++round) { // a second response starts again at 0
        const AiTurn turn = sendTo(c, {AiMessage::user(QStringLiteral("q"))});
        // Five entries give four calls: the number 7 is skipped and uses up no id, so "d", the
        // fifth entry, becomes ollama_3. The id "x9" from the server is replaced by ollama_0.
        ASSERT_EQ(turn.toolCalls.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(turn.toolCalls[i].id, QStringLiteral("ollama_%1").arg(i));
        EXPECT_EQ(turn.toolCalls[0].input, parse(R"({"k":1})"));
        EXPECT_EQ(turn.toolCalls[1].input, parse(R"({"k":2})"));
        // Arguments that cannot be read as an object become an empty one, and the call itself is
        // kept with its name.
        EXPECT_EQ(turn.toolCalls[2].input, Json::object());
        EXPECT_EQ(turn.toolCalls[2].name, QStringLiteral("c"));
        EXPECT_EQ(turn.toolCalls[3].input, Json::object());
        // The think section is moved out to the reasoning, and both parts are trimmed.
        EXPECT_EQ(turn.text, QStringLiteral("Sure"));
        EXPECT_EQ(turn.reasoning, QStringLiteral("plan"));
        EXPECT_EQ(turn.provider, QStringLiteral("ollama"));
    }
}

TEST_F(Ollama, ErrorSentences)
{
    // For a 404 the client writes its own sentence with the command to run, and does not pass on
    // the server's text.
    server.answerJson("/api/chat", R"({"error":"model 'm' not found"})", 404);
    OllamaProvider c = client();
    EXPECT_EQ(sendError(c), QStringLiteral("Ollama at ") + server.base() +
                                QStringLiteral(" does not have \"m\". Run: ollama pull m"));
    // This body is not JSON, so its trimmed text is used as the message.
    server.answer("/api/chat", {500, "text/plain; charset=utf-8", "  out of memory \n", false});
    EXPECT_EQ(sendError(c), QStringLiteral("Ollama error 500: out of memory"));

    const QString dead = deadBase();
    OllamaProvider down(dead, QString());
    const QString sentence = sendError(down);
    // The reason in the brackets comes from the network layer and varies, so only the text around
    // it is checked.
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("Could not reach Ollama at %1. Is it running? (").arg(dead)))
        << sentence.toStdString();
    EXPECT_TRUE(sentence.endsWith(QLatin1Char(')')));
}

} // namespace
