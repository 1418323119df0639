// CSV from outside and CSV this program writes: any text parses into rows whose cells all sit
// under the first line's headers, and the finance export read back by the importer gives every
// cell as it was written (a text a spreadsheet would run as a formula with the "'" that keeps it text).
#include "fuzz_input.h"
#include "services/importers.h"
#include "ui/finances/finance_csv.h"

using namespace vexo;
using namespace vexo::fuzz;

namespace {
QString asExported(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool guarded = !text.isEmpty() && formulaStarts.contains(text.front());
    return (guarded ? QLatin1Char('\'') + text : text).trimmed();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    for (const CsvRow &row : Importers::parseCsv(text)) {
        for (auto it = row.cells.cbegin(); it != row.cells.cend(); ++it)
            FUZZ_CHECK(row.headers.contains(it.key()), text);
        (void)Importers::_pick(row, {QStringLiteral("name"), QStringLiteral("title")});
    }
    (void)Importers::splitCsvLine(text);

    // Each input line is one entry: title, category and notes separated by tabs.
    QList<FinEntry> entries;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char('\r')))
            continue; // a line break inside a cell is written and read as a bare line feed
        FinEntry e;
        e.title = line.section(QLatin1Char('\t'), 0, 0);
        e.category = line.section(QLatin1Char('\t'), 1, 1);
        e.notes = line.section(QLatin1Char('\t'), 2);
        e.date = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
        entries << e;
        if (entries.size() == 20)
            break;
    }
    const QList<CsvRow> back = Importers::parseCsv(finCsvText(entries));
    qsizetype at = 0;
    for (const FinEntry &e : entries) {
        FUZZ_CHECK(at < back.size(), text);
        const CsvRow &row = back[at++];
        FUZZ_CHECK(row.cell(QStringLiteral("title")) == asExported(e.title), text);
        FUZZ_CHECK(row.cell(QStringLiteral("category")) == asExported(e.category), text);
        FUZZ_CHECK(row.cell(QStringLiteral("notes")) == asExported(e.notes), text);
    }
    return 0;
}
