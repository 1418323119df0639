// The session loop against a scripted model: labels, tool messages, the fixed sentences, the
// cut-off note, the wrap-up request and the stop sentences.
#include "ai/assistant.h"
#include "ai/openai_provider.h"
#include "engine_test_util.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Each test scripts the model's turns first, then calls ask(), which sends one question and waits
// until the session has finished with it. The session takes one scripted turn per request, so a
// question that leads to tool calls uses up several turns, and the script must hold enough of
// them. What the session did is then read from three places: its history, the status labels
// collected in statuses, and the requests the model recorded. The tests based on WrapUp fill a
// whole question with tool steps to reach the closing request that follows the last permitted
// step.
class Session : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        model = std::make_shared<ScriptedProvider>();
        session = std::make_unique<AssistantSession>(model);
        // Connected before the first question, so the opening "Thinking" label is collected too.
        QObject::connect(session.get(), &AssistantSession::statusChanged, [this](const QString &s) { statuses << s; });
    }
    // Runs a question to its end, tool steps included. An AiException thrown by the session comes
    // out of this call, which the failure test relies on.
    QString ask(const QString &text = QStringLiteral("Hello")) { return blockOn(session->send(text)); }
    const QList<AiMessage> &history() const { return session->history(); }

    // Shared with the session, so a test can go on scripting turns and reading the recorded
    // requests after the session was built.
    std::shared_ptr<ScriptedProvider> model;
    std::unique_ptr<AssistantSession> session;
    QStringList statuses;
};

TEST_F(Session, AnsweredAtOnce)
{
    model->reply(textTurn(QStringLiteral("Hi there")));
    EXPECT_EQ(ask(), QStringLiteral("Hi there"));
    // The empty string is the status being cleared once the answer is there.
    EXPECT_EQ(statuses, (QStringList{"Thinking", ""}));
    ASSERT_EQ(history().size(), 2);
    EXPECT_EQ(history().at(0), AiMessage::user(QStringLiteral("Hello")));
    EXPECT_EQ(history().at(1).rawProvider(), QStringLiteral("openai"));
    EXPECT_EQ(history().at(1).reasoning(), QStringLiteral("thought about it"));
    ASSERT_EQ(model->requests.size(), 1);
    // The number of tools offered with an ordinary request; adding or removing a tool changes it.
    EXPECT_EQ(model->requests.first().tools.size(), 16);
    EXPECT_EQ(model->requests.first().choice, AiToolChoice::automatic);
    EXPECT_EQ(model->requests.first().system, PortalTools::systemPrompt());
}

TEST_F(Session, ThreeCallsGiveThreeLabelsAndOneToolMessage)
{
    // One turn asks for three tools, and the last of them does not exist. That call gets a result
    // saying so, and the conversation goes on.
    model->reply(callTurn({call(QStringLiteral("a"), QStringLiteral("list_todos")),
                           call(QStringLiteral("b"), QStringLiteral("create_note"), Json::parse(R"({"body":"x"})")),
                           call(QStringLiteral("c"), QStringLiteral("fly_to_moon"))},
                          QStringLiteral("Let me look.")));
    model->reply(textTurn(QString()));
    EXPECT_EQ(ask(), QStringLiteral("Let me look."));
    // Each call gives its own label, in call order. The unknown tool has no label of its own, so
    // its name is shown with blanks for underscores.
    EXPECT_EQ(statuses, (QStringList{"Thinking", "Checking your to-dos", "Drafting a note", "fly to moon",
                                     "Working through it", ""}));
    // The question, the message with the calls, the message with the three results and the empty
    // closing reply.
    ASSERT_EQ(history().size(), 4);
    const AiMessage &tool = history().at(2);
    EXPECT_EQ(tool.role(), AiRole::tool);
    ASSERT_EQ(tool.toolResults().size(), 3);
    EXPECT_EQ(tool.toolResults().at(0).content, QStringLiteral("No open to-dos."));
    EXPECT_EQ(tool.toolResults().at(1).callId, QStringLiteral("b"));
    EXPECT_EQ(tool.toolResults().at(2).content, QStringLiteral("There is no tool called \"fly_to_moon\"."));
    // The last step had no text of its own: the earlier text answers, the history keeps the empty one.
    EXPECT_EQ(history().last().text(), QString());
    // The drafted note is the one thing left waiting; the other two calls leave nothing pending.
    EXPECT_EQ(session->pending().size(), 1);
    // The second request carried the tool message.
    EXPECT_EQ(model->requests.at(1).history.size(), 3);
}

