// The OpenAI-compatible client against a recording server on 127.0.0.1.
#include "ai/openai_provider.h"
#include "client_test_util.h"

using namespace vexo;
using namespace vexo::test;
using namespace std::chrono_literals;

namespace {

// Exercises the OpenAI-compatible client against a local recording server: the body and headers,
// how the base address is trimmed, how calls and reasoning are read, and the sentence given for
// each kind of failure. The fixture sets a plain reply before each test, and tests replace it or
// queue another in front of it. The last test also covers state that outlives a client: what was
// learned about a model at one address is used by clients built later, so it needs model names of
// its own.
const char *kReply = R"({"choices":[{"message":{"role":"assistant","content":"Hello"},"finish_reason":"stop"}]})";

class OpenAi : public ::testing::Test {
protected:
    void SetUp() override { server.answerJson("/v1/chat/completions", kReply); }
    OpenAiProvider client()
    {
        return OpenAiProvider(QStringLiteral("sk-1"), server.base("/v1"), QStringLiteral("gpt-x"));
    }
    AiTurn replyOf(const char *json)
    {
        // Replaces the fixture's reply on the same path, so later sends in the test would get this
        // answer as well.
        server.answerJson("/v1/chat/completions", json);
        OpenAiProvider c = client();
        return sendTo(c, {AiMessage::user(QStringLiteral("hi"))});
    }

    RecordingServer server;
};

TEST_F(OpenAi, BodyHeadersAndKeyOrder)
{
    OpenAiProvider c = client();
    const AiTurn turn = sendTo(c, {AiMessage::user(QStringLiteral("hi"))}, {searchTool()});
    EXPECT_EQ(turn.text, QStringLiteral("Hello"));
    EXPECT_EQ(turn.provider, QStringLiteral("openai"));
    EXPECT_EQ(turn.finishReason, QStringLiteral("stop"));

    const auto &req = server.last();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/v1/chat/completions");
    EXPECT_EQ(req.headers.value("authorization"), "Bearer sk-1");
    EXPECT_EQ(req.headers.value("content-type"), "application/json");
    const Json body = bodyOf(req);
    // The order of the keys is checked too, since keysOf lists them as they stand in the body.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"model", "messages", "max_tokens", "tools"}));
    EXPECT_EQ(body["model"], "gpt-x");
    EXPECT_EQ(body["max_tokens"], 8000);
    // The system text has no field of its own here and goes first in the message list.
    EXPECT_EQ(body["messages"], parse(R"([{"role":"system","content":"Be brief."},{"role":"user","content":"hi"}])"));
    EXPECT_EQ(body["tools"][0],
              parse(R"({"type":"function","function":{"name":"search","description":"Search the records.",
        "parameters":{"type":"object","properties":{"q":{"type":"string"}},"required":["q"]}}})"));
    // The schema must reach the service with its keys in the order the tool gave them.
    EXPECT_EQ(keysOf(body["tools"][0]["function"]["parameters"]),
              (std::vector<std::string>{"type", "properties", "required"}));

    // No tools, or tools that may not be called: no tools field at all.
    sendTo(c, {AiMessage::user(QStringLiteral("hi"))});
    EXPECT_EQ(keysOf(bodyOf(server.last())), (std::vector<std::string>{"model", "messages", "max_tokens"}));
    sendTo(c, {AiMessage::user(QStringLiteral("hi"))}, {searchTool()}, AiToolChoice::none);
    EXPECT_FALSE(bodyOf(server.last()).contains("tools"));
}

