// The life around a conversation, against a fake OpenAI-compatible server on 127.0.0.1: settings
// that reach open chats, drafts that survive a navigation from the panel, drafts that cannot be
// approved, approvals, one chat continued from two screens, each chat's own state, answers after
// reopening, and a chat deleted while it is being answered.
#include "assistant_fixture.h"

#include "core/iso_time.h"
#include "core/ops/todo_ops.h"
#include "ui/widgets/clamped_text.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Plays whole conversations through assistant screens and checks both ends: what the user sees,
// and what reached the server and the store. A test lines up replies, opens a screen or the panel,
// asks and waits until idle. When a reply is a tool call, the turn sends its result in a further
// request, so replies are queued in the order in which the turn will ask for them. Two screens
// stand for the section and the floating panel where a test needs both.
class AssistantLifeTest : public AssistantScreenTest {
protected:
    void TearDown() override
    {
        // Comes first because the base class waits for running turns: a reply still held would
        // keep its turn going until that wait runs out.
        server.release();
        // The shell flag and the navigation request are shared by the whole process, so both are
        // put back for the next test.
        setPortalShellMounted(false);
        portalNav().set(QVariant());
        AssistantScreenTest::TearDown();
    }
    // A stored chat of a question and its answer.
    qint64 storedChat(const QString &question = QStringLiteral("u0"), const QString &answer = QStringLiteral("a0"))
    {
        // Written straight through the chat store, so no reply of the server is used up. The two
        // messages get the sequence numbers 0 and 1.
        const qint64 id = blockOn(ChatStore::create(QStringLiteral("gpt-x"), QStringLiteral("openai")));
        blockOn(ChatStore::save(id, {AiMessage::user(question), AiMessage::assistant(answer)}));
        return id;
    }
    // Takes the screen as a parameter so that the panel's or the second screen can ask too. It
    // does not wait for the answer, and a disabled input ignores the keys.
    void ask(AssistantScreen &s, const QString &text)
    {
        QTest::keyClicks(s.composer()->input(), text);
        QTest::keyClick(s.composer()->input(), Qt::Key_Return);
    }
    bool idle(AssistantScreen &s)
    {
        return QTest::qWaitFor([&] { return !s.state()->busy() && AssistantState::turnsRunning() == 0; }, 20000);
    }
    // Confirms the delete dialog that is about to open.
    static void confirmSoon()
    {
        // Must be scheduled before the call that opens the dialog, since that call does not return
        // until the dialog is answered. It fires once: a dialog not yet visible after 100 ms is
        // not clicked.
        QTimer::singleShot(100, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("confirmDialog") && w->isVisible())
                    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        });
    }
    QString authorization(int request) const
    {
        // Counts requests from 0 in order of arrival. The request must have arrived already, so
        // call this after waiting for the turn.
        return QString::fromUtf8(server.requests().at(request).headers.value("authorization"));
    }
    // The content of the tool message the model was sent last.
    QString lastToolResult() const
    {
        const Json messages = Json::parse(server.last().body.toStdString())["messages"];
        // Searched from the end, because a request repeats the conversation so far and may hold
        // results of earlier calls. Without a tool message the result is empty.
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if ((*it)["role"] == "tool")
                return QString::fromStdString((*it)["content"].get<std::string>());
        return {};
    }
    QStringList storedTexts()
    {
        return sql([](Sql &db) {
            QStringList out;
            // The sequence number is part of each text, as in "2:p1", so a gap or a number used
            // twice shows up in a comparison. Rows are not filtered by chat, so this suits tests
            // with a single chat.
            for (const Row &r : db.query(QStringLiteral("SELECT seq, text FROM ai_messages ORDER BY seq, id")))
                out << r.text(u"seq") + QLatin1Char(':') + r.text(u"text");
            return out;
        });
    }
    QStringList reasonsOnTheCard(AssistantScreen &s)
    {
        QStringList out;
        for (ClampedLabel *l : s.reviewCard()->findChildren<ClampedLabel *>(QStringLiteral("draftProblem")))
            out << l->text();
        return out;
    }
};

// Sent with status 401. The screen is expected to show its own wording for a rejected key, not
// this message.
const QByteArray kBadKey = R"({"error":{"message":"Incorrect API key provided"}})";