TEST_F(Session, EmptyAndCutOffReplies)
{
    // An empty text that ended with "length" gets the sentence about the reply budget, while the
    // same emptiness ending with "stop" gets the other one further down.
    model->reply(textTurn(QString(), QStringLiteral("length")));
    const QString budget = ask();
    EXPECT_EQ(budget, QStringLiteral("The model ran out of reply budget before it said anything. Reasoning models "
                                     "spend that budget thinking, and a long attachment gives them more to think "
                                     "about. Try a shorter document, or a model that reasons less."));
    // The empty reply stays in the history and the sentence follows as a message of its own
    // without raw content, so one question makes three messages.
    ASSERT_EQ(history().size(), 3);
    EXPECT_EQ(history().at(1).text(), QString());
    EXPECT_EQ(history().at(2).text(), budget);
    EXPECT_TRUE(history().at(2).raw().is_null());

    // Blanks alone count as an empty reply. Three more messages are stored, which makes six.
    model->reply(textTurn(QStringLiteral("  ")));
    EXPECT_EQ(ask(), QStringLiteral("The model returned an empty reply. If this keeps happening, check the model is "
                                    "still loaded in your local server."));
    EXPECT_EQ(history().size(), 6);

    // With some text present the note is appended to that text in the same message, so this
    // question adds two messages, not three: 6 + 2 = 8.
    model->reply(textTurn(QStringLiteral("Half an answ"), QStringLiteral("length")));
    const QString cut = ask();
    EXPECT_EQ(cut,
              QStringLiteral("Half an answ\n\n_[cut off — the model hit its context limit. A bigger context window "
                             "in your model server, or a shorter attachment, gives it room to finish.]_"));
    ASSERT_EQ(history().size(), 8);
    EXPECT_EQ(history().last().text(), cut);
    // The message loses the reasoning that textTurn set, yet keeps its provider and raw content.
    EXPECT_EQ(history().last().reasoning(), QString());
    EXPECT_EQ(history().last().rawProvider(), QStringLiteral("openai"));
    EXPECT_FALSE(history().last().raw().is_null());
}

TEST_F(Session, ARefusalInTheFirstStep)
{
    // A refusal is an answer, not an error: ask() returns its text, and the history holds it as a
    // plain assistant message behind the question.
    model->reply(AiTurn::refused(QStringLiteral("openai"), QStringLiteral("I can't help with that.")));
    EXPECT_EQ(ask(), QStringLiteral("I can't help with that."));
    ASSERT_EQ(history().size(), 2);
    EXPECT_EQ(history().at(0).role(), AiRole::user);
    EXPECT_EQ(history().at(1), AiMessage::assistant(QStringLiteral("I can't help with that.")));
}

TEST_F(Session, AFailureKeepsTheQuestionAndClearsTheStatus)
{
    // The first step succeeds and the second request fails, so the call and its result are already
    // in the history when the exception leaves.
    model->reply(callTurn({call(QStringLiteral("a"), QStringLiteral("list_todos"))}));
    model->fail(QStringLiteral("The service is down."));
    try {
        ask();
        // Without this line an ask() that returned normally would skip the check of the sentence
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const AiException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The service is down."));
    }
    EXPECT_EQ(session->status(), QString());
    EXPECT_FALSE(session->isBusy());
    EXPECT_EQ(history().size(), 3); // question, the call, its results
}

