// The assistant screen against a fake OpenAI-compatible server on 127.0.0.1: sending, storing,
// failing, the composer's keys, prefill, attachments, chat history, drafts and the floating
// panel. With VEXO_SHOTS_DIR set, each look is also saved there as a PNG.
#include "assistant_fixture.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives a real screen or panel with key presses, clicks and directly awaited calls, then checks
// four places: the widgets on show, the state object, the requests the server received and the
// rows in the database. Each test calls configure() first, and a scripted reply has to be
// registered before the question that needs it is sent. Sending returns while the turn is still
// running, so results are read only after waitIdle() or another wait; checks placed before that
// wait are about the busy phase itself.
TEST_F(AssistantScreenTest, AKeylessCloudProviderShowsTheNoteWithoutComposerButKeepsTheHistory)
{
    // The empty second argument leaves this provider without a key, which is what swaps the chat
    // body for the note.
    configure(QStringLiteral("anthropic"), QString());
    open();
    EXPECT_FALSE(screen->state()->configured());
    EXPECT_EQ(screen->currentBody()->objectName(), QStringLiteral("notConfigured"));
    EXPECT_FALSE(screen->composer()->isVisible());
    const QStringList texts = [&] {
        QStringList t;
        for (QLabel *l : screen->currentBody()->findChildren<QLabel *>())
            t << l->text();
        return t;
    }();
    EXPECT_TRUE(texts.contains(kNotConfiguredTitle));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("providerPill"))->text(),
              QStringLiteral("Anthropic (Claude)"));
    shot(screen.get(), QStringLiteral("not_configured"));

    auto *history = screen->findChild<QToolButton *>(QStringLiteral("historyButton"));
    // A click on a disabled button does nothing, so this stops the test here instead of letting
    // the wait below run out.
    ASSERT_TRUE(history->isEnabled());
    QTest::mouseClick(history, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->showingHistory(); }));
    EXPECT_TRUE(screen->historyList()->findChild<QLabel *>(QStringLiteral("noChatsTitle"))->isVisible());
    EXPECT_EQ(screen->historyList()->findChild<QLabel *>(QStringLiteral("noChatsTitle"))->text(), kNoChatsTitle);
}

TEST_F(AssistantScreenTest, EnterSendsShiftEnterBreaksTheLineAndEnterWhileBusyDoesNothing)
{
    configure();
    server.answerJson(kPath, textReply(QStringLiteral("Noted.")));
    open();
    EXPECT_EQ(screen->currentBody()->objectName(), QString()); // the chat body
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("emptyChat"))->isVisible());
    shot(screen.get(), QStringLiteral("empty_chat"));

    type(QStringLiteral("first line"));
    // Shift+Enter only puts a line break into the text, so both lines later travel as one
    // question.
    enter(Qt::ShiftModifier);
    type(QStringLiteral("second"));
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("first line\nsecond"));
    enter();
    // Checked with no wait in between: the turn has to count as running as soon as Enter was
    // handled, or a second Enter could start another one.
    EXPECT_TRUE(screen->state()->busy());
    EXPECT_EQ(screen->composer()->text(), QString()); // no line break left behind
    type(QStringLiteral("again"));                    // the field rests while busy
    enter();
    ASSERT_TRUE(waitIdle());
    // One request and two bubbles show that neither the text typed while busy nor the second Enter
    // got through.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("first line\nsecond"), QStringLiteral("Noted.")}));
    // the newest reply is revealed word by word, then plain
    EXPECT_EQ(screen->transcriptModel()->revealKey(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->transcriptModel()->revealKey() == -1; }, 4000));
}