TEST_F(AssistantLifeTest, AKeySavedInSettingsReachesEveryOpenChat)
{
    configure(QStringLiteral("openai"), QStringLiteral("sk-bad"));
    // The queued refusal goes to the first request; the standing answer below serves the two that
    // follow.
    server.queueJson(kPath, kBadKey, 401);
    server.answerJson(kPath, textReply(QStringLiteral("Hello.")));
    open();
    openInto(other); // the floating panel's screen beside the section's
    ask(*screen, QStringLiteral("Hi"));
    ASSERT_TRUE(idle(*screen));
    EXPECT_EQ(screen->state()->errorText(), QStringLiteral("The API key was rejected. Check it in Settings."));
    EXPECT_EQ(authorization(0), QStringLiteral("Bearer sk-bad"));

    // Saved the way the settings section saves it.
    AiSettings fixed = blockOn(AiSettings::load());
    fixed.keys[QStringLiteral("openai")] = QStringLiteral("sk-good");
    blockOn(fixed.save());
    // Open screens take up saved settings a little later, so both are waited for. Asking sooner
    // could still send the old key.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return screen->state()->settings()->key() == QStringLiteral("sk-good") &&
               other->state()->settings()->key() == QStringLiteral("sk-good");
    }));

    // The error stays with the chat it happened in, so a new chat starts without one.
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("newChatButton")), Qt::LeftButton);
    ask(*screen, QStringLiteral("Hi again"));
    ASSERT_TRUE(idle(*screen));
    EXPECT_EQ(screen->state()->errorText(), QString());
    EXPECT_EQ(authorization(1), QStringLiteral("Bearer sk-good"));
    // The other screen's chat, open all along, asks with the new key too.
    ask(*other, QStringLiteral("And here?"));
    ASSERT_TRUE(idle(*other));
    EXPECT_EQ(authorization(2), QStringLiteral("Bearer sk-good"));
}

TEST_F(AssistantLifeTest, AKeySavedLaterTurnsTheNoteIntoAChat)
{
    // An empty key leaves the assistant unconfigured, which is the state this test starts from.
    configure(QStringLiteral("openai"), QString());
    server.answerJson(kPath, textReply(QStringLiteral("Connected.")));
    open();
    // Without this check the wait below could succeed at once and prove nothing.
    ASSERT_FALSE(screen->state()->configured());
    configure(QStringLiteral("openai"), QStringLiteral("sk-late"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->configured(); }));
    EXPECT_TRUE(screen->composer()->isVisible());
    ask(*screen, QStringLiteral("Hi"));
    ASSERT_TRUE(idle(*screen));
    // Request 0 already carries the late key, so nothing was sent while there was none.
    EXPECT_EQ(authorization(0), QStringLiteral("Bearer sk-late"));
}

TEST_F(AssistantLifeTest, AModelAndAddressSavedInSettingsTakeTheNextQuestionOfAnOpenChat)
{
    configure();
    // Each address answers with its own text, so the transcript shows which one served a question.
    server.answerJson(kPath, textReply(QStringLiteral("From v1.")));
    server.answerJson("/v2/chat/completions", textReply(QStringLiteral("From v2.")));
    open();
    ask(*screen, QStringLiteral("First"));
    ASSERT_TRUE(idle(*screen));

    AiSettings moved = blockOn(AiSettings::load());
    moved.models[QStringLiteral("openai")] = QStringLiteral("gpt-y");
    moved.bases[QStringLiteral("openai")] = server.base(QStringLiteral("/v2"));
    blockOn(moved.save());
    // The values are written one by one; the screen has read them all once it holds the last.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return screen->state()->settings()->model() == QStringLiteral("gpt-y") &&
               screen->state()->settings()->base() == server.base(QStringLiteral("/v2"));
    }));

    // The same chat, not a new one: its next question goes to the new address with the new model.
    ask(*screen, QStringLiteral("Second"));
    ASSERT_TRUE(idle(*screen));
    // Exactly one request per question: the second was not tried at the old address first.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.last().target, QByteArray("/v2/chat/completions"));
    EXPECT_EQ(Json::parse(server.last().body.toStdString())["model"], "gpt-y");
    EXPECT_EQ(shownTexts(*screen).last(), QStringLiteral("From v2."));
}

