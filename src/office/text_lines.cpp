/*
 * Restores line ends by matching lines from both ends of the two texts. splitLines keeps each line
 * apart from the end that follows it, commonEnd picks the end for lines without a match, and
 * withOriginalLineEnds joins the edited lines with whichever applies.
 */
#include "office/text_lines.h"

#include <QHash>
#include <QList>
#include <algorithm>

namespace vexo {

namespace {

struct Lines {
    QList<QStringView> lines;
    QList<QStringView> ends; // ends[i] follows lines[i]; one fewer than lines
};

Lines splitLines(const QString &text)
{
    Lines out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator)
            continue;
        const qsizetype len = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        out.lines.append(QStringView(text).sliced(from, i - from));
        out.ends.append(QStringView(text).sliced(i, len));
        i += len - 1;
        from = i + 1;
    }
    out.lines.append(QStringView(text).sliced(from));
    return out;
}

QString commonEnd(const QList<QStringView> &ends)
{
    QHash<QString, int> counts;
    QString best = QStringLiteral("\n");
    int bestCount = 0;
    for (QStringView e : ends) {
        // On a tie, the end that reached the count first stays.
        const int n = ++counts[e.toString()];
        if (n > bestCount)
            best = e.toString(), bestCount = n;
    }
    return best;
}

} // namespace

QString withOriginalLineEnds(const QString &original, const QString &edited)
{
    const Lines old = splitLines(original);
    const QList<QStringView> now = QStringView(edited).split(QLatin1Char('\n'));
    const qsizetype n = old.lines.size(), m = now.size();
    qsizetype same = 0; // lines alike from the start
    while (same < n && same < m && old.lines[same] == now[same])
        ++same;
    qsizetype tail = 0; // lines alike from the end, not overlapping those
    while (tail < n - same && tail < m - same && old.lines[n - 1 - tail] == now[m - 1 - tail])
        ++tail;
    const QString fresh = commonEnd(old.ends);
    QString out;
    out.reserve(edited.size() + m);
    // Take a CRLF b LF c, edited to a, x, b, c: n = 3, m = 4, same = 1, tail = 2. The end after x
    // stands just before the matching tail, so it takes ends[0], CRLF; the one after b takes
    // ends[1], LF. A negative index means the whole original is the tail, with nothing before it
    // to copy.
    for (qsizetype j = 0; j < m; ++j) {
        out += now[j];
        if (j + 1 == m)
            break;
        if (j < same && j < old.ends.size())
            out += old.ends[j];
        else if (j + 1 >= m - tail && n - m + j >= 0)
            out += old.ends[n - m + j];
        else
            out += fresh;
    }
    return out;
}

} // namespace vexo
