// The Anthropic client against a recording server on 127.0.0.1 standing in for its endpoint.
#include "ai/anthropic_provider.h"
#include "client_test_util.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives the Anthropic client against a local recording server and checks both directions: the
// request body and headers it writes, and the turn or error sentence it makes of an answer. The
// fixture sets a plain text reply before each test, and a test that needs another one replaces it
// on the same path before sending. Several tests put replies back into a history, because which
// blocks may be replayed, and what stands in for them, is the most delicate rule here.
const char *kReply = R"({"content":[{"type":"text","text":"Hello"}],"stop_reason":"end_turn"})";

class Anthropic : public ::testing::Test {
protected:
    void SetUp() override { server.answerJson("/v1/messages", kReply); }
    AnthropicProvider client(const QString &model = QStringLiteral("claude-x"))
    {
        return AnthropicProvider(QStringLiteral("ant-1"), model, server.base("/v1/messages"));
    }
    // Replaces the standing answer for the path, then sends a one-message history and returns the
    // turn read from that answer.
    AiTurn replyOf(const char *json)
    {
        server.answerJson("/v1/messages", json);
        // A named client is needed because sendTo takes a non-const reference, which a temporary
        // cannot bind to.
        AnthropicProvider c = client();
        return sendTo(c, {AiMessage::user(QStringLiteral("hi"))});
    }

    // googletest builds a new fixture for each test, so recorded requests and replaced answers do
    // not carry over from one test to the next.
    RecordingServer server;
};

TEST_F(Anthropic, BodyHeadersAndDefaults)
{
    EXPECT_EQ(AnthropicProvider(QString(), QString()).endpoint(),
              QStringLiteral("https://api.anthropic.com/v1/messages"));
    // A model name of blanks counts as none, so the default model checked below must appear in the
    // body.
    AnthropicProvider c = client(QStringLiteral("   "));
    const AiTurn turn = sendTo(c, {AiMessage::user(QStringLiteral("hi"))}, {searchTool()});
    EXPECT_EQ(turn.text, QStringLiteral("Hello"));
    EXPECT_EQ(turn.provider, QStringLiteral("anthropic"));

    const auto &req = server.last();
    EXPECT_EQ(req.headers.value("x-api-key"), "ant-1");
    EXPECT_EQ(req.headers.value("anthropic-version"), "2023-06-01");
    EXPECT_EQ(req.headers.value("content-type"), "application/json");
    EXPECT_FALSE(req.headers.contains("authorization"));
    const Json body = bodyOf(req);
    // keysOf returns the keys in the order they stand in the body, so this checks their order as
    // well as their presence.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"model", "max_tokens", "system", "messages", "tools"}));
    EXPECT_EQ(body["model"], "claude-opus-5");
    EXPECT_EQ(body["max_tokens"], 16000);
    EXPECT_EQ(body["system"], "Be brief.");
    EXPECT_EQ(body["messages"], parse(R"([{"role":"user","content":"hi"}])"));
    EXPECT_EQ(body["tools"][0], parse(R"({"name":"search","description":"Search the records.",
        "input_schema":{"type":"object","properties":{"q":{"type":"string"}},"required":["q"]}})"));

    // Without tools the field is left out altogether, not sent as an empty list.
    sendTo(c, {AiMessage::user(QStringLiteral("hi"))});
    EXPECT_EQ(keysOf(bodyOf(server.last())), (std::vector<std::string>{"model", "max_tokens", "system", "messages"}));
}

