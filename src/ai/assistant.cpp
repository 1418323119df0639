/*
 * Carries a question through the model and its tools until there is an answer. send() starts the
 * coroutine ask(), which appends the question and then repeats a request, the calls it asks for
 * and their results. The loop ends at a refusal or a reply without calls; after maxSteps rounds
 * one last request asks for an answer without tools. The session and the running question share
 * one State, so the question can go on after the session object is gone. Cancelling is
 * cooperative: the flag is checked after each request and each tool call.
 */
#include "ai/assistant.h"

#include <QHash>
#include <QPointer>
#include <stdexcept>

namespace vexo {

// `busy` admits one question at a time, which makes that question the only writer of `history`.
// `cancelled` is never set back: a cancelled session takes no further question.
struct AssistantSession::State {
    std::shared_ptr<AiProvider> provider;
    PortalTools tools;
    QList<AiMessage> history;
    QString status;
    bool busy = false;
    bool cancelled = false;
    std::shared_ptr<AiProvider> asking; // the client of the request on its way
};

namespace {

const QString kBudget = QStringLiteral(
    "The model ran out of reply budget before it said anything. Reasoning models spend that budget thinking, and a "
    "long attachment gives them more to think about. Try a shorter document, or a model that reasons less.");
const QString kEmpty = QStringLiteral(
    "The model returned an empty reply. If this keeps happening, check the model is still loaded in your local "
    "server.");
const QString kCutOff = QStringLiteral(
    "\n\n_[cut off — the model hit its context limit. A bigger context window in your model server, or a shorter "
    "attachment, gives it room to finish.]_");
const QString kWrapUp = QStringLiteral("\n\nYou have gathered enough. Answer now, from what the tool results above\n"
                                       "already tell you. Do not ask for more information; if something is genuinely\n"
                                       "missing, say which part you could not determine.");

// What one question needs of its session, kept alive by the question itself.
struct Question {
    std::shared_ptr<AssistantSession::State> d;
    // Becomes null when the session is destroyed. The methods below then still update the state
    // but emit nothing.
    QPointer<AssistantSession> session;

