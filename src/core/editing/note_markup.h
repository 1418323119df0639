// The light line markup of notes (headings, bullets, checklist items) and the two edits made
// on it: ticking a checklist line in place and inserting a new open item at the cursor.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vexo {

enum class NoteLineKind { gap, done, open, heading, bullet, plain };

struct NoteLine {
    NoteLineKind kind = NoteLineKind::plain;
    QString text;  // what is shown: the rest after the mark, or the line as written for plain
    int index = 0; // line number in the whole text, counted from 0
};

// One line by the viewer's rules, tried in order: empty, ticked, open, heading, bullet, plain.
NoteLine classifyNoteLine(const QString &line, int index = 0);
// Every line after the title line.
QList<NoteLine> noteBodyLines(const QString &text);

// Flips the checklist mark of line `n`, keeping whatever blanks and dash stand before it.
// None when the line is out of range or is no checklist item.
std::optional<QString> toggleChecklistLine(const QString &text, int n);

struct TextInsertion {
    QString text;
    int cursor = 0; // collapsed cursor after the insertion
};
// Inserts "[] " at `position` (the start of the selection; negative means none, so the end of
// the text), on a new line unless it already starts one.
TextInsertion insertChecklistLine(const QString &text, int position);

} // namespace vexo