TEST_F(AssistantScreenTest, AToolCallThenAnAnswerShowsTwoBubblesAndStoresFourMessages)
{
    configure();
    // The answer below is scripted and does not depend on this row; it only gives the tool call
    // something real to read.
    sql([](Sql &db) {
        return db.exec(QStringLiteral("INSERT INTO todos (title, sortOrder, createdAt) VALUES ('Buy milk', 0, "
                                      "'2026-01-01T00:00:00.000')"));
    });
    // One question costs two requests here: the first reply asks for the tool, and the second,
    // sent after the tool has run, carries the text. The queue order has to match.
    server.queueJson(kPath, callReply("list_todos"));
    server.queueJson(kPath, textReply(QStringLiteral("You have one open to-do: Buy milk.")));
    open();
    type(QStringLiteral("What is on my list?"));
    enter();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(screen->state()->errorText(), QString());
    // The tool request and the tool result are stored but get no bubble, so four messages show as
    // two.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("What is on my list?"),
                                         QStringLiteral("You have one open to-do: Buy milk.")}));
    const auto rows = storedMessages();
    // Asserted rather than expected because the loop below indexes four rows.
    ASSERT_EQ(rows.size(), 4);
    const QStringList roles{"user", "assistant", "tool", "assistant"};
    for (int i = 0; i < 4; ++i) {
        // Column 1 is the message's position in the chat, counted from 0, and column 2 its role.
        EXPECT_EQ(rows[i][1].toInt(), i);
        EXPECT_EQ(rows[i][2].toString(), roles[i]);
    }
    ASSERT_TRUE(screen->state()->chatId().has_value());
    // a later question only appends to the same chat
    server.queueJson(kPath, textReply(QStringLiteral("Anything else?")));
    type(QStringLiteral("Thanks"));
    enter();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(chatCount(), 1);
    // The four messages of the first turn plus a question and a plain answer make six, all in the
    // one chat.
    EXPECT_EQ(storedMessages().size(), 6);
}

TEST_F(AssistantScreenTest, AnAnswerThatCameWithToolCallsIsShownWhenTheLastStepHasNoTextAndAfterReopening)
{
    configure();
    // This message has both text and a tool call, while the closing one below has empty content
    // and only reasoning. The text to show therefore has to come from the earlier step.
    server.queueJson(kPath,
                     R"({"choices":[{"message":{"role":"assistant","content":"Two to-dos are open.","tool_calls":)"
                     R"([{"id":"c1","type":"function","function":{"name":"list_todos","arguments":"{}"}}]},)"
                     R"("finish_reason":"tool_calls"}]})");
    server.queueJson(kPath, R"({"choices":[{"message":{"role":"assistant","content":"","reasoning_content":"checked"},)"
                            R"("finish_reason":"stop"}]})");
    open();
    type(QStringLiteral("How many?"));
    enter();
    ASSERT_TRUE(waitIdle());
    const QStringList shown{QStringLiteral("How many?"), QStringLiteral("Two to-dos are open.")};
    EXPECT_EQ(shownTexts(), shown);
    // The four messages are user 0, assistant 1, tool 2 and assistant 3, so an answer placed after
    // index 3 gets key -2 - 3 = -5. Keys of this form are -2 or lower and cannot clash with a
    // message position or with -1 for no reveal.
    EXPECT_EQ(screen->transcriptModel()->revealKey(), -2 - 3); // the answer after the fourth message

    // The answer is worked out from the stored messages: it shows again when the chat is
    // reopened, here and in another screen.
    const qint64 chat = *screen->state()->chatId();
    // Leaving for a new chat first means the following openChat has to fill the transcript again
    // instead of finding it already there.
    blockOn(screen->newChat());
    blockOn(screen->openChat(ChatSummary{chat, {}, {}, 4}));
    EXPECT_EQ(shownTexts(), shown);
    // The second screen never took part in the turn, so the same texts there can only come from
    // storage.
    openInto(other);
    blockOn(other->openChat(ChatSummary{chat, {}, {}, 4}));
    EXPECT_EQ(shownTexts(*other), shown);
}

