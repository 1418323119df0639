/*
 * Turns chat data into what the screen shows: message texts and their reveal timing, labels for
 * reasoning, stored chats, attachments and saved drafts, and the panel's rectangle. The functions
 * keep no state and change none of their arguments, so the same input gives the same result. For a
 * transcript, isShownMessage picks the messages that stand on their own, and turnAnswers finds the
 * text that this choice would otherwise hide. For a reveal, replyPieces gives the count that
 * revealMs and pieceAlpha work from.
 */
#include "ui/assistant/assistant_text.h"

#include "core/count_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vexo {

QString assistantDisplayText(const AiMessage &message)
{
    const QString &text = message.text();
    if (message.role() != AiRole::user || text.size() <= kShownMessageLength)
        return text;
    // Never half a surrogate pair: the cut may keep one unit fewer, and the note counts it.
    const QString shown = DocText::cutBetweenCharacters(text, kShownMessageLength);
    // Blanks at the cut are dropped from the shown text but not added to the note's number, which
    // counts from the cut itself.
    qsizetype end = shown.size();
    while (end > 0 && shown.at(end - 1).isSpace())
        --end;
    return shown.left(end) + QStringLiteral("\n\n[\u2026 ") + QString::number(text.size() - shown.size()) +
           QStringLiteral(" more characters, sent in full]");
}

bool isShownMessage(const AiMessage &message)
{
    switch (message.role()) {
    case AiRole::user:
        return true;
    case AiRole::assistant:
        return message.toolCalls().isEmpty() && !assistantDisplayText(message).trimmed().isEmpty();
    case AiRole::tool:
        return false;
    }
    return false;
}

// Maps the index of a turn's last message to answer text that isShownMessage hides because its
// message also carries tool calls. With a user message at 0, an assistant message with text and a
// call at 1 and a tool result at 2, the entry is 2 -> the text of message 1.
QHash<qsizetype, QString> turnAnswers(const QList<AiMessage> &history, bool running)
{
    QHash<qsizetype, QString> out;
    qsizetype begin = 0;
    while (begin < history.size()) {
        qsizetype end = begin + 1; // one past the turn's last message
        while (end < history.size() && history.at(end).role() != AiRole::user)
            ++end;
        // The last turn of a running chat may still get a proper answer, so it gets no entry yet.
        if (end == history.size() && running)
            break;
        for (qsizetype i = end - 1; i > begin; --i) {
            const AiMessage &m = history.at(i);
            if (m.role() != AiRole::assistant || m.text().trimmed().isEmpty())
                continue;
            if (!isShownMessage(m))
                out.insert(end - 1, m.text());
            // Only the latest assistant text of a turn counts; if that one is shown already,
            // earlier ones are not looked at.
            break;
        }
        begin = end;
    }
    return out;
}

// Each piece keeps the blank that ends it, so the pieces joined together give the text back
// exactly.
QStringList replyPieces(const QString &text)
{
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        current += c;
        if (c.isSpace()) {
            pieces << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

// 10 pieces take 400 ms; from 82 pieces on the time stays at 1400 ms.
int revealMs(qsizetype pieces) { return int(std::min<qsizetype>(1400, 260 + 14 * pieces)); }

// Piece i starts at 0.75 * i / n of the reveal and fades in over a quarter of it, so even the last
// one is full before t reaches 1. With n = 4, piece 2 fades from 0.375 to 0.625.
double pieceAlpha(double t, qsizetype i, qsizetype n)
{
    if (n <= 0)
        return 1;
    return std::clamp((t - double(i) * 0.75 / double(n)) / 0.25, 0.0, 1.0);
}

// Solves the curve for y at a given x, with end points (0,0) and (1,1). x1 and x2 must lie in
// 0..1, or x would not grow steadily with s and the bisection could settle on a wrong point.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    auto coord = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // The curve's x grows with s: bisection finds the s of x.
    double lo = 0, hi = 1, s = x;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(x1, x2, s) < x)
            lo = s;
        else
            hi = s;
    }
    return coord(y1, y2, s);
}

double appearCurve(double x) { return cubicBezier(0.215, 0.61, 0.355, 1, x); }
double revealCurve(double x) { return cubicBezier(0, 0, 0.58, 1, x); }