// A restore, an import, a merge or a folder sync writes the whole store and names no table: the
// connection it brings reaches the open chat all the same.
TEST_F(AssistantLifeTest, AConnectionBroughtByAWholeStoreWriteTakesTheNextQuestionOfAnOpenChat)
{
    configure();
    server.answerJson(kPath, textReply(QStringLiteral("From v1.")));
    server.answerJson("/v2/chat/completions", textReply(QStringLiteral("From v2.")));
    open();
    ask(*screen, QStringLiteral("First"));
    ASSERT_TRUE(idle(*screen));

    const QString base = server.base(QStringLiteral("/v2"));
    sql([base](Sql &db) {
        // UPDATE changes only rows that exist, so this relies on configure() having stored both
        // values before.
        db.exec(QStringLiteral("UPDATE settings SET value = ? WHERE key = 'ai_base_openai'"), {base});
        db.exec(QStringLiteral("UPDATE settings SET value = 'gpt-y' WHERE key = 'ai_model_openai'"));
    });
    // Direct SQL does not pass through the settings calls, so the change has to be announced by
    // hand before an open screen reads it.
    store()._bump(false); // as the whole-store writes announce themselves
    // Both rows were written before the announcement, so waiting for one of the two values is
    // enough here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->settings()->model() == QStringLiteral("gpt-y"); }));

    ask(*screen, QStringLiteral("Second"));
    ASSERT_TRUE(idle(*screen));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.last().target, QByteArray("/v2/chat/completions"));
    EXPECT_EQ(Json::parse(server.last().body.toStdString())["model"], "gpt-y");
    EXPECT_EQ(shownTexts(*screen).last(), QStringLiteral("From v2."));
}

TEST_F(AssistantLifeTest, ADraftSurvivesASectionOpenedFromThePanel)
{
    configure();
    // No shell is built in this test; the flag alone stands for one, and the section asked for is
    // read back from portalNav().
    setPortalShellMounted(true);
    // One question takes three requests: the draft, the navigation and the closing text. The draft
    // comes before the navigation, so it is pending when the section opens.
    server.queueJson(kPath, callReply("create_todo", R"({"title":"Fix the login bug"})"));
    server.queueJson(kPath, callReply("open_section", R"({"section":"projects"})"));
    server.queueJson(kPath, textReply(QStringLiteral("I drafted the to-do and opened Projects.")));
    AssistantOverlay *overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPanel({1000, 800}, overlay));
    // Attached once the overlay exists. It must count 0 up to the Escape key and 1 after it.
    QSignalSpy finished(overlay, &QDialog::finished);
    AssistantScreen *panel = overlay->screen();

    ask(*panel, QStringLiteral("Make a task to fix the login bug and take me to projects"));
    ASSERT_TRUE(idle(*panel));
    EXPECT_EQ(requestedSection(portalNav().value()), PortalSection::projects);
    QTest::qWait(300); // a close would have begun by now
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(shownTexts(*panel).last(), QStringLiteral("I drafted the to-do and opened Projects."));
    ReviewCard *card = panel->reviewCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("reviewHeading"))->text(), QStringLiteral("1 to review"));

    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("approveAll")), Qt::LeftButton);
    // The card hides once nothing is left to review, which also tells that the write has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }));
    EXPECT_EQ(sql([](Sql &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toInt(); }), 1);
    // Approving the last draft does not close the panel either; that is left to the user.
    EXPECT_EQ(finished.size(), 0);
    QTest::keyClick(overlay, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }));
}

// The counterpart of the test above: the same navigation with no draft pending, so nothing holds
// the panel open once the answer has ended.
TEST_F(AssistantLifeTest, APanelAskedOnlyToOpenASectionClosesWhenItsAnswerEnds)
{
    configure();
    setPortalShellMounted(true);
    server.queueJson(kPath, callReply("open_section", R"({"section":"calendar"})"));
    server.queueJson(kPath, textReply(QStringLiteral("Opened Calendar.")));
    AssistantOverlay *overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPanel({1000, 800}, overlay));
    QSignalSpy finished(overlay, &QDialog::finished);
    ask(*overlay->screen(), QStringLiteral("Take me to the calendar"));
    // runPanel() sets the flag after the overlay's coroutine has returned. The checks below use
    // the spy and the server, not the overlay, which need not outlive its closing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelClosed; }, 20000));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(server.requests().size(), 2); // the answer came before the panel closed
    EXPECT_EQ(AssistantState::turnsRunning(), 0);
}