TEST_F(Anthropic, EncodesResultsEmptyRepliesAndReplay)
{
    // The text differs from the raw blocks on purpose: the body then shows which of the two was
    // sent.
    const AiMessage own = replayed("anthropic", QStringLiteral("ignored"),
                                   R"([{"type":"thinking","thinking":"hm"},{"type":"text","text":"As sent"}])");
    const AiMessage fromOllama =
        replayed("ollama", QStringLiteral("Earlier"), R"({"role":"assistant","content":"Earlier"})");

    AnthropicProvider c = client();
    sendTo(c,
           {AiMessage::user(QStringLiteral("q")),
            AiMessage::assistant(QStringLiteral("Looking"),
                                 {{QStringLiteral("t1"), QStringLiteral("search"), parse(R"({"q":"x"})")},
                                  {QStringLiteral("t2"), QStringLiteral("b"), Json::object()}}),
            AiMessage::tool({{QStringLiteral("t1"), QStringLiteral("search"), QStringLiteral("none"), false},
                             {QStringLiteral("t2"), QStringLiteral("b"), QStringLiteral("That call failed: x"), true}}),
            AiMessage::assistant(QString()), own, fromOllama});
    const Json messages = bodyOf(server.last())["messages"];
    // Six messages go in and six come out: the system text travels in its own field, and both tool
    // results share a single user message.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[1], parse(R"({"role":"assistant","content":[{"type":"text","text":"Looking"},
        {"type":"tool_use","id":"t1","name":"search","input":{"q":"x"}},
        {"type":"tool_use","id":"t2","name":"b","input":{}}]})"));
    // Results are tied to their calls by id. is_error appears just for the failed one and is
    // absent, not false, for the other.
    EXPECT_EQ(messages[2], parse(R"({"role":"user","content":[
        {"type":"tool_result","tool_use_id":"t1","content":"none"},
        {"type":"tool_result","tool_use_id":"t2","content":"That call failed: x","is_error":true}]})"));
    // An assistant message with neither text nor calls would have empty content, so the
    // placeholder text takes its place.
    EXPECT_EQ(messages[3], parse(R"({"role":"assistant","content":[{"type":"text","text":"…"}]})"));
    // The raw value kept for this provider is the content array alone, so the client has to put
    // the role around it again.
    EXPECT_EQ(messages[4], (Json{{"role", "assistant"}, {"content", own.raw()}}));
    // Raw content from another provider has a different shape, so this message is rebuilt from its
    // text as a text block.
    EXPECT_EQ(messages[5], parse(R"({"role":"assistant","content":[{"type":"text","text":"Earlier"}]})"));
}

TEST_F(Anthropic, WrapUpKeepsToolsButForbidsCallingThemWhenTheHistoryHoldsToolBlocks)
{
    // The history holds a call and its result. As long as such blocks are sent, the tool
    // definitions go with them, and tool_choice is what stops further calls.
    const QList<AiMessage> withTools = {
        AiMessage::user(QStringLiteral("q")),
        AiMessage::assistant(QString(), {{QStringLiteral("t1"), QStringLiteral("search"), Json::object()}}),
        AiMessage::tool({{QStringLiteral("t1"), QStringLiteral("search"), QStringLiteral("ok"), false}})};
    AnthropicProvider c = client();
    sendTo(c, withTools, {searchTool()}, AiToolChoice::none);
    Json body = bodyOf(server.last());
    EXPECT_EQ(keysOf(body),
              (std::vector<std::string>{"model", "max_tokens", "system", "messages", "tools", "tool_choice"}));
    EXPECT_EQ(body["tool_choice"], parse(R"({"type":"none"})"));

    // A replayed reply's own tool_use block counts too.
    const AiMessage ownCalls =
        replayed("anthropic", QString(), R"([{"type":"tool_use","id":"t1","name":"search","input":{}}])");
    // This message has an empty list of calls, its call being only in the raw blocks. A check of
    // the list alone would miss it and drop the tools.
    sendTo(c, {AiMessage::user(QStringLiteral("q")), ownCalls}, {searchTool()}, AiToolChoice::none);
    EXPECT_EQ(bodyOf(server.last())["tool_choice"], parse(R"({"type":"none"})"));

    // With no tool block in the history, forbidding calls is done by leaving out both fields.
    sendTo(c, {AiMessage::user(QStringLiteral("q"))}, {searchTool()}, AiToolChoice::none);
    body = bodyOf(server.last());
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_FALSE(body.contains("tool_choice"));
    // The automatic choice is expressed by sending no tool_choice, even when the history holds
    // tool blocks.
    sendTo(c, withTools, {searchTool()});
    EXPECT_FALSE(bodyOf(server.last()).contains("tool_choice"));
}

TEST_F(Anthropic, ReadsTextAroundCallsAndKeepsEveryBlock)
{
    const AiTurn turn = replyOf(R"({"content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"  Let me "},
        {"type":"tool_use","id":"tu_1","name":"search","input":{"z":1,"a":2}},"junk",{"type":"text","text":"look. "}],
        "stop_reason":"tool_use"})");
    // The text blocks are joined as they stand and only the ends are trimmed: "  Let me " and
    // "look. " give "Let me look.", with the inner space kept.
    EXPECT_EQ(turn.text, QStringLiteral("Let me look."));
    ASSERT_EQ(turn.toolCalls.size(), 1);
    EXPECT_EQ(turn.toolCalls[0].id, QStringLiteral("tu_1"));
    // The arguments keep the order the model wrote them in, z before a, and are not sorted.
    EXPECT_EQ(keysOf(turn.toolCalls[0].input), (std::vector<std::string>{"z", "a"}));
    // All five entries stay in the raw content, even the stray string that is neither text nor a
    // call.
    EXPECT_EQ(turn.raw.size(), 5u);
    // Thinking blocks stay in the raw content only and are not reported as reasoning. The stop
    // reason "tool_use" is likewise not passed on as a finish reason.
    EXPECT_EQ(turn.reasoning, QString());
    EXPECT_FALSE(turn.finishReason.has_value());
}