TEST_F(AssistantScreenTest, ReasoningFoldsUnderItsToggleAndOpensOnATap)
{
    configure();
    server.answerJson(kPath, R"({"choices":[{"message":{"role":"assistant","content":"Friday works.",)"
                             R"("reasoning_content":"Checked the calendar for free days"},"finish_reason":"stop"}]})");
    open();
    type(QStringLiteral("When can we meet?"));
    enter();
    ASSERT_TRUE(waitIdle());
    TranscriptModel *m = screen->transcriptModel();
    ASSERT_EQ(m->messageRows(), 2);
    EXPECT_TRUE(m->row(0).reasoning.isEmpty());
    EXPECT_EQ(m->row(1).reasoning, QStringLiteral("Checked the calendar for free days"));
    TranscriptView *view = screen->transcript();
    // Lets the event loop run before positions are read. If the layout still moved after the
    // rectangle was taken, the click would land beside the toggle.
    QTest::qWait(300);
    const QRect item = view->visualRect(m->index(1));
    const BubbleGeometry folded = view->bubbles()->geometry(m->row(1), view->viewport()->width());
    // The bubble's geometry is relative to its item, so the item's top left is added to get the
    // viewport position that mouseClick expects.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.topLeft() + folded.reasoning.center());
    EXPECT_TRUE(m->row(1).reasoningOpen);
    // Measured again from a freshly read row, because the height follows the row's reasoningOpen
    // flag. The folded copy above keeps the old height to compare with.
    const BubbleGeometry open = view->bubbles()->geometry(m->row(1), view->viewport()->width());
    EXPECT_GT(open.height, folded.height);
    shot(screen.get(), QStringLiteral("reasoning"));
}

TEST_F(AssistantScreenTest, AFailingServerShowsItsSentenceAndTheQuestionStaysStored)
{
    configure();
    server.answerJson(kPath, R"({"error":{"message":"model overloaded"}})", 503);
    open();
    type(QStringLiteral("Hello?"));
    enter();
    ASSERT_TRUE(waitIdle());
    // The wording is left open; what matters is that there is a sentence and that the label shows
    // that same one.
    EXPECT_FALSE(screen->state()->errorText().isEmpty());
    auto *bar = screen->findChild<QWidget *>(QStringLiteral("errorBar"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("errorText"))->text(), screen->state()->errorText());
    // The error lives only in the bar: it becomes neither a bubble nor a stored message, and the
    // question survives in both places.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Hello?")});
    const auto rows = storedMessages();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("user"));
    // the next question clears the bar
    server.answerJson(kPath, textReply(QStringLiteral("Back.")));
    type(QStringLiteral("Again"));
    enter();
    // Read before waitIdle(), so the bar must go when the question is sent and not when its answer
    // arrives.
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(waitIdle());
}

TEST_F(AssistantScreenTest, APrefillFillsTheComposerTakesTheFocusAndIsNotSent)
{
    configure();
    open();
    // A widget reports hasFocus() only inside the active window, so the focus check further down
    // depends on this.
    screen->activateWindow();
    assistantPrefill().set(QStringLiteral("Plan my week"));
    // The screen takes the text and clears the shared value during set(), so the request is used
    // up once it has been shown.
    EXPECT_TRUE(assistantPrefill().value().isNull());
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("Plan my week"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->composer()->input()->hasFocus(); }));
    // Setting an empty prefill must not wipe what is already in the composer.
    assistantPrefill().set(QString());
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("Plan my week"));
    // Gives a mistaken send time to reach the server; without the pause the empty request list
    // would prove little.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(screen->state()->busy());
}

