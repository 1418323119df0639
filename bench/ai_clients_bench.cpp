// A 2,000-message conversation sent through each model client to a fake service on 127.0.0.1,
// against a bare QNetworkAccessManager POST of the very same body bytes to the same fake, in the
// same run: what the clients add (encoding the history, reading the reply) over the transfer.
// The session sends its growing history again at every step, so the main figure is a history
// the client has sent before; a chat's first send after it is opened is shown beside it.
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
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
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

// One bare POST of `body`, waited for as a plain event loop waits.
void barePost(QNetworkAccessManager &nam, const QNetworkRequest &request, const QByteArray &body)
{
    QNetworkReply *reply = nam.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    benchmark::DoNotOptimize(answer.constData());
    reply->deleteLater();
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1))];
}

// The machine is shared with other work whose load changes by the second; so each iteration
// sends through the client and then posts the same bytes bare, one right after the other, and
// the figures are the lower tenth of each kind's times and the median of the paired ratios.
// With range(1) set the client's history is new at every send (made outside the figure), so
// that every message is encoded then: the first send of a chat that was just opened.
void BM_Pair(benchmark::State &state)
{
    const int which = int(state.range(0));
    const bool firstSend = state.range(1) != 0;
    const auto client = makeClient(which);
    const QList<AiTool> t = tools();
    const QByteArray body = bodyOf(which);
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(base(pathOf(which)))};
    request.setRawHeader("content-type", "application/json");
    std::vector<double> clientMs, bareMs, ratios;
    for (auto _ : state) {
        std::unique_ptr<QList<AiMessage>> fresh;
        if (firstSend) {
            state.PauseTiming();
            fresh = std::make_unique<QList<AiMessage>>(makeHistory(which));
            state.ResumeTiming();
        }
        auto t0 = std::chrono::steady_clock::now();
        const AiTurn turn = blockOn(client->send(fresh ? *fresh : history(which), kPrompt, t));
        benchmark::DoNotOptimize(turn.text.constData());
        clientMs.push_back(msSince(t0));
        t0 = std::chrono::steady_clock::now();
        barePost(nam, request, body);
        bareMs.push_back(msSince(t0));
        ratios.push_back(clientMs.back() / bareMs.back());
        if (fresh) {
            state.PauseTiming();
            fresh.reset();
            state.ResumeTiming();
        }
    }
    state.SetLabel(std::string(kNames[which]) + (firstSend ? ", first send" : ""));
    state.counters["client_ms"] = quantile(clientMs, 0.1);
    state.counters["bare_ms"] = quantile(bareMs, 0.1);
    state.counters["ratio"] = quantile(ratios, 0.5);
    state.counters["body_kB"] = double(body.size()) / 1024.0;
}

BENCHMARK(BM_Pair)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

class ClientsReporter : public bench::SummaryReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        SummaryReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration)
                m_runs[r.run_name.args] = r.counters;
    }

protected:
    void summary() override
    {
        for (int i = 0; i < 3; ++i) {
            const auto again = m_runs.find(std::to_string(i) + "/0");
            const auto first = m_runs.find(std::to_string(i) + "/1");
            if (again == m_runs.end())
                continue;
            std::printf("%s client, %d messages (goal <= 1.5x): %.2f ms; bare POST of the same bytes: %.2f ms "
                        "(ratio %.2fx)",
                        kNames[i], kMessages, double(again->second.at("client_ms")),
                        double(again->second.at("bare_ms")), double(again->second.at("ratio")));
            if (first != m_runs.end())
                std::printf("; a chat's first send, every message encoded then: %.2f ms against %.2f ms (%.2fx)",
                            double(first->second.at("client_ms")), double(first->second.at("bare_ms")),
                            double(first->second.at("ratio")));
            std::printf("\n");
        }
    }

private:
    std::map<std::string, benchmark::UserCounters> m_runs;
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

    benchmark::Initialize(&argc, argv);
    ClientsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