// The service refuses an assistant message with empty content, so a reply without text or a
// call must never be sent back as it came: it goes back as the placeholder.
TEST_F(Anthropic, AReplyWithoutTextOrCallsIsSentBackAsThePlaceholder)
{
    // Three ways to have nothing to show: no blocks, thinking alone, and text of blanks, which is
    // empty once trimmed. Each must leave raw null, so that a message made from the turn has
    // nothing to replay.
    for (const char *empty : {R"({"content":[],"stop_reason":"end_turn"})",
                              R"({"content":[{"type":"thinking","thinking":"hm"}],"stop_reason":"max_tokens"})",
                              R"({"content":[{"type":"text","text":"  "}],"stop_reason":"end_turn"})"}) {
        const AiTurn turn = replyOf(empty);
        EXPECT_TRUE(turn.text.isEmpty()) << empty;
        EXPECT_TRUE(turn.raw.is_null()) << empty;
        EXPECT_FALSE(AiMessage::fromTurn(turn).rawProvider().has_value()) << empty;
    }
    // Stored before: their blocks are kept, but are not sent back.
    AnthropicProvider c = client();
    // The first two stored messages have no text either and become the placeholder. The third has
    // an empty text block but the message text "ok", and that text is used before the placeholder
    // is.
    sendTo(c, {AiMessage::user(QStringLiteral("q")), replayed("anthropic", QString(), "[]"),
               replayed("anthropic", QString(), R"([{"type":"thinking","thinking":"hm"}])"),
               replayed("anthropic", QStringLiteral("ok"), R"([{"type":"text","text":""}])"),
               AiMessage::user(QStringLiteral("next"))});
    const Json messages = bodyOf(server.last())["messages"];
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[1], parse(R"({"role":"assistant","content":[{"type":"text","text":"…"}]})"));
    EXPECT_EQ(messages[2], parse(R"({"role":"assistant","content":[{"type":"text","text":"…"}]})"));
    EXPECT_EQ(messages[3], parse(R"({"role":"assistant","content":[{"type":"text","text":"ok"}]})"));
}

TEST_F(Anthropic, RefusalIsATurnNotAnError)
{
    // The text that came before the refusal is dropped, along with the raw content, so a half
    // answer is neither shown as the reply nor sent back later.
    const AiTurn turn = replyOf(R"({"content":[{"type":"text","text":"partial"}],"stop_reason":"refusal"})");
    EXPECT_EQ(turn.refusal, QStringLiteral("Claude declined this request. Rephrasing it, or switching to a local "
                                           "model in Settings, may work."));
    EXPECT_TRUE(turn.text.isEmpty());
    EXPECT_TRUE(turn.toolCalls.isEmpty());
    EXPECT_TRUE(turn.raw.is_null());
    EXPECT_TRUE(turn.reasoning.isEmpty());
    EXPECT_TRUE(AiMessage::fromTurn(turn).raw().is_null());
}

TEST_F(Anthropic, ErrorSentences)
{
    struct Case {
        int status;
        const char *body;
        const char *sentence;
    };
    // The 404 sentence quotes the model name from client(). The 400 case passes on the service's
    // own message, while the other statuses have fixed sentences that ignore the body.
    const Case cases[] = {
        {401, "{}", "Anthropic rejected the API key. Check it in Settings."},
        {403, "{}", "That API key is not allowed to use this model."},
        {404, "{}", "No such model: \"claude-x\". Pick another in Settings."},
        {429, "{}", "Rate limited by Anthropic — wait a moment and try again."},
        {400, R"({"type":"error","error":{"type":"invalid_request_error","message":"messages: empty"}})",
         "Anthropic error 400: messages: empty"},
        {529, "{}", "Anthropic had a server error. Try again shortly."},
    };
    for (const Case &e : cases) {
        server.answerJson("/v1/messages", e.body, e.status);
        AnthropicProvider c = client();
        EXPECT_EQ(sendError(c), QString::fromUtf8(e.sentence)) << e.status;
    }
    AnthropicProvider dead(QStringLiteral("k"), QString(), deadBase() + QStringLiteral("/v1/messages"));
    // Only the start is compared, since the rest of the sentence describes the network failure and
    // can differ between systems.
    EXPECT_TRUE(sendError(dead).startsWith(QStringLiteral("Could not reach Anthropic: ")))
        << sendError(dead).toStdString();
}

} // namespace