TEST_F(AssistantScreenTest, AttachmentsShowAsChipsAndGoWithTheQuestion)
{
    configure();
    server.answerJson(kPath, textReply(QStringLiteral("Read it.")));
    const QString notes = dataDir() + QStringLiteral("/notes.txt");
    {
        // The inner block closes the file, and so flushes it, before the screen reads it.
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("word ").repeated(550)); // 2750 characters, 2749 once trimmed
    }
    QStringList picked{notes, dataDir() + QStringLiteral("/missing-a.txt"),
                       dataDir() + QStringLiteral("/missing-b.txt")};
    // Stands in for the file dialog. It captures the list by reference, so assigning to picked
    // later changes what the next attach() gets.
    AssistantScreen::pickFiles = [&](QWidget *) { return picked; };
    open();
    blockOn(screen->attach());
    // Unreadable files stay in the list next to the good one, so that their chips can say what
    // went wrong; the error line only counts them.
    EXPECT_EQ(screen->state()->attached().size(), 3);
    EXPECT_EQ(screen->state()->errorText(), QStringLiteral("2 of those files couldn't be read; see the chips below."));
    const QStringList labels = screen->attachmentsStrip()->labels();
    ASSERT_EQ(labels.size(), 3);
    // The count is an estimate: the 550 words written above show as ~500.
    EXPECT_EQ(labels[0], QStringLiteral("notes.txt  \u00b7  ~500 words"));
    // Only the name and separator are compared, as the reason that follows may be worded
    // differently.
    EXPECT_TRUE(labels[1].startsWith(QStringLiteral("missing-a.txt  \u00b7  ")));
    shot(screen.get(), QStringLiteral("attachments"));

    // the same path again adds no chip
    picked = {notes};
    blockOn(screen->attach());
    EXPECT_EQ(screen->state()->attached().size(), 3);

    // attachments alone go with the fixed question, and failed ones are dropped
    blockOn(screen->send());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(server.requests().size(), 1);
    const QString body = QString::fromUtf8(server.last().body);
    EXPECT_TRUE(body.contains(kAttachedOnly));
    EXPECT_TRUE(body.contains(QStringLiteral("word word")));
    EXPECT_TRUE(screen->state()->attached().isEmpty());
    EXPECT_FALSE(screen->attachmentsStrip()->isVisible());
}

