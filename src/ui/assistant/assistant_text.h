// The assistant screen's texts, sizes and timings, free of widgets so that they are tested and
// reused by every view of the screen: what a message's bubble shows, which messages show at all,
// the word reveal, the folded reasoning, the chat ages, the attachment sizes and the panel's size.
#pragma once

#include "ai/ai_types.h"
#include "ai/doc_text.h"

#include <QDateTime>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace vexo {

inline const QString kAssistantTitle = QStringLiteral("Assistant");
inline const QString kAssistantIntro = QStringLiteral(
    "Paste meeting notes or a brain dump. Everything it finds is drafted for you to approve \u2014 nothing is saved "
    "on its own.");
inline const QString kNotConfiguredTitle = QStringLiteral("No model connected yet");
inline const QString kNotConfiguredBody = QStringLiteral(
    "Open Settings to run a model on this machine with Ollama, or to paste an API key for Anthropic or OpenAI. A "
    "local model keeps everything on the device, exactly like the rest of the portal.");
inline const QString kEmptyChatTitle = QStringLiteral("Try pasting a page of meeting notes.");
inline const QString kEmptyChatBody =
    QStringLiteral("It will pull out the actions, the decisions worth keeping, and anything with a date on it.");
inline const QString kComposerHint = QStringLiteral("Paste your notes, or ask for something\u2026");
inline const QString kAttachedOnly = QStringLiteral("Read the attached document(s).");
inline const QString kNoChatsTitle = QStringLiteral("No saved chats yet.");
inline const QString kNoChatsBody = QStringLiteral("Conversations are kept here once you send something.");
inline const QString kUntitledChat = QStringLiteral("Untitled chat");
inline const QString kAnsweredElsewhere =
    QStringLiteral("This chat is being answered in another assistant window. You can reply here when it is done.");

// Longest user message shown whole; longer ones are shown cut with a note.
inline constexpr qsizetype kShownMessageLength = 1200;
inline constexpr int kRevealClearMs = 1700;
inline constexpr int kAppearMs = 260;
inline constexpr int kDotsCycleMs = 1100;

// The text a message's bubble shows: long user messages cut between characters with a note of
// how many characters were left out; every other message unchanged.
QString assistantDisplayText(const AiMessage &message);
// Whether the transcript shows the message: every user message, and an assistant message
// without tool calls whose display text is not blank.
bool isShownMessage(const AiMessage &message);

// The answers shown beside the messages, by the history index of the message they follow: for
// each turn (a user message and what came after it) that has ended, the text of its last
// assistant message with text, when the transcript does not show that message itself because
// it carried tool calls. `running`: the last turn is still being answered.
QHash<qsizetype, QString> turnAnswers(const QList<AiMessage> &history, bool running);

// The pieces a reply is revealed by: each word with the one white-space character after it,
// and every further white-space character of a run as a piece of its own.
QStringList replyPieces(const QString &text);
// How long the reveal of `pieces` pieces runs, in ms.
int revealMs(qsizetype pieces);
// Opacity of piece `i` of `n` at eased time `t`.
double pieceAlpha(double t, qsizetype i, qsizetype n);
// Cubic Bézier easing through (x1, y1) and (x2, y2), at progress x.
double cubicBezier(double x1, double y1, double x2, double y2, double x);
double appearCurve(double x); // 0.215, 0.61, 0.355, 1
double revealCurve(double x); // 0, 0, 0.58, 1

// Reasoning as the folded block shows it: trimmed, blank lines dropped.
QString reasoningShown(const QString &reasoning);
int reasoningWords(const QString &shown);
QString reasoningLabel(bool open, int words);

// "just now", "5m ago", "3h ago", "6d ago", else the day and month.
QString chatAgo(const QDateTime &t, const QDateTime &now);
// "1 message · just now", "12 messages · 3h ago".
QString chatLine(qint64 n, const QString &ago);

// "~500 words", "~2.0k words", "~12k words" for a text of `characters` characters.
QString attachmentSize(qsizetype characters);
// The error text after a pick in which some files could not be read; "" when all were read.
QString attachFailureText(const QList<DocExtract> &picked);
// The chip's label.
QString attachmentLabel(const DocExtract &extract);

QString providerLabel(const QString &provider);
QString savedItemsText(qsizetype n);
// What "Approve all" reports: the saved count, and how many drafts stay on the card (with the
// one sentence when only that one was taken and it failed).
QString approveAllText(qsizetype saved, qsizetype failed, const QString &onlyFailure);

// Where the floating panel stands in a window of `window` logical pixels.
QRect assistantPanelRect(QSize window);

} // namespace vexo