    void setStatus(const QString &value) const
    {
        if (d->status == value)
            return;
        d->status = value;
        if (session)
            Q_EMIT session->statusChanged(value);
    }
    void append(const AiMessage &message) const
    {
        d->history.append(message);
        if (session)
            Q_EMIT session->historyChanged();
    }
    void replaceLast(const AiMessage &message) const
    {
        // last() needs a list that is not empty; the one caller has just appended the reply it
        // replaces.
        d->history.last() = message;
        if (session)
            Q_EMIT session->historyChanged();
    }
    void stopIfCancelled() const
    {
        if (d->cancelled)
            throw TurnCancelled();
    }
    // One request to the session's client of this moment.
    QCoro::Task<AiTurn> ask(const QString &prompt, AiToolChoice choice) const
    {
        const std::shared_ptr<AiProvider> provider = d->provider; // alive while it answers
        // cancel() aborts this client rather than d->provider, which setProvider may have
        // exchanged while the request is on its way.
        d->asking = provider;
        AiTurn turn;
        try {
            turn = co_await provider->send(d->history, prompt, PortalTools::catalog(), choice);
        } catch (...) {
            d->asking.reset();
            stopIfCancelled(); // a request cut short by cancel() is no failure to report
            throw;
        }
        d->asking.reset();
        // A reply that arrives although the question was cancelled is dropped here, before it
        // reaches the history.
        stopIfCancelled();
        co_return turn;
    }
    qsizetype pendingCount() const
    {
        qsizetype n = 0;
        for (const AiProposalPtr &p : d->tools.drafts)
            n += p->isPending() ? 1 : 0;
        return n;
    }
};

// Back to "" and idle however the question ends.
struct Finish {
    const Question &q;
    // Holding `q` by reference works because it is a parameter of the coroutine, which outlives
    // the coroutine's locals. `busy` falls before the signal, so a listener to the empty status
    // already finds the session idle.
    ~Finish()
    {
        q.d->busy = false;
        q.setStatus(QString());
    }
};

// Takes its arguments by value: the coroutine's frame must own them across each co_await. Gives
// the text to show as the answer. A failed request in the loop passes its exception on, and the
// messages appended so far stay in the history.
QCoro::Task<QString> ask(Question q, QString text)
{
    Finish finish{q};
    q.append(AiMessage::user(text));
    const QString prompt = PortalTools::systemPrompt();
    // The last reply text that was not empty. A model may speak while it calls a tool and then end
    // with nothing: "You have 3 notes" with a call, then an empty reply, gives "You have 3 notes".
    QString latest;

    for (int step = 0; step < AssistantSession::maxSteps; ++step) {
        q.setStatus(step == 0 ? QStringLiteral("Thinking") : QStringLiteral("Working through it"));
        const AiTurn turn = co_await q.ask(prompt, AiToolChoice::automatic);
        if (turn.refusal) {
            q.append(AiMessage::assistant(*turn.refusal));
            co_return *turn.refusal;
        }
        // Appended before the tools run, because the tool message below must directly follow the
        // reply whose calls it answers.
        q.append(AiMessage::fromTurn(turn));
        if (!turn.text.isEmpty())
            latest = turn.text;
        if (turn.toolCalls.isEmpty()) {
            // An unset finishReason compares unequal, so a client that leaves it out is treated as
            // having finished normally.
            const bool length = turn.finishReason == QStringLiteral("length");
            if (latest.trimmed().isEmpty()) {
                const QString sentence = length ? kBudget : kEmpty;
                q.append(AiMessage::assistant(sentence));
                co_return sentence;
            }
            if (!length)
                co_return latest;
            const QString answer = latest + kCutOff;
            // The notice goes into the visible text only. `raw` stays as received, so a replay to
            // the same provider does not carry the notice, while another provider gets it with the
            // rebuilt text.
            q.replaceLast(AiMessage::make(AiRole::assistant, answer, {}, {}, turn.raw, turn.provider, QString()));
            co_return answer;
        }
        QList<AiToolResult> results;
        // One call after another, in the model's order, so that the results line up with the
        // calls. The check after each call keeps a cancelled question from starting the next one.
        for (const AiToolCall &call : turn.toolCalls) {
            q.setStatus(AssistantSession::stepLabel(call.name));
            results.append(co_await q.d->tools.run(call));
            q.stopIfCancelled();
        }
        q.append(AiMessage::tool(results));
    }

    q.setStatus(QStringLiteral("Wrapping up"));
    try {
        // The tools go with the request, marked as not to be called: the Anthropic service
        // refuses a history with tool blocks and no tool definitions.
        const AiTurn turn = co_await q.ask(prompt + kWrapUp, AiToolChoice::none);
        // AiTurn::refused leaves the text empty, so such a refusal falls through to the stop
        // sentence, as a blank reply does.
        if (!turn.text.trimmed().isEmpty()) {
            // Calls in this reply are dropped. Its raw content would still carry them, and a
            // service refuses a replayed call without its result: then the text stands alone.
            const Json raw = turn.toolCalls.isEmpty() ? turn.raw : Json();
            q.append(AiMessage::make(AiRole::assistant, turn.text, {}, {}, raw, turn.provider, turn.reasoning));
            co_return turn.text;
        }
    } catch (const AiException &) {
        // the stop sentence answers instead
    }
    const qsizetype pending = q.pendingCount();
    // arg() fills the lowest-numbered marker first, so the step count has to be passed before the
    // number of drafts.
    const QString sentence =
        pending > 0 ? QStringLiteral("I stopped after %1 steps. The %2 draft(s) below are still worth reviewing.")
                          .arg(AssistantSession::maxSteps)
                          .arg(pending)
                    : QStringLiteral("I stopped after %1 steps without reaching an answer. Try asking for one thing "
                                     "at a time.")
                          .arg(AssistantSession::maxSteps);
    q.append(AiMessage::assistant(sentence));
    co_return sentence;
}

} // namespace

AssistantSession::AssistantSession(std::shared_ptr<AiProvider> provider, QList<AiMessage> priorHistory, QObject *parent)
    : QObject(parent), d(std::make_shared<State>())
{
    d->provider = std::move(provider);
    d->history = std::move(priorHistory);
}

// A running question holds its own share of State, so its data stays valid. Destroying the session
// does not cancel it; call cancel() first for that.
AssistantSession::~AssistantSession() = default;

// Not a coroutine itself, so both checks throw at the call and not at the co_await. `busy` is set
// before ask() starts, and its Finish clears it again.
QCoro::Task<QString> AssistantSession::send(QString text)
{
    if (d->busy)
        throw std::logic_error("AssistantSession::send called while a question runs");
    if (d->cancelled)
        throw TurnCancelled();
    d->busy = true;
    return ask(Question{d, QPointer<AssistantSession>(this)}, std::move(text));
}

void AssistantSession::cancel()
{
    if (d->cancelled)
        return;
    // Set before abort(), which makes the send fail: the handler in Question::ask reads the flag
    // to turn that failure into TurnCancelled.
    d->cancelled = true;
    if (d->asking)
        d->asking->abort();
}

// Allowed while a question runs: the request on its way keeps its client, and the next step of the
// same question uses the new one.
void AssistantSession::setProvider(std::shared_ptr<AiProvider> provider) { d->provider = std::move(provider); }

void AssistantSession::resetHistory(QList<AiMessage> history)
{
    // A running question appends to this list and replaces its last entry, so the list must not be
    // exchanged under it.
    if (d->busy)
        throw std::logic_error("AssistantSession::resetHistory called while a question runs");
    d->history = std::move(history);
    Q_EMIT historyChanged();
}

const QList<AiMessage> &AssistantSession::history() const { return d->history; }
QString AssistantSession::status() const { return d->status; }
bool AssistantSession::isBusy() const { return d->busy; }
const QList<AiProposalPtr> &AssistantSession::drafts() const { return d->tools.drafts; }
// Needs a provider that is not null. The reference does not keep the client alive, so do not hold
// it across setProvider.
AiProvider &AssistantSession::provider() const { return *d->provider; }

QList<AiProposalPtr> AssistantSession::pending() const
{
    QList<AiProposalPtr> out;
    for (const AiProposalPtr &p : d->tools.drafts)
        if (p->isPending())
            out.append(p);
    return out;
}

QString AssistantSession::stepLabel(const QString &name)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("list_todos"), QStringLiteral("Checking your to-dos")},
        {QStringLiteral("search_notes"), QStringLiteral("Searching your notes")},
        {QStringLiteral("list_events"), QStringLiteral("Checking the calendar")},
        {QStringLiteral("portal_overview"), QStringLiteral("Taking stock of the portal")},
        {QStringLiteral("describe_data"), QStringLiteral("Looking up the fields")},
        {QStringLiteral("query_data"), QStringLiteral("Reading your data")},
        {QStringLiteral("search_everything"), QStringLiteral("Searching everything")},
        {QStringLiteral("create_todo"), QStringLiteral("Drafting a to-do")},
        {QStringLiteral("update_todo"), QStringLiteral("Drafting a change")},
        {QStringLiteral("create_note"), QStringLiteral("Drafting a note")},
        {QStringLiteral("append_journal"), QStringLiteral("Drafting a journal line")},
        {QStringLiteral("create_event"), QStringLiteral("Drafting a calendar entry")},
        {QStringLiteral("create_record"), QStringLiteral("Drafting a record")},
        {QStringLiteral("update_record"), QStringLiteral("Drafting a change")},
        {QStringLiteral("open_section"), QStringLiteral("Opening the section")},
        {QStringLiteral("open_project"), QStringLiteral("Opening the project")},
    };
    const auto it = labels.constFind(name);
    if (it != labels.cend())
        return it.value();
    // A tool without a label shows its own name: "move_item" becomes "move item".
    QString label = name;
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    return label;
}

} // namespace vexo