TEST_F(AssistantLifeTest, ADraftThatCannotBeApprovedIsAnsweredWithTheReasonAndNotQueued)
{
    configure();
    // The due value is free text where a date is needed, so the draft could never be saved as it
    // stands.
    server.queueJson(kPath, callReply("create_todo", R"({"title":"Send the deck","due":"next Friday"})"));
    server.queueJson(kPath, textReply(QStringLiteral("Which date is next Friday?")));
    open();
    ask(*screen, QStringLiteral("Remind me to send the deck next Friday"));
    ASSERT_TRUE(idle(*screen));
    // The second request shows that the turn went on: the refusal went back to the model as the
    // tool's result, and the model could ask the user.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(lastToolResult(), QStringLiteral("The due date \"next Friday\" cannot be read as a date, so this to-do "
                                               "cannot be saved as shown. Nothing was drafted: correct it and draft "
                                               "it again."));
    EXPECT_FALSE(screen->reviewCard()->isVisible());
    EXPECT_TRUE(screen->state()->session()->drafts().isEmpty());
}

TEST_F(AssistantLifeTest, ApproveAllSavesEveryApprovableDraftAndLeavesTheOtherWithItsReason)
{
    configure();
    const qint64 project = sql([](Sql &db) {
        // The project must exist while the goal is drafted, or the draft would be refused at once
        // and never reach the card.
        db.exec(QStringLiteral("INSERT INTO projects (name) VALUES ('Harlune')"));
        return db.lastInsertId();
    });
    // Three tool calls and a closing text make four requests. The draft that will fail sits in the
    // middle, so the result shows whether approving goes on past a failure.
    server.queueJson(kPath, callReply("create_todo", R"({"title":"Book the venue"})"));
    server.queueJson(
        kPath, callReply("create_record", R"({"section":"goals","values":{"title":"Ship v2","project":"Harlune"}})"));
    server.queueJson(kPath, callReply("create_todo", R"({"title":"Send invites"})"));
    server.queueJson(kPath, textReply(QStringLiteral("Three drafts are ready.")));
    open();
    ask(*screen, QStringLiteral("Plan the launch"));
    ASSERT_TRUE(idle(*screen));
    ASSERT_EQ(screen->state()->session()->pending().size(), 3);
    // The middle one's project goes before the user approves.
    sql([&](Sql &db) { db.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {project}); });

    ReviewCard *card = screen->reviewCard();
    auto *all = card->findChild<QPushButton *>(QStringLiteral("approveAll"));
    QTest::mouseClick(all, Qt::LeftButton);
    // While the writes run, nothing can be approved twice.
    EXPECT_TRUE(screen->state()->writing());
    EXPECT_FALSE(all->isEnabled());
    for (QToolButton *save : card->findChildren<QToolButton *>(QStringLiteral("saveDraft")))
        EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state()->writing(); }));

    // Both to-dos are there in the order they were drafted: the failure between them neither
    // stopped the third nor undid the first.
    EXPECT_EQ(sql([](Sql &db) {
                  QStringList titles;
                  for (const Row &r : db.query(QStringLiteral("SELECT title FROM todos ORDER BY id")))
                      titles << r.text(u"title");
                  return titles;
              }),
              (QStringList{"Book the venue", "Send invites"}));
    EXPECT_EQ(sql([](Sql &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM goals")).toInt(); }), 0);
    ASSERT_EQ(screen->state()->session()->pending().size(), 1);
    // Enabled again, so the draft left behind can be tried once more.
    EXPECT_TRUE(all->isEnabled());
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("reviewHeading"))->text(), QStringLiteral("1 to review"));
    // The row left behind is shown with its reason, not squeezed away by the card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->findChildren<QWidget *>(QStringLiteral("draftRow")).size() == 1; }));
    QWidget *row = card->findChild<QWidget *>(QStringLiteral("draftRow"));
    EXPECT_TRUE(row->isVisible());
    // isVisible() is true even for a row clipped to nothing, so the height that can really be seen
    // is measured.
    EXPECT_GT(row->visibleRegion().boundingRect().height(), 20);
    EXPECT_EQ(reasonsOnTheCard(*screen),
              QStringList{QStringLiteral("No project matches \"Harlune\". Use query_data on the projects table to see "
                                         "the names.")});
    EXPECT_EQ(snackText(screen.get()), QStringLiteral("Saved 2 items. 1 draft could not be saved; the card says why."));
    shot(screen.get(), QStringLiteral("draft_left_with_reason"));
}