// A chip's cross removes its own document, also after chips before it went; the other chips
// stay the widgets they were, and the strip goes with the last one.
TEST_F(AssistantScreenTest, RemovingAnAttachmentTakesOnlyItsChip)
{
    configure();
    QStringList picked;
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        const QString path = dataDir() + QLatin1Char('/') + QString::fromLatin1(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("words ").repeated(20));
        picked << path;
    }
    AssistantScreen::pickFiles = [&](QWidget *) { return picked; };
    open();
    blockOn(screen->attach());
    AttachmentsStrip *strip = screen->attachmentsStrip();
    // A removed chip may still be waiting for its deferred deletion, which sendPostedEvents
    // carries out at once so that findChildren no longer returns it. The chip itself is the parent
    // of its cross button.
    const auto chips = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget *> out;
        for (auto *b : strip->findChildren<QToolButton *>(QStringLiteral("removeAttachment")))
            out << b->parentWidget();
        return out;
    };
    const auto names = [&] {
        QStringList out;
        for (const DocExtract &e : screen->state()->attached())
            out << e.name;
        return out;
    };
    // These pointers are kept for comparing later. Once its cross was clicked, a chip is gone
    // after the next chips() call and its pointer must not be used again.
    const QList<QWidget *> before = chips();
    ASSERT_EQ(before.size(), 3);
    QTest::mouseClick(before[1]->findChild<QToolButton *>(QStringLiteral("removeAttachment")), Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    EXPECT_EQ(strip->labels().size(), 2);
    // Comparing addresses and not labels shows that the remaining chips were left alone and not
    // built anew.
    EXPECT_EQ(chips(), (QList<QWidget *>{before[0], before[2]}));

    // the third chip is now the second document
    QTest::mouseClick(before[2]->findChild<QToolButton *>(QStringLiteral("removeAttachment")), Qt::LeftButton);
    EXPECT_EQ(names(), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(chips(), QList<QWidget *>{before[0]});
    QTest::mouseClick(before[0]->findChild<QToolButton *>(QStringLiteral("removeAttachment")), Qt::LeftButton);
    EXPECT_TRUE(screen->state()->attached().isEmpty());
    EXPECT_FALSE(strip->isVisible());

    // attaching again after that shows the chips anew
    blockOn(screen->attach());
    // The same three paths are accepted again because the list is empty, so none of them counts as
    // a duplicate.
    EXPECT_EQ(strip->labels().size(), 3);
    EXPECT_TRUE(strip->isVisible());
}

TEST_F(AssistantScreenTest, FailedAttachmentsAloneSendNothing)
{
    configure();
    AssistantScreen::pickFiles = [&](QWidget *) { return QStringList{dataDir() + QStringLiteral("/gone.pdf")}; };
    open();
    blockOn(screen->attach());
    // A single failure is named in the message, whereas several are only counted.
    EXPECT_TRUE(screen->state()->errorText().startsWith(QStringLiteral("Couldn't read gone.pdf \u2014 ")));
    blockOn(screen->send());
    EXPECT_FALSE(screen->state()->busy());
    EXPECT_TRUE(server.requests().isEmpty());
    // Nothing was sent, so the failed chip stays; failed ones are dropped only when a question
    // really goes out.
    EXPECT_EQ(screen->state()->attached().size(), 1);
}

TEST_F(AssistantScreenTest, HistoryListsOpensDeletesAndDropsEmptyChats)
{
    configure();
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 one = blockOn(ChatStore::create(QStringLiteral("gpt-x"), QStringLiteral("openai")));
    blockOn(ChatStore::save(one, {AiMessage::user(QStringLiteral("Plan the launch"))}));
    // Stored without a single message, which makes it the chat that has to vanish once it is left.
    const qint64 empty = blockOn(ChatStore::create(QStringLiteral("gpt-x"), QStringLiteral("openai")));
    Q_UNUSED(now);
    open();
    blockOn(screen->toggleHistory());
    ASSERT_TRUE(screen->state()->showingHistory());
    const QStringList rows = screen->historyList()->rowTexts();
    // The rows are looked up by content, not by index, since both chats were created moments
    // apart.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.contains(QStringLiteral("Plan the launch | 1 message \u00b7 just now")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Untitled chat | 0 messages \u00b7 just now")));
    shot(screen.get(), QStringLiteral("history"));

    // opening the empty chat, then another, removes the empty one
    blockOn(screen->openChat(ChatSummary{empty, {}, {}, 0}));
    EXPECT_EQ(screen->state()->chatId(), empty);
    EXPECT_FALSE(screen->state()->showingHistory());
    blockOn(screen->openChat(ChatSummary{one, QStringLiteral("Plan the launch"), {}, 1}));
    // Two chats were stored, and moving from the empty one to the other leaves one.
    EXPECT_EQ(chatCount(), 1);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Plan the launch")});

    // deleting the current chat leaves a new empty chat with the list still open
    blockOn(screen->toggleHistory());
    // deleteChat() waits for the dialog's answer and blockOn() waits for deleteChat(), so the
    // click has to be scheduled beforehand and arrive through the event loop. The timer fires
    // once, so the dialog must be up by then.
    QTimer::singleShot(100, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("confirmDialog") && w->isVisible())
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    });
    blockOn(screen->deleteChat(ChatSummary{one, QStringLiteral("Plan the launch"), {}, 1}));
    EXPECT_EQ(chatCount(), 0);
    EXPECT_TRUE(screen->state()->showingHistory());
    // The chat that replaces the deleted one has no id yet, which is also why the count above is 0
    // and not 1.
    EXPECT_FALSE(screen->state()->chatId().has_value());
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(screen->historyList()->findChild<QLabel *>(QStringLiteral("noChatsTitle"))->isVisible());
}

TEST_F(AssistantScreenTest, CancellingTheDeleteDialogKeepsTheChat)
{
    configure();
    const qint64 id = blockOn(ChatStore::create(QString(), QStringLiteral("openai")));
    open();
    // The answer is scheduled ahead for the same reason as in the test above; reject() closes the
    // dialog as Cancel or Esc would.
    QTimer::singleShot(100, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("confirmDialog") && w->isVisible())
                static_cast<QDialog *>(w)->reject();
    });
    blockOn(screen->deleteChat(ChatSummary{id, {}, {}, 0}));
    EXPECT_EQ(chatCount(), 1);
}

