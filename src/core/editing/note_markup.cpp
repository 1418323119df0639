/*
 * Sorts the lines of a note into kinds for display and edits checklist marks in the raw text.
 * Classification trims a line and matches the whole of it, while toggling matches only the mark on
 * the untrimmed line, so that indentation survives. The two sides meet in the line index: both
 * split on '\n' and count from 0, so the index of a NoteLine can be passed to toggleChecklistLine.
 * The edits return new text and leave their argument alone.
 */
#include "core/editing/note_markup.h"

#include <QRegularExpression>
#include <QStringList>

namespace vexo {

namespace {
const QRegularExpression &doneLine()
{
    static const QRegularExpression re(QStringLiteral("^-?\\s*\\[x\\]\\s?(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Takes "[]" and "[ ]" but not two blanks: "- [  ] a" ends up as a bullet.
const QRegularExpression &openLine()
{
    static const QRegularExpression re(QStringLiteral("^-?\\s*\\[\\s?\\]\\s?(.*)$"));
    return re;
}
// Has no end anchor, so the match length covers just the mark, and group 1 holds what to put back
// before it.
const QRegularExpression &doneMark()
{
    static const QRegularExpression re(QStringLiteral("^(\\s*-?\\s*)\\[x\\]\\s?"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression &openMark()
{
    static const QRegularExpression re(QStringLiteral("^(\\s*-?\\s*)\\[\\s?\\]\\s?"));
    return re;
}
} // namespace

NoteLine classifyNoteLine(const QString &line, int index)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return {NoteLineKind::gap, {}, index};
    // Checklist patterns come before the bullet test because "- [x] Milk" also starts with "- ".
    if (const auto m = doneLine().match(t); m.hasMatch())
        return {NoteLineKind::done, m.captured(1), index};
    if (const auto m = openLine().match(t); m.hasMatch())
        return {NoteLineKind::open, m.captured(1), index};
    if (t.startsWith(QLatin1String("# ")))
        return {NoteLineKind::heading, t.mid(2), index};
    if (t.startsWith(QLatin1String("- ")) || t.startsWith(QStringLiteral("\u2022 ")))
        return {NoteLineKind::bullet, t.mid(2), index};
    return {NoteLineKind::plain, line, index};
}

QList<NoteLine> noteBodyLines(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<NoteLine> out;
    // Starts at 1 to skip the title, yet passes the index in the full text.
    for (int i = 1; i < lines.size(); ++i)
        out << classifyNoteLine(lines[i], i);
    return out;
}

std::optional<QString> toggleChecklistLine(const QString &text, int n)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (n < 0 || n >= lines.size())
        return std::nullopt;
    QString &line = lines[n];
    // Swaps only the matched mark and normalises it: "  - [X]Milk" becomes "  - [] Milk".
    if (const auto m = doneMark().match(line); m.hasMatch())
        line.replace(0, m.capturedLength(0), m.captured(1) + QStringLiteral("[] "));
    else if (const auto o = openMark().match(line); o.hasMatch())
        line.replace(0, o.capturedLength(0), o.captured(1) + QStringLiteral("[x] "));
    else
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

TextInsertion insertChecklistLine(const QString &text, int position)
{
    const int pos = position < 0 || position > text.size() ? int(text.size()) : position;
    QString insertion = QStringLiteral("[] ");
    // The pos != 0 test guards the read of the character before it. "ab" at 1 gives "a\n[] b" with
    // the cursor at 5.
    if (pos != 0 && !text.isEmpty() && text.at(pos - 1) != QLatin1Char('\n'))
        insertion.prepend(QLatin1Char('\n'));
    QString out = text;
    out.insert(pos, insertion);
    return {out, pos + int(insertion.size())};
}

} // namespace vexo
