// The transcript draws from its kept picture what a text browser draws, and after a change of
// text, scroll or selection it shows the change, not the picture of before.
#include "support/image_diff.h"
#include "ui/kit/theme.h"
#include "ui/meetings/meeting_transcript.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

namespace vexo {
namespace {

QString transcript(const QString &first)
{
    QString words = first + QLatin1Char(' ');
    while (words.size() < 20000)
        words += QStringLiteral("and then we talked about the budget and the launch date again. ");
    return words;
}

void setUp(QTextBrowser &b, const QString &text)
{
    b.setFrameShape(QFrame::NoFrame);
    b.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    b.setStyleSheet(QStringLiteral("QTextBrowser { background: #2a2238; color: #eeeeff; }"));
    b.resize(420, 300);
    b.setPlainText(text);
    b.show();
}

// Both as they are now, once the transcript has had time to keep its picture.
int difference(QTextBrowser &plain, MeetingTranscript &kept)
{
    QTest::qWait(450);
    return test::worstChannelDifference(plain.grab().toImage(), kept.grab().toImage());
}

struct Change {
    const char *name;
    std::function<void(QTextBrowser &)> apply;
};

TEST(MeetingTranscript, DrawsWhatATextBrowserDrawsBeforeAndAfterEachChange)
{
    loadVexoFonts();
    QTextBrowser plain;
    MeetingTranscript kept;
    for (QTextBrowser *b : {&plain, static_cast<QTextBrowser *>(&kept)})
        setUp(*b, transcript(QStringLiteral("First")));
    EXPECT_LE(difference(plain, kept), 3) << "as shown";
    const Change changes[] = {
        {"new text", [](QTextBrowser &b) { b.setPlainText(transcript(QStringLiteral("Second"))); }},
        {"scrolled", [](QTextBrowser &b) { b.verticalScrollBar()->setValue(200); }},
        {"selected",
         [](QTextBrowser &b) {
             QTextCursor c(b.document());
             c.setPosition(10);
             c.setPosition(60, QTextCursor::KeepAnchor);
             b.setTextCursor(c);
         }},
        {"narrower", [](QTextBrowser &b) { b.resize(300, 300); }},
    };
    for (const Change &c : changes) {
        c.apply(plain);
        c.apply(kept);
        // At once, before a new picture is kept: the change shows, not the picture of before.
        EXPECT_LE(test::worstChannelDifference(plain.grab().toImage(), kept.grab().toImage()), 3) << c.name;
        EXPECT_LE(difference(plain, kept), 3) << c.name << ", kept";
    }
}

} // namespace
} // namespace vexo
