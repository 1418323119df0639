// A Markdown or text file picked for import: the note made from it holds the file's text, starts
// with a heading or the file's name, and a blank file makes none.
#include "fuzz_input.h"
#include "services/importers.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = storedText(data, size);
    // The first line names the file, the rest is its content.
    const QString title = input.section(QLatin1Char('\n'), 0, 0);
    const QString content = input.section(QLatin1Char('\n'), 1);
    const std::optional<QString> note = Importers::markdownNote(title, content);
    FUZZ_CHECK(note.has_value() == !content.trimmed().isEmpty(), input);
    if (note) {
        FUZZ_CHECK(note->endsWith(content.trimmed()), input);
        FUZZ_CHECK(note->startsWith(QLatin1Char('#')) || note->startsWith(title, Qt::CaseInsensitive) ||
                       note->section(QLatin1Char('\n'), 0, 0).trimmed().compare(title, Qt::CaseInsensitive) == 0,
                   input);
    }
    (void)Importers::parseCsv(content);
    return 0;
}