TEST_F(AssistantScreenTest, ADraftIsReviewedAndApproveAllSavesIt)
{
    configure();
    // The tool call only yields a draft to review; the to-do reaches the database when it is
    // approved.
    server.queueJson(kPath, callReply("create_todo", R"({"title":"Call the bank"})"));
    server.queueJson(kPath, textReply(QStringLiteral("I drafted one to-do for you to approve.")));
    open();
    type(QStringLiteral("Remind me to call the bank"));
    enter();
    ASSERT_TRUE(waitIdle());
    ReviewCard *card = screen->reviewCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("reviewHeading"))->text(), QStringLiteral("1 to review"));
    shot(screen.get(), QStringLiteral("conversation_dark"));
    // True selects the light palette. It is switched back so that the rest of the test runs in the
    // dark one again.
    switchPalette(true);
    shot(screen.get(), QStringLiteral("conversation_light"));
    switchPalette(false);

    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("approveAll")), Qt::LeftButton);
    // The card hides only after the approval has gone through, so the snack and the table are read
    // after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }));
    auto *snack = screen->findChild<QLabel *>(QStringLiteral("vexoSnack"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Saved 1 item"));
    EXPECT_EQ(sql([](Sql &db) { return db.scalar(QStringLiteral("SELECT title FROM todos")).toString(); }),
              QStringLiteral("Call the bank"));
}

TEST_F(AssistantScreenTest, ADiscardedDraftLeavesTheCardAndIsNeverWritten)
{
    configure();
    server.queueJson(kPath, callReply("create_todo", R"({"title":"Water plants"})"));
    server.queueJson(kPath, textReply(QStringLiteral("Drafted.")));
    open(QSize(520, 700));
    type(QStringLiteral("plants"));
    enter();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(screen->reviewCard()->isVisible());
    shot(screen.get(), QStringLiteral("narrow"));
    QTest::mouseClick(screen->reviewCard()->findChild<QToolButton *>(QStringLiteral("discardDraft")), Qt::LeftButton);
    // Needs no wait, unlike approving: the card is gone as soon as the click has been handled.
    EXPECT_FALSE(screen->reviewCard()->isVisible());
    EXPECT_EQ(sql([](Sql &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toInt(); }), 0);
}

TEST_F(AssistantScreenTest, ATurnStillRunningIsStoredWithTheChatItWasAskedIn)
{
    configure();
    server.answerJson(kPath, textReply(QStringLiteral("Done.")));
    open();
    type(QStringLiteral("First chat"));
    enter();
    // If the turn had already ended here, newChat() would not interrupt anything and the test
    // would prove nothing.
    ASSERT_TRUE(screen->state()->busy());
    blockOn(screen->newChat()); // while the answer is on its way
    EXPECT_FALSE(screen->state()->chatId().has_value());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(screen->state()->chatId().has_value()); // the new chat is not stored until asked
    EXPECT_EQ(chatCount(), 1);
    // The question and its answer both belong to the first chat, although the screen had moved on
    // before the answer came.
    EXPECT_EQ(storedMessages().size(), 2);
    // The late answer must not turn up in the new chat that is now on show.
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(AssistantScreenTest, AScreenClosedWhileItsAnswerRunsStillStoresTheTurn)
{
    configure();
    server.answerJson(kPath, textReply(QStringLiteral("Done.")));
    open();
    type(QStringLiteral("Closed before the answer"));
    enter();
    ASSERT_TRUE(screen->state()->busy());
    screen.reset(); // the panel closed while the answer is on its way
    // With the screen gone there is no state object left to ask, so the wait uses the count of
    // running turns, which is kept for the class as a whole.
    ASSERT_TRUE(QTest::qWaitFor([] { return AssistantState::turnsRunning() == 0; }, 20000));
    EXPECT_EQ(chatCount(), 1);
    EXPECT_EQ(storedMessages().size(), 2);
}

TEST_F(AssistantScreenTest, TheFloatingPanelSitsAtTheBottomRightAndClosesOnceOnANavigation)
{
    configure();
    AssistantOverlay *overlay = nullptr;
    // The helper hands the overlay back through the reference. Stopping on its failure keeps the
    // lines below from using a null pointer.
    ASSERT_NO_FATAL_FAILURE(openPanel({1000, 800}, overlay));
    // The panel slides in; on a busy machine the entrance can take longer than it is meant to.
    const QRect settled(1000 - 20 - 620, 800 - 20 - 656, 620, 656);
    (void)QTest::qWaitFor([&] { return overlay->panel()->geometry() == settled; }, 5000);
    EXPECT_EQ(overlay->panel()->geometry(), settled);
    EXPECT_EQ(overlay->findChild<QLabel *>(QStringLiteral("panelTitle"))->text(), kAssistantTitle);
    EXPECT_EQ(overlay->findChild<QToolButton *>(QStringLiteral("closePanel"))->toolTip(),
              QStringLiteral("Close  \u00b7  Esc"));
    if (!shotsDir().isEmpty())
        shot(overlay, QStringLiteral("panel_dark"));
    switchPalette(true);
    shot(overlay, QStringLiteral("panel_light"));
    switchPalette(false);

    // Attached before the navigation so that a second close would be counted as well.
    QSignalSpy finished(overlay, &QDialog::finished);
    // the shell sets the request and resets it at once: two changes, one close
    requestSection(PortalSection::projects);
    portalNav().set(QVariant());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelClosed; }));
    EXPECT_EQ(finished.size(), 1);
}

