// Reopening a stored assistant chat of 2,000 messages (500 of them shown: each question is
// answered after three tool steps): the wall time from the tap on its history row until the
// transcript's first painted frame, beside the time of ChatStore::messages alone in the same run.
#include "ai/ai_settings.h"
#include "ai/chat_store.h"
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "services/credential_store.h"
#include "summary_reporter.h"
#include "ui/assistant/assistant_screen.h"
#include "ui/assistant/message_views.h"
#include "ui/assistant/transcript_model.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace vexo;

namespace {

// Builds one long chat, saves it in a scratch store, and times how long the real assistant screen
// takes to open it and paint, next to the time of just reading its messages. The chat's id and the
// screen are globals, because benchmark functions take no arguments of their own; main sets both
// before it runs them. Painting is noticed by an event filter on the transcript's viewport while
// the benchmark keeps the event loop turning.
constexpr int kMessages = 2000;

qint64 g_chat = 0;
// Points at the screen on main's stack without owning it; null outside the block in which the
// benchmarks run.
AssistantScreen *g_screen = nullptr;

void fill()
{
    QList<AiMessage> messages;
    // A round adds 8 messages: a question, three calls with their results, and an answer. So 250
    // rounds make exactly 2,000, and the 250 questions and 250 answers are the 500 shown. The size
    // is tested only between rounds, so 2,001 would give 2,008.
    for (int i = 0; messages.size() < kMessages; ++i) {
        messages << AiMessage::user(QStringLiteral("Question %1: what is due this week for the launch of the new "
                                                   "site, and which of those can wait until after it?")
                                        .arg(i));
        for (int step = 0; step < 3; ++step) {
            // The call and its result carry the same id, which ties them together; c12_2 is the
            // third step of question 12.
            const QString id = QStringLiteral("c%1_%2").arg(i).arg(step);
            messages << AiMessage::assistant(QString(), {AiToolCall{id, QStringLiteral("list_todos"), Json::object()}});
            messages << AiMessage::tool(
                {AiToolResult{id, QStringLiteral("list_todos"),
                              QStringLiteral("3 open to-dos: Write copy, Test forms, Ship."), false}});
        }
        messages << AiMessage::assistant(QStringLiteral("Answer %1. Three things are due this week: the copy, the "
                                                        "form tests and the release itself. The copy can wait a "
                                                        "day; the other two cannot.")
                                             .arg(i),
                                         {}, QStringLiteral("Looked at the to-dos and their dates."));
    }
    g_chat = blockOn(ChatStore::create(QString(), QStringLiteral("ollama")));
    blockOn(ChatStore::save(g_chat, messages));
}

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A filter sees the event before the viewport does, and returning false lets the painting
        // go ahead. The waiting loop looks at the flag only after processEvents returns, so the
        // painting itself is in the time.
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void BM_ReopenChatToFirstFrame(benchmark::State &state)
{
    PaintWatch watch;
    g_screen->transcript()->viewport()->installEventFilter(&watch);
    const ChatSummary row{g_chat, QStringLiteral("Question 0"), QDateTime::currentDateTime(), kMessages};
    int shown = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Cleared before the chat is opened, not after, so that a paint during the opening counts
        // too.
        watch.painted = false;
        blockOn(g_screen->openChat(row));
        // Without a flag to wait for more events, processEvents returns at once when none are
        // pending, so this loop spins and adds no sleep to the time.
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Manual time is given in seconds: 250,000,000 ns become 0.25 and are reported as 250 ms.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        shown = g_screen->transcriptModel()->messageRows();
    }
    state.counters["shown"] = shown;
}

void BM_ChatStoreMessagesAlone(benchmark::State &state)
{
    qsizetype n = 0;
    for (auto _ : state)
        n = blockOn(ChatStore::messages(g_chat)).size();
    state.counters["messages"] = double(n);
}

BENCHMARK(BM_ReopenChatToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ChatStoreMessagesAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::SummaryReporter {
protected:
    void summary() override
    {
        // The 500 is plain text and does not follow kMessages; the "shown" counter holds the
        // measured number.
        std::printf("reopen a stored chat of %d messages (500 shown): %.1f ms from the tap to the first painted "
                    "frame (goal < 300 ms); ChatStore::messages alone %.1f ms\n",
                    kMessages, timeOf("BM_ReopenChatToFirstFrame"), timeOf("BM_ChatStoreMessagesAlone"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // Qt picks its platform plugin when the application object is built, so this has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
    loadVexoFonts();
    installVexoTheme();
    fill();
    {
        AssistantScreen screen; // the default local model needs no key and sends nothing here
        g_screen = &screen;
        screen.resize(1100, 800);
        screen.show();
        // The screen's own first load is finished here, so that it does not run into the first
        // timed opening.
        while (!screen.state()->loaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        benchmark::Initialize(&argc, argv);
        SideBySide reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        // The screen is destroyed at the end of this block, ahead of the store's reset and the
        // application object.
        g_screen = nullptr;
    }
    AppDb::resetForTests();
    return 0;
}
