// A note's text as the viewer reads it (headings, bullets, checklist lines) and the two edits
// made on it: a line shown as a checklist item can be ticked and then shows the other mark, and
// an inserted item leaves the cursor inside the text.
#include "core/editing/note_markup.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const qsizetype lineCount = text.count(QLatin1Char('\n')) + 1;
    const QList<NoteLine> lines = noteBodyLines(text);
    FUZZ_CHECK(lines.size() == lineCount - 1, text);
    // Each tick splits the whole text, as one click does; a few lines per input keep the run fast.
    int ticks = 0;
    for (const NoteLine &l : lines) {
        if (l.kind != NoteLineKind::done && l.kind != NoteLineKind::open)
            continue;
        if (++ticks > 8)
            break;
        const auto ticked = toggleChecklistLine(text, l.index);
        FUZZ_CHECK(ticked.has_value(), text);
        FUZZ_CHECK(ticked->count(QLatin1Char('\n')) + 1 == lineCount, text);
        const NoteLine after = classifyNoteLine(ticked->section(QLatin1Char('\n'), l.index, l.index), l.index);
        FUZZ_CHECK(after.kind == (l.kind == NoteLineKind::done ? NoteLineKind::open : NoteLineKind::done), text);
    }
    (void)toggleChecklistLine(text, -1);
    (void)toggleChecklistLine(text, int(lineCount));
    for (int pos : {-1, 0, int(text.size() / 2), int(text.size()), int(text.size()) + 1}) {
        const TextInsertion ins = insertChecklistLine(text, pos);
        FUZZ_CHECK(ins.cursor >= 0 && ins.cursor <= ins.text.size(), text);
        FUZZ_CHECK(ins.text.mid(ins.cursor - 3, 3) == QLatin1String("[] "), text);
    }
    return 0;
}
