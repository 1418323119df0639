/*
 * Peels the reasoning off a model's reply in stages, each working on the text the one before left:
 * closed think sections, a section left open, then channel segments. What these take away collects
 * in one buffer, while leftover lines that hold nothing but a channel label are dropped. Reasoning
 * that the service reported apart is put ahead of that buffer.
 */
#include "ai/reply_text.h"

#include <QRegularExpression>

namespace vexo {

namespace {

const QRegularExpression &closedSection()
{
    // The lazy capture stops at the first closing tag, so two sections give two matches and the
    // text between them survives.
    static const QRegularExpression re(QStringLiteral(R"(<think(?:ing)?>([\s\S]*?)</think(?:ing)?>)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &openSection()
{
    // Without the multiline option $ matches at the end of the whole text, so the capture runs
    // across line breaks.
    static const QRegularExpression re(QStringLiteral(R"(<think(?:ing)?>([\s\S]*)$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &channelMarker()
{
    static const QRegularExpression re(QStringLiteral(R"(<\|(?:message|channel|start|end)\|>)"));
    return re;
}

const QRegularExpression &segmentHead()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(?:to=\w+|assistant|analysis|final)\s*)"));
    return re;
}

const QRegularExpression &markerLine()
{
    // Only a line that is nothing but a label matches: "final" goes, "final answer: 4" stays.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(?:to=[\w.]+|commentary|analysis|final)\s*$)"),
                                       QRegularExpression::MultilineOption);
    return re;
}

} // namespace

ReplyText ReplyText::split(const QString &input)
{
    QString buffer;
    QString text;
    text.reserve(input.size());

    // Closed sections, in order; the text between them is kept.
    qsizetype from = 0;
    for (auto it = closedSection().globalMatch(input); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        buffer += m.captured(1).trimmed() + QLatin1Char('\n');
        text += QStringView(input).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
    }
    text += QStringView(input).mid(from);

    // A section that is never closed takes the rest.
    if (const QRegularExpressionMatch open = openSection().match(text); open.hasMatch()) {
        buffer += open.captured(1).trimmed() + QLatin1Char('\n');
        text.truncate(open.capturedStart());
    }

    if (text.contains(QLatin1String("<|message|>")) || text.contains(QLatin1String("<|channel|>"))) {
        QStringList segments;
        for (QString segment : text.split(channelMarker())) {
            if (const QRegularExpressionMatch head = segmentHead().match(segment); head.hasMatch())
                segment.remove(head.capturedStart(), head.capturedLength());
            segment = segment.trimmed();
            if (!segment.isEmpty())
                segments << segment;
        }
        if (!segments.isEmpty()) {
            // The last segment that is not blank is the answer, the earlier ones are reasoning:
            // "<|channel|>analysis<|message|>Hm<|end|><|channel|>final<|message|>Yes" leaves "Hm"
            // and "Yes", since the labels are cut to nothing and skipped.
            for (qsizetype i = 0; i + 1 < segments.size(); ++i)
                buffer += segments[i] + QLatin1Char('\n');
            text = segments.last();
        }
    }

    text.remove(markerLine());
    return ReplyText{buffer.trimmed(), text.trimmed()};
}

ReplyText ReplyText::from(const QString &content, const std::optional<QString> &providerReasoning)
{
    ReplyText out = split(content);
    const QString apart = providerReasoning.value_or(QString()).trimmed();
    if (apart.isEmpty())
        return out;
    out.reasoning = out.hasReasoning() ? apart + QStringLiteral("\n\n") + out.reasoning : apart;
    return out;
}

} // namespace vexo
