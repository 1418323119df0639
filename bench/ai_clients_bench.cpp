// A 2,000-message conversation sent through each model client to a fake service on 127.0.0.1,
// against a bare QNetworkAccessManager POST of the very same body bytes to the same fake, in the
// same run: what the clients add (encoding the history, reading the reply) over the transfer.
#include "../tests/ai_clients/recording_server.h"
#include "ai/anthropic_provider.h"
#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "core/async.h"
#include "summary_reporter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

using namespace vexo;

namespace {

constexpr int kMessages = 2000;
const char *kNames[] = {"openai", "anthropic", "ollama"};

// The fake service's address; the service runs on a thread of its own, as a real one would run
// in a process of its own, so that its work is not counted as the client's.
QString g_base;
QString base(const char *path = "") { return g_base + QString::fromLatin1(path); }

// Questions, tool steps with their results, and answers, as a long chat with one service holds
// them: the service's replies carry their raw content, which the client sends back as received.
QList<AiMessage> makeHistory(int which)
{
    QList<AiMessage> out;
    for (int i = 0; out.size() < kMessages; ++i) {
        out << AiMessage::user(QStringLiteral("Which of my projects had releases in week %1, and what is still open "
                                              "on their to-do lists? Keep it short, with dates.")
                                   .arg(i));
        AiTurn step;
        step.provider = QString::fromLatin1(kNames[which]);
        step.toolCalls = {{QStringLiteral("call_%1").arg(i), QStringLiteral("search_records"),
                           Json{{"section", "builds"}, {"query", "released"}, {"limit", 20}}}};
        const AiToolCall &c = step.toolCalls.first();
        const Json input = c.input;
        if (which == 0)
            step.raw = Json{{"role", "assistant"},
                            {"content", nullptr},
                            {"tool_calls",
                             {{{"id", c.id.toStdString()},
                               {"type", "function"},
                               {"function", {{"name", "search_records"}, {"arguments", input.dump()}}}}}}};
        else if (which == 1)
            step.raw = Json::array(
                {{{"type", "tool_use"}, {"id", c.id.toStdString()}, {"name", "search_records"}, {"input", input}}});
        else
            step.raw = Json{{"role", "assistant"},
                            {"content", ""},
                            {"tool_calls", {{{"function", {{"name", "search_records"}, {"arguments", input}}}}}}};
        out << AiMessage::fromTurn(step);
        out << AiMessage::tool({{c.id, c.name,
                                 QStringLiteral("3 rows: VeXo Portal v1.%1 released 2026-05-0%2; Tracker v0.9 "
                                                "released 2026-05-03; Notes app v2.1 in progress.")
                                     .arg(i)
                                     .arg(i % 9 + 1),
                                 false}});
        AiTurn answer;
        answer.provider = step.provider;
        answer.text = QStringLiteral("Two releases that week: VeXo Portal v1.%1 and Tracker v0.9. Open to-dos: 4 "
                                     "on VeXo Portal, 1 on Tracker.")
                          .arg(i);
        const std::string text = answer.text.toStdString();
        if (which == 1)
            answer.raw = Json::array({{{"type", "text"}, {"text", text}}});
        else
            answer.raw = Json{{"role", "assistant"}, {"content", text}};
        out << AiMessage::fromTurn(answer);
    }
    out.resize(kMessages);
    return out;
}

const QList<AiMessage> &history(int which)
{
    static const QList<AiMessage> lists[] = {makeHistory(0), makeHistory(1), makeHistory(2)};
    return lists[which];
}

QList<AiTool> tools()
{
    QList<AiTool> out;
    for (int i = 0; i < 16; ++i)
        out << AiTool{QStringLiteral("tool_%1").arg(i), QStringLiteral("Reads one kind of record for the model."),
                      Json::parse(R"({"type":"object","properties":{"query":{"type":"string"}},"required":[]})")};
    return out;
}

const QString kPrompt = QStringLiteral("You are the assistant of a personal organiser. Answer from the user's data.");

std::unique_ptr<AiProvider> makeClient(int which)
{
    switch (which) {
    case 0:
        return std::make_unique<OpenAiProvider>(QStringLiteral("sk"), base("/v1"), QStringLiteral("m"));
    case 1:
        return std::make_unique<AnthropicProvider>(QStringLiteral("ak"), QStringLiteral("m"), base("/v1/messages"));
    default:
        return std::make_unique<OllamaProvider>(base(), QStringLiteral("m"));
    }
}

const char *pathOf(int which)
{
    return which == 0 ? "/v1/chat/completions" : which == 1 ? "/v1/messages" : "/api/chat";
}

QByteArray bodyOf(int which)
{
    const QList<AiTool> t = tools();
    switch (which) {
    case 0:
        return OpenAiProvider(QStringLiteral("sk"), QString(), QStringLiteral("m"))
            .body(history(which), kPrompt, t, AiToolChoice::automatic);
    case 1:
        return AnthropicProvider(QStringLiteral("ak"), QStringLiteral("m"))
            .body(history(which), kPrompt, t, AiToolChoice::automatic);
    default:
        return OllamaProvider(QString(), QStringLiteral("m")).body(history(which), kPrompt, t, AiToolChoice::automatic);
    }
}

void BM_Client(benchmark::State &state)
{
    const int which = int(state.range(0));
    const auto client = makeClient(which);
    const QList<AiTool> t = tools();
    for (auto _ : state) {
        const AiTurn turn = blockOn(client->send(history(which), kPrompt, t));
        benchmark::DoNotOptimize(turn.text.constData());
    }
    state.SetLabel(kNames[which]);
    state.counters["body_kB"] = double(bodyOf(which).size()) / 1024.0;
}

void BM_BarePost(benchmark::State &state)
{
    const int which = int(state.range(0));
    const QByteArray body = bodyOf(which);
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(base(pathOf(which)))};
    request.setRawHeader("content-type", "application/json");
    for (auto _ : state) {
        QNetworkReply *reply = nam.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        benchmark::DoNotOptimize(answer.constData());
        reply->deleteLater();
    }
    state.SetLabel(kNames[which]);
}

