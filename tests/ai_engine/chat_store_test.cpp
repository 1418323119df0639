// The chat store: listing, append-only saving, titles, reading back and deleting.
#include "ai/chat_store.h"
#include "core/iso_time.h"
#include "engine_test_util.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// The tests create chats, save message lists into them and check the result both through ChatStore
// and through plain SQL on ai_chats and ai_messages. A save compares positions, not contents: it
// appends what lies beyond the messages already stored and leaves earlier rows alone. Rows that
// the store's own calls would not produce, such as an undated chat or damaged JSON, are inserted
// by SQL. The title rule is tested on its own, without a database.
class Chats : public EngineTest {};

TEST_F(Chats, ListsEmptyChatsAndOnlyTheHundredNewest)
{
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    // No message is ever saved to this chat; it must be listed all the same, with a count of 0 and
    // an empty title.
    const qint64 empty = blockOn(ChatStore::create(QStringLiteral("gpt-x"), QStringLiteral("openai")));
    sql([](Sql &db) { db.exec(QStringLiteral("INSERT INTO ai_chats (title) VALUES ('undated')")); });
    QList<ChatSummary> list = blockOn(ChatStore::list());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().id, empty);
    EXPECT_EQ(list.first().n, 0);
    EXPECT_EQ(list.first().title, QString());
    EXPECT_EQ(list.first().updatedAt, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    // A chat without a stored time reads as the epoch, which puts it behind the dated ones.
    EXPECT_EQ(list.last().updatedAt, QDateTime::fromMSecsSinceEpoch(0));

    // 148 more, one a minute from New Year; the last two share their time.
    sql([](Sql &db) {
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        // Chat i lies i minutes after midnight, but std::min holds 147 at minute 146, the same as
        // chat 146, to force a tie.
        for (int i = 0; i < 148; ++i)
            db.exec(QStringLiteral("INSERT INTO ai_chats (title, updatedAt) VALUES (?, ?)"),
                    {QStringLiteral("Chat %1").arg(i), localIso(start.addSecs(60 * std::min(i, 146)))});
    });
    list = blockOn(ChatStore::list());
    // There are 150 chats by now, so fifty fall off the end, the undated one among them.
    ASSERT_EQ(list.size(), 100);
    EXPECT_EQ(list.at(0).id, empty);
    EXPECT_EQ(list.at(1).title, QStringLiteral("Chat 147")); // equal times: the higher id first
    EXPECT_EQ(list.at(2).title, QStringLiteral("Chat 146"));
    EXPECT_EQ(list.at(3).title, QStringLiteral("Chat 145"));
    // One place goes to the chat from May and 99 to the numbered ones, 147 down to 49.
    EXPECT_EQ(list.last().title, QStringLiteral("Chat 49"));
}

TEST_F(Chats, SavingAppendsOnceAndTitlesTheChat)
{
    auto clock = fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    const qint64 id = blockOn(ChatStore::create(QStringLiteral("m"), QStringLiteral("openai")));
    // 59 letters, then a blank as the sixtieth character. The cut after 60 leaves that blank at
    // the end, and it must go before the ellipsis is added, so the title is 59 letters and the
    // ellipsis.
    const QString first = QString(59, QLatin1Char('a')) + QStringLiteral(" b and more");
    // The first user message is blank, so the title has to come from the second.
    QList<AiMessage> messages{AiMessage::user(QStringLiteral("   ")), AiMessage::user(first),
                              AiMessage::assistant(QStringLiteral("Hi"))};
    blockOn(ChatStore::save(id, messages));
    // Separates the two saves by a minute, so the check of updatedAt can tell which of them set
    // it.
    clock->advanceMs(60000);
    // Positions already stored are never written again, whatever the list holds there now.
    messages[2] = AiMessage::assistant(QStringLiteral("changed"));
    blockOn(ChatStore::save(id, messages));
    // Three rows, not six: the second save found every position stored already.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ai_messages")).toLongLong(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT text FROM ai_messages WHERE seq = 2")).toString(), QStringLiteral("Hi"));
    const ChatSummary s = blockOn(ChatStore::list()).first();
    EXPECT_EQ(s.n, 3);
    // The second save added no message, yet the chat's time moved on to 9:01.
    EXPECT_EQ(s.updatedAt, QDateTime(QDate(2026, 5, 4), QTime(9, 1)));
    EXPECT_EQ(s.title, QString(59, QLatin1Char('a')) + QChar(0x2026));

    // Once stored, the title stays.
    messages.prepend(AiMessage::user(QStringLiteral("Another start")));
    // A title worked out from this list would now be "Another start", so this shows that a stored
    // title is not worked out again.
    blockOn(ChatStore::save(id, messages));
    EXPECT_EQ(blockOn(ChatStore::list()).first().title, s.title);
}

TEST(ChatTitles, FromTheFirstUserMessageWithText)
{
    // Wraps the text in a one-message list, since titleFor takes a whole conversation.
    const auto title = [](const QString &text) { return ChatStore::titleFor({AiMessage::user(text)}); };
    EXPECT_EQ(title(QString(60, QLatin1Char('x'))), QString(60, QLatin1Char('x')));
    // The limit of 60 applies before the ellipsis, so a shortened title can be 61 units long.
    EXPECT_EQ(title(QString(61, QLatin1Char('x'))), QString(60, QLatin1Char('x')) + QChar(0x2026));
    // Line breaks, tabs and runs of blanks become one blank each, and blanks at the ends are
    // dropped.
    EXPECT_EQ(title(QStringLiteral("  two\n\nlines\t here ")), QStringLiteral("two lines here"));
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The character after the 59 letters takes two UTF-16 units, positions 59 and 60. A cut at 60
    // would keep half of it, so the whole character is left out.
    EXPECT_EQ(title(QString(59, QLatin1Char('x')) + face + QStringLiteral("more")),
              QString(59, QLatin1Char('x')) + QChar(0x2026));
    // The assistant's text is not used for a title; without a user message the title is empty.
    EXPECT_EQ(ChatStore::titleFor({AiMessage::assistant(QStringLiteral("only me"))}), QString());
}

TEST_F(Chats, MessagesReadBackAsTheyWereSaved)
{
    const qint64 id = blockOn(ChatStore::create(QStringLiteral("m"), QStringLiteral("anthropic")));
    const AiToolCall c{QStringLiteral("t1"), QStringLiteral("list_todos"), Json::parse(R"({"limit":2})")};
    // Between them the four messages carry calls, results, raw content, a provider and reasoning,
    // so the comparison below covers more than plain text.
    const QList<AiMessage> messages{
        AiMessage::user(QStringLiteral("What is open?")),
        AiMessage::make(AiRole::assistant, QString(), {c}, {}, Json::parse(R"([{"type":"tool_use","id":"t1"}])"),
                        QStringLiteral("anthropic"), QStringLiteral("thinking")),
        AiMessage::tool({{QStringLiteral("t1"), QStringLiteral("list_todos"), QStringLiteral("- Ship"), true}}),
        AiMessage::assistant(QStringLiteral("One thing.")),
    };
    blockOn(ChatStore::save(id, messages));
    EXPECT_EQ(blockOn(ChatStore::messages(id)), messages);

    // Damaged rows: other roles read as the assistant's, only a JSON true is an error, bad JSON reads as nothing.
    sql([id](Sql &db) {
        // Position 9 leaves a gap after 0 to 3, and the row still reads back as the last message.
        db.exec(QStringLiteral("INSERT INTO ai_messages (chatId, seq, role, text, calls, results, raw, rawProvider) "
                               "VALUES (?, 9, 'system', 'x', '{bad', '[{\"callId\":\"a\",\"isError\":\"true\"}, 3]', "
                               "'nope', 'openai')"),
                {id});
    });
    const AiMessage odd = blockOn(ChatStore::messages(id)).last();
    EXPECT_EQ(odd.role(), AiRole::assistant);
    EXPECT_TRUE(odd.toolCalls().isEmpty());
    // The stored array holds an object and the number 3; the number is skipped and the object
    // kept.
    ASSERT_EQ(odd.toolResults().size(), 1);
    // The row holds the text "true", not the JSON value, so it does not count as an error.
    EXPECT_FALSE(odd.toolResults().first().isError);
    EXPECT_TRUE(odd.raw().is_null());
    // The column says openai, but with unreadable raw content the provider is dropped as well.
    EXPECT_FALSE(odd.rawProvider().has_value());
}

TEST_F(Chats, Deleting)
{
    const qint64 kept = blockOn(ChatStore::create(QStringLiteral("m"), QStringLiteral("openai")));
    const qint64 gone = blockOn(ChatStore::create(QStringLiteral("m"), QStringLiteral("openai")));
    const qint64 empty = blockOn(ChatStore::create(QStringLiteral("m"), QStringLiteral("openai")));
    blockOn(ChatStore::save(kept, {AiMessage::user(QStringLiteral("hi"))}));
    blockOn(ChatStore::save(gone, {AiMessage::user(QStringLiteral("bye")), AiMessage::assistant(QStringLiteral("x"))}));
    // This chat has a message, so the call must leave it alone.
    blockOn(ChatStore::deleteIfEmpty(kept));
    blockOn(ChatStore::deleteIfEmpty(empty));
    blockOn(ChatStore::deleteChat(gone));
    const QList<ChatSummary> list = blockOn(ChatStore::list());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().id, kept);
    // Deleting a chat has to take its messages along, or they would stay behind without a chat.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ai_messages WHERE chatId = ?"), {gone}).toLongLong(), 0);
}

// Two conversations continuing one chat: each appends its own messages after what the store
// holds, so neither drops the other's, and the order is the order they were stored in.
TEST_F(Chats, TwoConversationsAppendFromTheirOwnCounts)
{
    const qint64 id = blockOn(ChatStore::create(QStringLiteral("m"), QStringLiteral("openai")));
    const QList<AiMessage> start{AiMessage::user(QStringLiteral("u0")), AiMessage::assistant(QStringLiteral("a0"))};
    blockOn(ChatStore::save(id, start));
    // Both conversations start from the same two stored messages and then grow apart without
    // knowing of each other.
    QList<AiMessage> panel = start, section = start;
    panel << AiMessage::user(QStringLiteral("p1")) << AiMessage::assistant(QStringLiteral("pa1"));
    section << AiMessage::user(QStringLiteral("s1")) << AiMessage::assistant(QStringLiteral("sa1"));
    // The 2 says how many leading messages this conversation already has in the store, so p1 and
    // pa1 are appended at positions 2 and 3.
    blockOn(ChatStore::save(id, panel, 2));
    // The store now holds four messages and this list has four too. Counting by the store would
    // append nothing and lose s1 and sa1; counting from 2 appends both, at positions 4 and 5.
    blockOn(ChatStore::save(id, section, 2));
    QStringList texts;
    for (const AiMessage &m : blockOn(ChatStore::messages(id)))
        texts << m.text();
    EXPECT_EQ(texts, (QStringList{"u0", "a0", "p1", "pa1", "s1", "sa1"}));
    // Reads the positions in order of insertion, to show that they run on without a gap or a
    // repeat.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(seq) FROM (SELECT seq FROM ai_messages ORDER BY id)")),
              QStringLiteral("0,1,2,3,4,5"));

    // A chat deleted meanwhile takes nothing.
    blockOn(ChatStore::deleteChat(id));
    // A count of 0 offers the whole list, yet neither the messages nor the chat itself may come
    // back.
    blockOn(ChatStore::save(id, panel, 0));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ai_messages")).toLongLong(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ai_chats")).toLongLong(), 0);
}

TEST_F(Chats, ADeleteThatFailsHalfwayKeepsTheChatWhole)
{
    const qint64 id = blockOn(ChatStore::create(QStringLiteral("m"), QStringLiteral("openai")));
    blockOn(ChatStore::save(id, {AiMessage::user(QStringLiteral("hi"))}));
    sql([](Sql &db) {
        // Makes SQLite refuse to delete the chat row, which stands in for a failure in the middle
        // of the work.
        db.execScript(QStringLiteral("CREATE TRIGGER no_chat_delete BEFORE DELETE ON ai_chats "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    EXPECT_THROW(blockOn(ChatStore::deleteChat(id)), SqlError);
    // The message must still be there after the error, so deleting the messages and deleting the
    // chat have to succeed or fail together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ai_messages WHERE chatId = ?"), {id}).toLongLong(), 1);
}

} // namespace