TEST_F(OpenAi, BaseAddressTrimming)
{
    // Blanks count as no address and give the public default.
    EXPECT_EQ(OpenAiProvider::_trim(QStringLiteral("  ")), QStringLiteral("https://api.openai.com/v1"));
    EXPECT_EQ(OpenAiProvider::_trim(QStringLiteral(" http://h/v1/ ")), QStringLiteral("http://h/v1"));
    // Only a single closing slash is removed, so an address with two keeps one.
    EXPECT_EQ(OpenAiProvider::_trim(QStringLiteral("http://h/v1//")), QStringLiteral("http://h/v1/"));

    OpenAiProvider slash(QStringLiteral("k"), server.base("/v1/"), QStringLiteral("m"));
    sendTo(slash, {AiMessage::user(QStringLiteral("hi"))});
    EXPECT_EQ(server.last().target, "/v1/chat/completions");
    OpenAiProvider twoSlashes(QStringLiteral("k"), server.base("/v1//"), QStringLiteral("m"));
    // One slash is left after trimming and joins the one before "chat". The server has no answer
    // at that path, so the send fails, but the request is still recorded for the next check.
    EXPECT_NE(sendError(twoSlashes), QStringLiteral("<no exception>")); // "/v1//chat/completions" is not there
    EXPECT_EQ(server.last().target, "/v1//chat/completions");
}

TEST_F(OpenAi, EncodesEachRoleAndReplaysOnlyItsOwnRaw)
{
    // Two keys in an order that is not alphabetical, and a call with no arguments: both show up in
    // the encoded strings below.
    const QList<AiToolCall> calls = {{QStringLiteral("c1"), QStringLiteral("search"), parse(R"({"q":"tax","n":2})")},
                                     {QStringLiteral("c2"), QStringLiteral("open_section"), Json::object()}};
    const AiMessage fromAnthropic =
        replayed("anthropic", QStringLiteral("Earlier"), R"([{"type":"text","text":"Earlier"}])");
    // The text and the extra field are there to tell a replay from a rebuilt message, which would
    // say "ignored" and lose "extra".
    const AiMessage own =
        replayed("openai", QStringLiteral("ignored"), R"({"role":"assistant","content":"As sent","extra":1})");

    OpenAiProvider c = client();
    sendTo(c, {AiMessage::user(QStringLiteral("q")), AiMessage::assistant(QString(), calls),
               AiMessage::tool({{QStringLiteral("c1"), QStringLiteral("search"), QStringLiteral("3 rows"), false},
                                {QStringLiteral("c2"), QStringLiteral("open_section"), QStringLiteral("bad"), true}}),
               fromAnthropic, own});
    const Json messages = bodyOf(server.last())["messages"];
    // Five messages become seven: the system text is added in front, and the two tool results are
    // sent as separate messages.
    ASSERT_EQ(messages.size(), 7u);
    // Arguments are sent as a string that itself holds JSON, with "{}" for none. An assistant
    // message with calls but no text has null content.
    EXPECT_EQ(messages[2], parse(R"({"role":"assistant","content":null,"tool_calls":[
        {"id":"c1","type":"function","function":{"name":"search","arguments":"{\"q\":\"tax\",\"n\":2}"}},
        {"id":"c2","type":"function","function":{"name":"open_section","arguments":"{}"}}]})"));
    EXPECT_EQ(messages[3], parse(R"({"role":"tool","tool_call_id":"c1","content":"3 rows"})"));
    // The failed result looks like any other, as the error flag is not sent.
    EXPECT_EQ(messages[4], parse(R"({"role":"tool","tool_call_id":"c2","content":"bad"})"));
    EXPECT_EQ(messages[5], parse(R"({"role":"assistant","content":"Earlier"})"));
    // Here the raw value is the whole message, role included, so it is put into the list
    // unchanged.
    EXPECT_EQ(messages[6], own.raw());
}