// The machine is shared: every figure is the best of several runs, and the runs of all six are
// interleaved at random, so that a change in load meets clients and baselines alike.
BENCHMARK(BM_Client)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(8);
BENCHMARK(BM_BarePost)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(8);

class ClientsReporter : public bench::SummaryReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        SummaryReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            double &best = m_best[r.run_name.function_name + "/" + r.run_name.args];
            best = best > 0 ? std::min(best, r.GetAdjustedRealTime()) : r.GetAdjustedRealTime();
        }
    }

protected:
    void summary() override
    {
        for (int i = 0; i < 3; ++i) {
            const double client = m_best["BM_Client/" + std::to_string(i)];
            const double bare = m_best["BM_BarePost/" + std::to_string(i)];
            if (client > 0 && bare > 0)
                std::printf("%s client, %d messages (goal <= 1.5x): %.2f ms; bare POST of the same bytes: %.2f ms "
                            "(ratio %.2fx; best of each)\n",
                            kNames[i], kMessages, client, bare, client / bare);
        }
    }

private:
    std::map<std::string, double> m_best;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto *server = new vexo::test::RecordingServer;
    server->setRecording(false);
    server->answerJson(
        "/v1/chat/completions",
        R"({"choices":[{"message":{"role":"assistant","content":"Two releases."},"finish_reason":"stop"}]})");
    server->answerJson("/v1/messages",
                       R"({"content":[{"type":"text","text":"Two releases."}],"stop_reason":"end_turn"})");
    server->answerJson("/api/chat", R"({"message":{"role":"assistant","content":"Two releases."}})");
    g_base = server->base();
    QThread serverThread;
    serverThread.start();
    server->moveToThread(&serverThread);

    // Repetitions interleaved at random unless the caller says otherwise.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    ClientsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
