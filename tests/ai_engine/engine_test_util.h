// Shared by the assistant engine's tests: a model that answers from a script and records what it
// was sent, and small ways to put rows into the store.
#pragma once

#include "ai/ai_types.h"
#include "ai/portal_query.h"
#include "support/test_env.h"

#include <QList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace vexo::test {

// Answers the assistant's requests from a queue and gives the tests a store to work on. reply()
// and fail() add steps at the back, and each request records what it was sent and takes one step
// from the front. textTurn, call and callTurn build the values for those steps. EngineTest
// prepares the store before each test and adds helpers that insert rows or read a single value.
class ScriptedProvider : public AiProvider {
public:
    struct Request {
        QList<AiMessage> history;
        QString system;
        QList<AiTool> tools;
        AiToolChoice choice;
    };

    void reply(AiTurn turn)
    {
        // The step holds its own copy of the turn, so the caller may change or drop the original
        // afterwards.
        m_script.push_back([turn]() { return turn; });
    }
    void fail(const QString &sentence)
    {
        // The exception is thrown when the step is reached, not here, so a failure can be queued
        // behind successful replies.
        m_script.push_back([sentence]() -> AiTurn { throw AiException(sentence); });
    }
    QList<Request> requests;

protected:
    QCoro::Task<AiTurn> sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                    AiToolChoice choice) override
    {
        // Recorded before the script is looked at, so requests that end in an exception are
        // counted too.
        requests.append({history, systemPrompt, tools, choice});
        // An empty script fails loudly, so a session that sends more requests than the test
        // planned does not go on with an empty turn.
        if (m_script.empty())
            throw AiException(QStringLiteral("Nothing more was scripted."));
        // Taken off the queue before it runs: a step that throws is used up as well, and the next
        // request gets the one behind it.
        auto next = std::move(m_script.front());
        m_script.pop_front();
        co_return next();
    }

private:
    std::deque<std::function<AiTurn()>> m_script;
};

inline AiTurn textTurn(const QString &text, const QString &finish = QStringLiteral("stop"))
{
    AiTurn t;
    t.text = text;
    t.provider = QStringLiteral("openai");
    t.raw = Json{{"role", "assistant"}, {"content", text.toStdString()}};
    t.finishReason = finish;
    t.reasoning = QStringLiteral("thought about it");
    return t;
}

inline AiToolCall call(const QString &id, const QString &name, Json input = Json::object())
{
    return AiToolCall{id, name, std::move(input)};
}

inline AiTurn callTurn(const QList<AiToolCall> &calls, const QString &text = {})
{
    // Starts from a text turn, so a turn with calls also has the same provider and reasoning, and
    // may carry text beside its calls.
    AiTurn t = textTurn(text, QStringLiteral("tool_calls"));
    t.toolCalls = calls;
    return t;
}

// A store with the assistant's read-only connection forgotten between tests.
class EngineTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Comes after the base set-up, so the next query opens its connection on this test's
        // store.
        PortalQuery::reset();
    }
    qint64 addProject(const QString &name, int sortOrder = 0, const QString &status = QStringLiteral("dev"))
    {
        return sql([&](Sql &db) {
            db.exec(QStringLiteral("INSERT INTO projects (name, sortOrder, status) VALUES (?, ?, ?)"),
                    {name, sortOrder, status});
            // Read in the same callback as the insert, so the id belongs to this row.
            return db.lastInsertId();
        });
    }
    qint64 addTodo(const QString &title, const QVariant &due = {}, const QVariant &completedAt = {},
                   const QVariant &projectId = {})
    {
        return sql([&](Sql &db) {
            // The sort order is the number of to-dos already there, so the first gets 0, the
            // second 1, and they keep the order they were added in.
            db.exec(QStringLiteral("INSERT INTO todos (title, dueAt, completedAt, projectId, sortOrder, createdAt) "
                                   "VALUES (?, ?, ?, ?, (SELECT COUNT(*) FROM todos), '2026-01-01T00:00:00.000')"),
                    {title, due, completedAt, projectId});
            return db.lastInsertId();
        });
    }
    QVariant scalar(const QString &query, const QVariantList &params = {})
    {
        return sql([&](Sql &db) { return db.scalar(query, params); });
    }
};

} // namespace vexo::test

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