TEST_F(OpenAi, ReadsCallsWithMadeIdsAndLooseArguments)
{
    // Covers a call without an id, a stray string, broken JSON, JSON that is not an object, and
    // missing arguments.
    const AiTurn turn = replyOf(R"({"choices":[{"message":{"role":"assistant","content":null,"tool_calls":[
        {"function":{"name":"a","arguments":"{\"z\":1,\"a\":2}"}},
        "not a call",
        {"function":{"name":"b","arguments":"{oops"}},
        {"id":"srv-7","function":{"name":"c","arguments":"[1,2]"}},
        {"function":{"name":"d"}}]}}]})");
    ASSERT_EQ(turn.toolCalls.size(), 4);
    EXPECT_EQ(turn.toolCalls[0].id, QStringLiteral("call_0"));
    EXPECT_EQ(keysOf(turn.toolCalls[0].input), (std::vector<std::string>{"z", "a"}));
    // Made ids count the calls that were kept, not the entries: "b" is the third entry but gets
    // call_1, because the stray string is skipped. "c" has its own id and still uses up number 2,
    // so "d" is call_3.
    EXPECT_EQ(turn.toolCalls[1].id, QStringLiteral("call_1"));
    // Text that does not parse is kept under a key of its own, so what the model wrote is not
    // lost. Valid JSON that is no object, like "[1,2]", gives an empty object instead.
    EXPECT_EQ(turn.toolCalls[1].input, parse(R"({"_malformed":"{oops"})"));
    EXPECT_EQ(turn.toolCalls[2].id, QStringLiteral("srv-7"));
    EXPECT_EQ(turn.toolCalls[2].input, Json::object());
    EXPECT_EQ(turn.toolCalls[3].id, QStringLiteral("call_3"));
    EXPECT_EQ(turn.toolCalls[3].input, Json::object());
    // Null content is read as empty text and is no error.
    EXPECT_EQ(turn.text, QString());
    EXPECT_EQ(turn.raw["tool_calls"].size(), 5u); // the message exactly as sent
    EXPECT_FALSE(turn.finishReason.has_value());
}

TEST_F(OpenAi, ReasoningApartComesBeforeThinkSections)
{
    const AiTurn turn = replyOf(
        R"({"choices":[{"message":{"content":"<think>b</think>Hi","reasoning_content":"a"},"finish_reason":"length"}]})");
    // Reasoning can come in a field of its own and in think sections. The field goes first, and a
    // blank line separates the two.
    EXPECT_EQ(turn.reasoning, QStringLiteral("a\n\nb"));
    EXPECT_EQ(turn.text, QStringLiteral("Hi"));
    EXPECT_EQ(turn.finishReason, QStringLiteral("length"));
    EXPECT_FALSE(turn.refusal.has_value());
}

// One answer and the sentence it must lead to; "%1" in a sentence stands for the server's base
// address, known only at run time.
struct ErrorCase {
    int status;
    const char *body;
    const char *sentence;
};

TEST_F(OpenAi, ErrorSentences)
{
    // The error text is looked for in steps: error.message if there is one, else the whole body,
    // whether JSON (422) or plain words. A status of 200 is still an error when it holds no choice
    // to read.
    const ErrorCase cases[] = {
        {401, "{}", "The API key was rejected. Check it in Settings."},
        {404, "{}", "No such model: \"gpt-x\" at %1. Pick another in Settings, or check the address there."},
        {429, "{}", "Rate limited — wait a moment and try again."},
        {400, R"({"error":{"message":"max_tokens is too large"}})", "Error 400: max_tokens is too large"},
        {422, R"({"error":{"code":1}})", "Error 422: {\"error\":{\"code\":1}}"},
        {400, "plain words", "Error 400: plain words"},
        {503, "{}", "The provider had a server error. Try again shortly."},
        {200, R"({"choices":[]})", "The model returned no reply."},
        {200, R"({"id":"x"})", "The model returned no reply."},
    };
    for (const ErrorCase &e : cases) {
        server.answerJson("/v1/chat/completions", e.body, e.status);
        OpenAiProvider c = client();
        // Sentences without "%1" pass through replace unchanged, so one comparison serves every
        // case.
        EXPECT_EQ(sendError(c), QString::fromUtf8(e.sentence).replace(QStringLiteral("%1"), server.base("/v1")))
            << e.status << " " << e.body;
    }
}

