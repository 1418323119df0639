// The assistant screen tests' fixture: a fake OpenAI-compatible server on 127.0.0.1, settings
// pointing at it, a credential store in memory, and ways to type, send and read what was shown
// and stored.
#pragma once

#include "ai/ai_settings.h"
#include "ai/chat_store.h"
#include "ai_clients/recording_server.h"
#include "core/navigation.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "ui/assistant/assistant_overlay.h"
#include "ui/assistant/assistant_screen.h"
#include "ui/assistant/assistant_text.h"
#include "ui/assistant/attachments_strip.h"
#include "ui/assistant/chat_history_list.h"
#include "ui/assistant/composer.h"
#include "ui/assistant/message_views.h"
#include "ui/assistant/review_card.h"
#include "ui/assistant/transcript_model.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace vexo::test {

// Drives assistant screens with key presses while canned chat-completion replies come from a local
// server, then reads the outcome from the transcript, the server and the database. A test calls
// configure() so that requests go to that server, sets up replies, opens a screen or the panel,
// types and waits until idle. Turns outlive the screen that started them, so tear-down lets them
// end before it destroys widgets and the credential store.
inline const QByteArray kPath = "/v1/chat/completions";

// The text goes into the JSON as it stands, so it must hold nothing that needs escaping, such as a
// quote or a line break.
inline QByteArray textReply(const QString &text)
{
    return QStringLiteral(R"({"choices":[{"message":{"role":"assistant","content":"%1"},"finish_reason":"stop"}]})")
        .arg(text)
        .toUtf8();
}

inline QByteArray callReply(const char *name, const char *arguments = "{}")
{
    // Arguments travel as a string inside the JSON, so their quotes are escaped: {"a":1} becomes
    // {\"a\":1}. Backslashes are not doubled, so arguments must not contain any.
    QByteArray args = QByteArray(arguments).replace("\"", "\\\"");
    return QByteArray(R"({"choices":[{"message":{"role":"assistant","content":null,"tool_calls":[{"id":"c1",)"
                      R"("type":"function","function":{"name":")") +
           name + R"(","arguments":")" + args + R"("}}]},"finish_reason":"tool_calls"}]})";
}

class AssistantScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        assistantPrefill().set(QVariant());
    }
    void TearDown() override
    {
        // a turn goes on after its screen: let it store before the store goes
        EXPECT_TRUE(QTest::qWaitFor([] { return AssistantState::turnsRunning() == 0; }, 20000));
        // A dialog left open by a failed test would otherwise stay on screen into the next one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        // Gives a rejected panel time to finish, so that runPanel() can resume while its window
        // still exists.
        QTest::qWait(250);
        other.reset();
        screen.reset();
        window.reset();
        QCoreApplication::processEvents();
        // This hook is static and would carry a test's replacement into the next test.
        AssistantScreen::pickFiles = nullptr;
        assistantPrefill().set(QVariant());
        CredentialStore::setInstance(nullptr);
        ScreenTest::TearDown();
    }
    void configure(const QString &provider = QStringLiteral("openai"), const QString &key = QStringLiteral("sk-1"))
    {
        // Loads before changing, so a second call keeps what is stored for other providers. It may
        // also be called while screens are open, to change the connection under them.
        AiSettings s = blockOn(AiSettings::load());
        s.provider = provider;
        s.keys[provider] = key;
        s.models[provider] = QStringLiteral("gpt-x");
        s.bases[provider] = server.base(QStringLiteral("/v1"));
        blockOn(s.save());
    }
    void open(QSize size = {900, 700}) { openInto(screen, size); }
    // A screen of its own, as the section's and the floating panel's are.
    void openInto(std::unique_ptr<AssistantScreen> &into, QSize size = {900, 700})
    {
        into = std::make_unique<AssistantScreen>();
        into->resize(size);
        into->show();
        // A failed ASSERT returns from this helper only; the calling test runs on unless it checks
        // for fatal failures.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(into.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return into->state()->loaded(); }));
    }
    void type(const QString &text) { QTest::keyClicks(screen->composer()->input(), text); }
    void enter(Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(screen->composer()->input(), Qt::Key_Return, mods);
    }
    bool waitIdle()
    {
        // busy() speaks for the chat on this screen, turnsRunning() for turns anywhere, including
        // those of chats the screen has left.
        return QTest::qWaitFor([&] { return !screen->state()->busy() && AssistantState::turnsRunning() == 0; }, 20000);
    }
    QStringList shownTexts() const { return shownTexts(*screen); }
    static QStringList shownTexts(const AssistantScreen &s)
    {
        QStringList out;
        TranscriptModel *m = s.transcriptModel();
        // Stops at messageRows(), which leaves out the thinking row that follows the messages
        // during a turn.
        for (int i = 0; i < m->messageRows(); ++i)
            out << m->row(i).text;
        return out;
    }
    QList<QVariantList> storedMessages()
    {
        return sql([](Sql &db) {
            QList<QVariantList> rows;
            for (const Row &r :
                 db.query(QStringLiteral("SELECT chatId, seq, role FROM ai_messages ORDER BY chatId, seq")))
                rows << QVariantList{r.at(0), r.at(1), r.at(2)};
            return rows;
        });
    }
    qint64 chatCount()
    {
        return sql([](Sql &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ai_chats")).toLongLong(); });
    }
    // The floating panel over a window of `size`, its screen loaded; `panelClosed` turns true
    // once the panel has gone.
    void openPanel(QSize size, AssistantOverlay *&overlay)
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Cleared before the panel starts, since runPanel() sets it as soon as the panel has gone.
        panelClosed = false;
        // Not waited for: the coroutine lasts as long as the panel is open. The overlay must exist
        // by its first suspension, because the next line looks it up among the window's children.
        runLogged(runPanel());
        overlay = window->findChild<AssistantOverlay *>();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->screen()->state()->loaded(); }));
    }
    // A member coroutine, not a lambda: its frame keeps `this` once openPanel has returned.
    QCoro::Task<> runPanel()
    {
        co_await showAssistantOverlay(window.get());
        panelClosed = true;
    }
    // Entrances and reveals are done after 450 ms.
    void shot(QWidget *w, const QString &name) { test::shoot(w, QStringLiteral("assistant_") + name, 450); }

    RecordingServer server;
    std::unique_ptr<AssistantScreen> screen;
    std::unique_ptr<AssistantScreen> other;
    std::unique_ptr<QWidget> window;
    bool panelClosed = false;
};

} // namespace vexo::test
