// The conversation values: roles, messages made from replies, and one history sent through all
// three clients, each of which keeps its own encoding of every message.
#include "ai/anthropic_provider.h"
#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "client_test_util.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Round-trips the role names, builds messages from replies, then sends one conversation through
// three clients that share a recording server. Every client gets the same history list, so what it
// sends depends on whose raw content a message holds: a client replays its own and rebuilds
// another's from the plain text. The server answers each client on its own path, and a check reads
// the last recorded body, so it must follow its send directly.
TEST(AiTypes, RoleNames)
{
    for (AiRole r : {AiRole::user, AiRole::assistant, AiRole::tool}) {
        EXPECT_EQ(aiRoleFromName(aiRoleName(r)), r);
        EXPECT_EQ(toString(r), QStringLiteral("AiRole.") + aiRoleName(r));
    }
    EXPECT_EQ(aiRoleName(AiRole::tool), QStringLiteral("tool"));
    // Names match by exact case, and an unknown one gives an empty optional instead of a default
    // role.
    EXPECT_FALSE(aiRoleFromName(QStringLiteral("User")).has_value());
}

TEST(AiTypes, MessagesFromReplies)
{
    AiTurn turn;
    turn.text = QStringLiteral("Hi");
    turn.provider = QStringLiteral("ollama");
    turn.raw = parse(R"({"role":"assistant","content":"<think>x</think>Hi"})");
    turn.reasoning = QStringLiteral("x");
    const AiMessage m = AiMessage::fromTurn(turn);
    EXPECT_EQ(m.role(), AiRole::assistant);
    EXPECT_EQ(m.rawProvider(), QStringLiteral("ollama"));
    EXPECT_EQ(m.reasoning(), QStringLiteral("x"));
    EXPECT_TRUE(m.replaysFor(QStringLiteral("ollama")));
    EXPECT_FALSE(m.replaysFor(QStringLiteral("openai")));

    const AiMessage refusal = AiMessage::fromTurn(AiTurn::refused(QStringLiteral("anthropic"), QStringLiteral("No.")));
    EXPECT_TRUE(refusal.raw().is_null());
    EXPECT_FALSE(refusal.rawProvider().has_value()); // no raw content, no provider of it
    // Building the message by hand from the turn's own parts must give an equal value, so fromTurn
    // may add or lose nothing here.
    EXPECT_EQ(AiMessage::make(AiRole::assistant, QStringLiteral("Hi"), {}, {}, turn.raw, QStringLiteral("ollama"),
                              QStringLiteral("x")),
              m);
    EXPECT_NE(AiMessage::user(QStringLiteral("Hi")), AiMessage::assistant(QStringLiteral("Hi")));
}

TEST(AiTypes, OneHistoryThroughEveryClient)
{
    RecordingServer server;
    server.answerJson("/v1/chat/completions", R"({"choices":[{"message":{"content":"a"}}]})");
    server.answerJson("/v1/messages", R"({"content":[{"type":"text","text":"b"}]})");
    server.answerJson("/api/chat", R"({"message":{"content":"c"}})");
    OpenAiProvider openai(QStringLiteral("k"), server.base("/v1"), QStringLiteral("m"));
    AnthropicProvider anthropic(QStringLiteral("k"), QStringLiteral("m"), server.base("/v1/messages"));
    OllamaProvider ollama(server.base(), QStringLiteral("m"));

    QList<AiMessage> history = {AiMessage::user(QStringLiteral("q"))};
    history << AiMessage::fromTurn(sendTo(openai, history));
    history << AiMessage::user(QStringLiteral("and?"));
    for (int round = 0; round < 2; ++round) { // the second time from what each client kept
        sendTo(anthropic, history);
        // Index 1 here but 2 below: this client sends the system text outside the message list,
        // while the other two put it first as a message.
        EXPECT_EQ(bodyOf(server.last())["messages"][1],
                  parse(R"({"role":"assistant","content":[{"type":"text","text":"a"}]})"));
        sendTo(ollama, history);
        EXPECT_EQ(bodyOf(server.last())["messages"][2], parse(R"({"role":"assistant","content":"a"})"));
        sendTo(openai, history);
        // The server's reply named no role and neither does this body, which shows that the raw
        // message went out and not a rebuilt one.
        EXPECT_EQ(bodyOf(server.last())["messages"][2], parse(R"({"content":"a"})")); // replayed as received
    }
}

} // namespace