TEST_F(AssistantLifeTest, DoneThroughUpdateTodoOnADailyToDoSchedulesTomorrow)
{
    configure();
    // Set to 18:00, after the 08:30 due time of the same day, so a next date counted from the
    // moment of ticking off would differ from one counted from the due time.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(18, 0)));
    sql([](Sql &db) {
        db.exec(QStringLiteral("INSERT INTO todos (title, recur, dueAt, sortOrder, createdAt) VALUES "
                               "('Water plants', 'daily', '2026-05-04T08:30:00.000', 0, '2026-01-01T00:00:00.000')"));
    });
    // The title is in lower case while the stored one is "Water plants", so the match must ignore
    // case.
    server.queueJson(kPath, callReply("update_todo", R"({"title":"water plants","done":true})"));
    server.queueJson(kPath, textReply(QStringLiteral("Drafted: tick off Water plants.")));
    open();
    ask(*screen, QStringLiteral("I watered the plants"));
    ASSERT_TRUE(idle(*screen));
    ReviewCard *card = screen->reviewCard();
    ASSERT_TRUE(card->isVisible());
    QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("saveDraft")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }));
    const QList<Todo> open = blockOn(ops::openTodos(store()));
    // Exactly one to-do stays open: ticking off did not end the series, nor did it leave two open.
    ASSERT_EQ(open.size(), 1);
    EXPECT_FALSE(open.first().completedAt.has_value());
    // One day is added to the due time, not to the clock: 4 May 08:30 becomes 5 May 08:30.
    EXPECT_EQ(localIso(*open.first().dueAt), QStringLiteral("2026-05-05T08:30:00.000"));
}

// `screen` plays the panel and `other` the section. Replies are served in the order queued, so the
// test alternates the screens strictly: p1, s1, then p2.
TEST_F(AssistantLifeTest, PanelAndSectionContinuingOneChatStoreEveryMessageInOrder)
{
    configure();
    const qint64 chat = storedChat();
    // Held back so that the first turn stays open while the other screen is examined.
    server.queueHeld(kPath, textReply(QStringLiteral("pa1")));
    server.queueJson(kPath, textReply(QStringLiteral("sa1")));
    server.queueJson(kPath, textReply(QStringLiteral("pa2")));
    open();
    openInto(other);
    blockOn(screen->openChat(ChatSummary{chat, QStringLiteral("u0"), {}, 2}));
    blockOn(other->openChat(ChatSummary{chat, QStringLiteral("u0"), {}, 2}));

    ask(*screen, QStringLiteral("p1"));
    // The question has reached the server by now, so the turn is surely running when the other
    // screen is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.held() == 1; }));
    // Being answered in the panel: the section shows it read-only.
    EXPECT_TRUE(other->state()->readOnly());
    EXPECT_FALSE(other->composer()->input()->isEnabled());
    EXPECT_TRUE(other->findChild<QLabel *>(QStringLiteral("answeredElsewhere"))->isVisible());
    shot(other.get(), QStringLiteral("answered_elsewhere"));
    // So does a screen that opens it now.
    blockOn(other->newChat());
    blockOn(other->openChat(ChatSummary{chat, QStringLiteral("u0"), {}, 2}));
    EXPECT_TRUE(other->state()->readOnly());
    // The disabled input takes none of this. Had it been sent, it would have used up the reply
    // meant for s1 and shifted the later ones.
    ask(*other, QStringLiteral("ignored while read-only"));
    EXPECT_FALSE(other->state()->busy());

    server.release();
    ASSERT_TRUE(idle(*screen));
    // The read-only state lifts a little after the turn ends, and by then the section must show
    // the panel's question and answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other->state()->readOnly(); }));
    EXPECT_EQ(shownTexts(*other), (QStringList{"u0", "a0", "p1", "pa1"}));
    EXPECT_TRUE(other->composer()->input()->isEnabled());

    // Empties the composer first, so that s1 is sent on its own.
    other->composer()->setText(QString());
    ask(*other, QStringLiteral("s1"));
    ASSERT_TRUE(idle(*other));
    // Four texts plus s1 and sa1 make six. Asking p2 before the panel has taken these up would
    // continue from an outdated conversation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts(*screen).size() == 6; }));
    ask(*screen, QStringLiteral("p2"));
    ASSERT_TRUE(idle(*screen));

    // Numbers run from 0 to 7 without a gap or a repeat, although two screens took turns adding to
    // the chat.
    EXPECT_EQ(storedTexts(), (QStringList{"0:u0", "1:a0", "2:p1", "3:pa1", "4:s1", "5:sa1", "6:p2", "7:pa2"}));
    // Each asked with the whole conversation so far.
    const Json last = Json::parse(server.last().body.toStdString())["messages"];
    // Seven messages from u0 to p2, and one more that the request carries besides the
    // conversation.
    EXPECT_EQ(last.size(), 1u + 7u);
    EXPECT_EQ(chatCount(), 1);
}

