// One conversation with the assistant: `send` puts a question to the model, runs the tools the
// model asks for and feeds their results back, for at most `maxSteps` tool-calling steps, then
// asks for an answer without tools. The session holds the conversation (`history`), the tools
// with the drafts the model made (`pending`, `drafts`) and a progress label (`status`).
//
// For the assistant screen: make one session per chat (seeded with the stored messages when a
// chat is reopened), call `send` (never again while it runs: `isBusy`), show `status` through
// `statusChanged`, show and store `history` (it grows while a question runs: `historyChanged`),
// and review `pending` drafts with AiProposal::apply and discard. A question that has started
// goes on when the session object is deleted; its results then go nowhere.
#pragma once

#include "ai/ai_proposal.h"
#include "ai/ai_types.h"
#include "ai/portal_tools.h"

#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vexo {

// What `send` throws when its question was cancelled: nothing for the user to read.
class TurnCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "the question was cancelled"; }
};

class AssistantSession : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSteps = 12;

    explicit AssistantSession(std::shared_ptr<AiProvider> provider, QList<AiMessage> priorHistory = {},
                              QObject *parent = nullptr);
    ~AssistantSession() override;

    // The reply to `text`. Failures of the model client (AiException, one sentence for the error
    // bar) pass on unchanged; `history` then keeps the question and what came before the
    // failure. `status` is "" again when the task ends, however it ends.
    QCoro::Task<QString> send(QString text);

    // Stops the question that runs: the request on its way is cut short, no further request or
    // tool call is made, nothing more is appended, and `send` throws TurnCancelled. The session
    // takes no further question.
    void cancel();
    // The client of the next request, also of a question that runs (settings changed).
    void setProvider(std::shared_ptr<AiProvider> provider);
    // Takes the conversation as the store now holds it (answered elsewhere meanwhile); the
    // drafts stay. Only while no question runs.
    void resetHistory(QList<AiMessage> history);

    const QList<AiMessage> &history() const;
    // "" while no question runs; otherwise "Thinking", "Working through it", a tool's step label
    // or "Wrapping up".
    QString status() const;
    bool isBusy() const;
    // Drafts neither approved nor discarded, in the order they were made.
    QList<AiProposalPtr> pending() const;
    // Every draft of the conversation, decided or not.
    const QList<AiProposalPtr> &drafts() const;
    AiProvider &provider() const;

    // The progress label of a tool by its wire name.
    static QString stepLabel(const QString &name);

    struct State; // shared with the running question, which may outlive the session object

Q_SIGNALS:
    // Only when the value really changes.
    void statusChanged(const QString &status);
    void historyChanged();

private:
    std::shared_ptr<State> d;
};

} // namespace vexo