// Adds the script that uses up the permitted steps, so that the next request is the closing one.
class WrapUp : public Session {
protected:
    // Twelve steps that only call tools, two of them drafting to-dos.
    void scriptTwelveSteps()
    {
        for (int i = 0; i < AssistantSession::maxSteps; ++i) {
            // Ids c0 to c11, so no two calls of the question share one.
            const QString id = QStringLiteral("c%1").arg(i);
            // Steps 0 and 1 each draft a to-do and the other ten just read, which is where the 2
            // drafts in the stop sentence come from.
            model->reply(i < 2 ? callTurn({call(id, QStringLiteral("create_todo"),
                                                Json{{"title", QStringLiteral("Task %1").arg(i).toStdString()}})})
                               : callTurn({call(id, QStringLiteral("list_todos"))}));
        }
    }
};

TEST_F(WrapUp, TwelveToolStepsThenAnAnswerWithoutTools)
{
    scriptTwelveSteps();
    // Answers the thirteenth request. As it is blank, the session falls back to its own stop
    // sentence and names the number of drafts.
    model->reply(textTurn(QStringLiteral(" ")));
    EXPECT_EQ(ask(), QStringLiteral("I stopped after 12 steps. The 2 draft(s) below are still worth reviewing."));
    EXPECT_EQ(statuses.mid(statuses.size() - 2), (QStringList{"Wrapping up", ""}));
    // Twelve steps and the closing request.
    ASSERT_EQ(model->requests.size(), 13);
    const ScriptedProvider::Request &last = model->requests.last();
    EXPECT_EQ(last.choice, AiToolChoice::none);
    // The closing request extends the usual system prompt, so the earlier instructions still stand
    // in front of the added paragraph.
    EXPECT_TRUE(last.system.startsWith(model->requests.first().system));
    EXPECT_TRUE(last.system.endsWith(
        QStringLiteral("\n\nYou have gathered enough. Answer now, from what the tool results above\nalready tell you. "
                       "Do not ask for more information; if something is genuinely\nmissing, say which part you could "
                       "not determine.")));
    // On the wire the closing request offers no tools.
    const OpenAiProvider client(QStringLiteral("k"), QStringLiteral("http://127.0.0.1:9"), QStringLiteral("m"));
    // Looks at the JSON body built from the recorded request: with the choice none the list of
    // tools has to be left out of it.
    const Json body = Json::parse(client.body(last.history, last.system, last.tools, last.choice).toStdString());
    EXPECT_FALSE(body.contains("tools"));
    // The question, twelve pairs of call and result, and the closing message: 26.
    EXPECT_EQ(history().size(), 1 + 2 * 12 + 1);
}

TEST_F(WrapUp, StopSentencesAndAFinalAnswer)
{
    for (int i = 0; i < AssistantSession::maxSteps; ++i)
        model->reply(callTurn({call(QStringLiteral("c%1").arg(i), QStringLiteral("list_todos"))}));
    // A failure in the closing request does not reach the caller, unlike one in an earlier step.
    // With no drafts to mention, the other stop sentence is returned.
    model->fail(QStringLiteral("Timed out."));
    EXPECT_EQ(ask(),
              QStringLiteral("I stopped after 12 steps without reaching an answer. Try asking for one thing at a "
                             "time."));
    EXPECT_EQ(session->status(), QString());

    // The same session gets a second question, and its steps are counted from the start again.
    for (int i = 0; i < AssistantSession::maxSteps; ++i)
        model->reply(callTurn({call(QStringLiteral("d%1").arg(i), QStringLiteral("list_todos"))}));
    // The closing reply asks for a tool although none were offered. The call is dropped and the
    // text beside it becomes the answer.
    AiTurn final = callTurn({call(QStringLiteral("late"), QStringLiteral("list_todos"))}, QStringLiteral("Done."));
    model->reply(final);
    EXPECT_EQ(ask(QStringLiteral("Again")), QStringLiteral("Done."));
    EXPECT_TRUE(history().last().toolCalls().isEmpty());
    EXPECT_EQ(history().last().reasoning(), QStringLiteral("thought about it"));
    // Its raw content held the dropped call: the message is sent on from its text.
    EXPECT_TRUE(history().last().raw().is_null());
}

} // namespace