TEST_F(AssistantLifeTest, EachChatKeepsItsOwnThinkingRowBusyComposerAndError)
{
    configure();
    const qint64 chat = storedChat();
    // The failure is held so that it can be released at a moment when the screen shows another
    // chat.
    server.queueHeld(kPath, R"({"error":{"message":"overloaded"}})", 503);
    open();
    blockOn(screen->openChat(ChatSummary{chat, QStringLiteral("u0"), {}, 2}));
    ask(*screen, QStringLiteral("Slow question"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.held() == 1; }));
    ASSERT_TRUE(screen->state()->busy());

    // Leaving the chat does not stop its turn: the reply is still held, and only the view changes.
    blockOn(screen->newChat());
    EXPECT_FALSE(screen->state()->busy());
    EXPECT_EQ(screen->transcriptModel()->rowCount(), 0); // no stale thinking row
    EXPECT_TRUE(screen->composer()->input()->isEnabled());
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("emptyChat"))->isVisible());

    // Back in the chat being answered: its thinking row and busy composer are there.
    blockOn(screen->openChat(ChatSummary{chat, QStringLiteral("u0"), {}, 2}));
    EXPECT_TRUE(screen->state()->busy());
    // During a turn the model has one row more than it has messages, and that row is the thinking
    // row.
    EXPECT_EQ(screen->transcriptModel()->messageRows() + 1, screen->transcriptModel()->rowCount());
    EXPECT_FALSE(screen->composer()->input()->isEnabled());

    blockOn(screen->newChat());
    server.release();
    // Waits on the count of turns alone, since this screen shows an idle chat and is not busy in
    // any case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AssistantState::turnsRunning() == 0; }, 20000));
    // The failure belongs to the chat it happened in.
    EXPECT_EQ(screen->state()->errorText(), QString());
    EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("errorBar"))->isVisible());
    EXPECT_EQ(screen->transcriptModel()->rowCount(), 0);
}

// One screen asks and the other deletes, so the stop has to reach a turn that the deleting screen
// did not start.
TEST_F(AssistantLifeTest, DeletingTheChatBeingAnsweredStopsTheTurnAndLeavesNoRows)
{
    configure();
    const qint64 chat = storedChat();
    server.answer(kPath, {200, "application/json", "", true}); // never answers
    open();
    openInto(other);
    blockOn(screen->openChat(ChatSummary{chat, QStringLiteral("u0"), {}, 2}));
    ask(*screen, QStringLiteral("This will take a while"));
    // Deleting before the request is out would not test a turn in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));

    // Deleted from the other screen's history list.
    confirmSoon();
    blockOn(other->deleteChat(ChatSummary{chat, QStringLiteral("u0"), {}, 2}));
    // The server never replies, so the turn can end in time only because the deletion stops it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AssistantState::turnsRunning() == 0; }, 5000));
    EXPECT_FALSE(screen->state()->busy());
    // The asking screen lets go of the deleted chat, so a later question cannot be added to an id
    // that no longer exists.
    EXPECT_FALSE(screen->state()->chatId().has_value());
    EXPECT_EQ(screen->state()->errorText(), QString());
    EXPECT_TRUE(shownTexts().isEmpty());
    // Leaves time for a late write: a stopped turn that still stored its messages would bring rows
    // back after the deletion.
    QTest::qWait(200);
    EXPECT_EQ(chatCount(), 0);
    EXPECT_TRUE(storedMessages().isEmpty());
    // Still the one request from before, so the stopped turn did not try again.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