TEST_F(OpenAi, FailuresToReach)
{
    const QString dead = deadBase();
    OpenAiProvider refused(QStringLiteral("k"), dead, QStringLiteral("m"));
    EXPECT_TRUE(sendError(refused).startsWith(QStringLiteral("Could not reach %1: ").arg(dead)))
        << sendError(refused).toStdString();

    // The last field is true here and the client is expected to run out of time, so this request
    // gets no answer.
    server.answer("/v1/chat/completions", {200, "application/json", "", true});
    OpenAiProvider slow = client();
    // Set before the send, to keep the test short. The sentence gives the limit in seconds, so 200
    // ms reads as 0.2.
    slow.setTimeout(200ms);
    EXPECT_EQ(sendError(slow),
              QStringLiteral("Could not reach %1: no answer within 0.2 seconds").arg(server.base("/v1")));
}

// The service names the parameter it refuses; newer models take the budget only under the new
// name. Asked once, then every client for that model at that address sends the new name.
TEST_F(OpenAi, AModelThatRefusesMaxTokensIsAskedAgainWithMaxCompletionTokensAndRemembered)
{
    const char *refusal = R"({"error":{"message":"Unsupported parameter: 'max_tokens' is not supported with this )"
                          R"(model. Use 'max_completion_tokens' instead.","type":"invalid_request_error",)"
                          R"("param":"max_tokens","code":"unsupported_parameter"}})";
    // The queued refusal is used up by the first request; the second then gets the fixture's
    // standing reply, which is the text expected below.
    server.queueJson("/v1/chat/completions", refusal, 400);
    OpenAiProvider first(QStringLiteral("sk-1"), server.base("/v1"), QStringLiteral("o-newer"));
    EXPECT_EQ(sendTo(first, {AiMessage::user(QStringLiteral("hi"))}).text, QStringLiteral("Hello"));
    // The caller sees one successful send, while the server saw two requests.
    ASSERT_EQ(server.requests().size(), 2);
    const Json refused = bodyOf(server.requests().at(0));
    const Json retried = bodyOf(server.requests().at(1));
    EXPECT_EQ(refused["max_tokens"], 8000);
    EXPECT_FALSE(retried.contains("max_tokens"));
    EXPECT_EQ(retried["max_completion_tokens"], 8000);
    // The retry changes only the name of the budget field: the value and the messages stay as they
    // were.
    EXPECT_EQ(retried["messages"], refused["messages"]);

    // A new chat builds a new client: it sends the new name at once.
    server.clear();
    // Shares no object with the first client, so the knowledge must be kept outside the clients.
    // Address and model are the same as before, which is what makes it apply.
    OpenAiProvider second(QStringLiteral("sk-1"), server.base("/v1"), QStringLiteral("o-newer"));
    sendTo(second, {AiMessage::user(QStringLiteral("again"))});
    // clear() emptied the record, so a count of one proves that max_tokens was not tried first.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(bodyOf(server.last()).contains("max_completion_tokens"));

    // Other models keep max_tokens, and a refusal that repeats is reported, not retried again.
    server.clear();
    // Same address but another model: what was learned must not spread to it.
    OpenAiProvider other(QStringLiteral("sk-1"), server.base("/v1"), QStringLiteral("gpt-older"));
    sendTo(other, {AiMessage::user(QStringLiteral("hi"))});
    EXPECT_TRUE(bodyOf(server.last()).contains("max_tokens"));
    server.clear();
    // Set as the standing answer this time, not queued, so the retry is refused as well.
    server.answerJson("/v1/chat/completions", refusal, 400);
    // A model name not used before is needed: a remembered one would send the new field at once
    // and never reach the retry.
    OpenAiProvider stubborn(QStringLiteral("sk-1"), server.base("/v1"), QStringLiteral("o-stubborn"));
    EXPECT_TRUE(sendError(stubborn).startsWith(QStringLiteral("Error 400: Unsupported parameter")));
    // The first request and a single retry. A higher count would mean that the client goes on
    // asking.
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace
