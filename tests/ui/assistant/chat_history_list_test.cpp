// The list of stored chats: painted rows in one view, a tap opens, the bin asks to delete.
#include "ui/assistant/chat_history_list.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QSignalSpy>
#include <QTest>

using namespace vexo;

namespace {

// Chat i has the id i + 1, is i minutes old and holds i messages, so a row's expected values
// follow from its number. Every tenth, from 0 on, has no title and must show the placeholder.
QList<ChatSummary> chats(int n, const QDateTime &now)
{
    QList<ChatSummary> out;
    for (int i = 0; i < n; ++i)
        out.append({i + 1, i % 10 ? QStringLiteral("Chat %1").arg(i) : QString(), now.addSecs(-60 * i), i});
    return out;
}

TEST(ChatHistoryList, AHundredChatsAreRowsOfOneViewThatOpenAndAskToDelete)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    ChatHistoryList list;
    list.resize(420, 600);
    list.show();
    // Counted before the chats are set, because the empty list already has child widgets of its
    // own.
    const int widgetsEmpty = int(list.findChildren<QWidget *>().size());
    list.setChats(chats(100, now), 3, now);
    EXPECT_EQ(int(list.findChildren<QWidget *>().size()), widgetsEmpty); // no widget per chat
    const QStringList rows = list.rowTexts();
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows[0], QStringLiteral("Untitled chat | 0 messages \u00b7 just now"));
    EXPECT_EQ(rows[1], QStringLiteral("Chat 1 | 1 message \u00b7 1m ago"));

    QSignalSpy opened(&list, &ChatHistoryList::openRequested);
    QSignalSpy deleting(&list, &ChatHistoryList::deleteRequested);
    QListView *view = list.list();
    const QRect row2 = view->visualRect(view->model()->index(2, 0));
    // The offset lands in the row's body, off the bin. Row 2 is the chat with id 3.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row2.topLeft() + QPoint(30, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 2000));
    EXPECT_EQ(opened[0][0].value<ChatSummary>().id, 3);
    EXPECT_TRUE(deleting.isEmpty());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, list.binRect(4).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleting.size() == 1; }, 2000));
    EXPECT_EQ(deleting[0][0].value<ChatSummary>().id, 5);
    // The bin lies inside the row, so its click must not open the chat as well: the one signal is
    // from the earlier click.
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