// Drops blank lines; the kept lines after the first keep their indentation.
QString reasoningShown(const QString &reasoning)
{
    QStringList kept;
    for (const QString &line : reasoning.trimmed().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

int reasoningWords(const QString &shown)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return int(shown.split(blanks, Qt::SkipEmptyParts).size());
}

QString reasoningLabel(bool open, int words)
{
    if (open)
        return QStringLiteral("Hide thinking");
    return QStringLiteral("Thought for %1 word%2").arg(words).arg(words == 1 ? QString() : QStringLiteral("s"));
}

QString chatAgo(const QDateTime &t, const QDateTime &now)
{
    const qint64 secs = t.secsTo(now);
    // A time later than now gives negative seconds and also ends here.
    if (secs < 60)
        return QStringLiteral("just now");
    if (secs < 3600)
        return QStringLiteral("%1m ago").arg(secs / 60);
    if (secs < 86400)
        return QStringLiteral("%1h ago").arg(secs / 3600);
    if (secs < 7 * 86400)
        return QStringLiteral("%1d ago").arg(secs / 86400);
    return QLocale::c().toString(t.date(), QStringLiteral("d MMM"));
}

QString chatLine(qint64 n, const QString &ago)
{
    return QStringLiteral("%1 message%2 \u00b7 %3").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"), ago);
}

QString attachmentSize(qsizetype characters)
{
    // Estimates words at 5.5 characters each, rounded to nearest: 5500 characters give 1000 words,
    // shown as "~1.0k words".
    const qint64 words = qint64(std::floor(double(characters) / 5.5 + 0.5));
    if (words < 1000)
        return QLatin1Char('~') + countText(words, QStringLiteral("word"), QStringLiteral("words"));
    return QStringLiteral("~%1k words").arg(QString::number(double(words) / 1000.0, 'f', words < 10000 ? 1 : 0));
}

QString attachFailureText(const QList<DocExtract> &picked)
{
    QList<const DocExtract *> failed;
    for (const DocExtract &e : picked) {
        if (!e.ok())
            failed << &e;
    }
    if (failed.isEmpty())
        return {};
    // Both values go in through one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    if (failed.size() == 1)
        return QStringLiteral("Couldn't read %1 \u2014 %2")
            .arg(failed.first()->name, failed.first()->note.value_or(QString()));
    return QStringLiteral("%1 of those files couldn't be read; see the chips below.").arg(failed.size());
}

QString attachmentLabel(const DocExtract &extract)
{
    if (!extract.ok())
        return extract.name + QStringLiteral("  \u00b7  ") + extract.note.value_or(QString());
    return extract.name + QStringLiteral("  \u00b7  ") + attachmentSize(extract.text.size()) +
           (extract.cut ? QStringLiteral(" (cut)") : QString());
}

QString providerLabel(const QString &provider)
{
    if (provider == QLatin1String("ollama"))
        return QStringLiteral("Local model (Ollama)");
    if (provider == QLatin1String("anthropic"))
        return QStringLiteral("Anthropic (Claude)");
    if (provider == QLatin1String("openai"))
        return QStringLiteral("OpenAI");
    return provider;
}

QString savedItemsText(qsizetype n)
{
    return QStringLiteral("Saved %1 item%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString approveAllText(qsizetype saved, qsizetype failed, const QString &onlyFailure)
{
    if (failed == 0)
        return savedItemsText(saved);
    // A lone failure is told by its own reason; in a mixed result the count is given and the
    // reason stays on the card.
    if (saved == 0 && failed == 1)
        return onlyFailure;
    return savedItemsText(saved) + QStringLiteral(". ") + QString::number(failed) +
           (failed == 1 ? QStringLiteral(" draft could") : QStringLiteral(" drafts could")) +
           QStringLiteral(" not be saved; the card says why.");
}

QRect assistantPanelRect(QSize window)
{
    const int w = window.width(), h = window.height();
    if (w < 640)
        return {0, 0, w, h};
    // A 1000 x 700 window gives a 620 x 574 panel at (360, 106), 20 pixels from the right and
    // bottom edges.
    const int pw = std::clamp(int(std::lround(0.62 * w)), 520, 900);
    const int ph = std::clamp(int(std::lround(0.82 * h)), 420, 900);
    return {w - 20 - pw, h - 20 - ph, pw, ph};
}

} // namespace vexo