// The layer shows the window it covers, dimmed, around the panel's card.
TEST_F(AssistantScreenTest, TheFloatingPanelDimsTheWindowItCovers)
{
    configure();
    const QColor red(200, 40, 40);
    window = std::make_unique<QWidget>();
    // Fills the window with one known colour, so the dimmed value can be worked out exactly.
    auto *fill = new QWidget(window.get());
    fill->setStyleSheet(QStringLiteral("background: %1;").arg(red.name()));
    window->resize(1000, 800);
    fill->resize(window->size());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    // Started without blocking, because the panel runs until it is closed and the checks need it
    // open.
    runLogged(runPanel());
    auto *overlay = window->findChild<AssistantOverlay *>();
    ASSERT_NE(overlay, nullptr);
    const QRect settled(1000 - 20 - 620, 800 - 20 - 656, 620, 656);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->panel()->geometry() == settled; }, 5000));
    QTest::qWait(50);
    const QImage shown = overlay->grab().toImage();
    // Allows each channel to be off by 3, so rounding in the blending does not matter.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    // int(255 * 0.45) is 114, which leaves 141 of 255 of the window's colour. The red 200, 40, 40
    // therefore becomes 110, 22, 22.
    const int keep = 255 - int(255 * 0.45);
    const QColor dimmed(red.red() * keep / 255, red.green() * keep / 255, red.blue() * keep / 255);
    EXPECT_TRUE(near(shown.pixelColor(10, 10), dimmed)) << shown.pixelColor(10, 10).name().toStdString();
    // Halfway across the card and 4 pixels below its top edge, here 670, 128, well away from the
    // corners.
    const QPoint inCard = settled.topLeft() + QPoint(settled.width() / 2, 4);
    EXPECT_TRUE(near(shown.pixelColor(inCard), Vexo::bg2)) << shown.pixelColor(inCard).name().toStdString();
    QTest::keyClick(overlay, Qt::Key_Escape);
    // Waits for the panel's run to end before the test finishes and the window it sits on goes
    // away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelClosed; }));
}

TEST_F(AssistantScreenTest, TheFloatingPanelFillsANarrowWindowAndEscCloses)
{
    configure();
    AssistantOverlay *overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPanel({600, 700}, overlay));
    (void)QTest::qWaitFor([&] { return overlay->panel()->geometry() == QRect(0, 0, 600, 700); }, 5000);
    // At 600 wide the corner placement would start at 600 - 20 - 620 = -40, so the card covers the
    // whole window without a margin.
    EXPECT_EQ(overlay->panel()->geometry(), QRect(0, 0, 600, 700));
    QTest::keyClick(overlay, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelClosed; }));
}

} // namespace
