// Decoding a 100k-row × 20-column workbook and encoding it again after one edit (so its sheet is
// rewritten), beside inflating and deflating the same entries with the same ZIP library in the
// same run. Goal: at most 3x the baseline. Peak memory of each is reported.
#include "office/xlsx_workbook.h"
#include "office/zip_archive.h"
#include "summary_reporter.h"
#include "support/proc_status.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

using namespace vexo;

namespace {

// The generated XML is written for exactly these 20 columns, A to T: the dimension reference, the
// row spans and the formula range name them literally, so changing kColumns means changing those
// strings too.
constexpr int kRows = 100'000;
constexpr int kColumns = 20;

// A workbook the way office programs write one: a shared-string column, an id column, numbers
// (some styled), a few formulas.
QByteArray makeWorkbook()
{
    const QByteArray head = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // count is the number of cells that use a shared string, one per row, and uniqueCount the
    // number of distinct strings, so 1000 has to match the loop below and the modulus used for
    // column A.
    QByteArray sst =
        head + "<sst xmlns=\"" + ns + "\" count=\"" + QByteArray::number(kRows) + "\" uniqueCount=\"1000\">";
    for (int i = 0; i < 1000; ++i)
        sst += "<si><t>Customer name " + QByteArray::number(i) + "</t></si>";
    sst += "</sst>";
    QByteArray sheet;
    sheet.reserve(90 << 20);
    sheet +=
        head + "<worksheet xmlns=\"" + ns + "\"><dimension ref=\"A1:T" + QByteArray::number(kRows) + "\"/><sheetData>";
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray row = QByteArray::number(r);
        sheet += "<row r=\"" + row + "\" spans=\"1:20\">";
        // Column A holds a zero-based index into the shared strings: row 1 shows entry 1, row 1000
        // wraps to entry 0, and no index passes 999.
        sheet += "<c r=\"A" + row + "\" t=\"s\"><v>" + QByteArray::number(r % 1000) + "</v></c>";
        sheet += "<c r=\"B" + row + "\"><v>" + row + "</v></c>";
        for (int c = 2; c < kColumns; ++c) {
            const QByteArray ref = QByteArray(1, char('A' + c)) + row;
            // The last column, T, gets the formula over C to S. Of the others, multiples of 3 (D,
            // G, J, M, P, S) take style 1 and a fraction, such as 3.25 for D1, and the rest whole
            // numbers below 10007, such as 9 for C1.
            if (c == kColumns - 1)
                sheet += "<c r=\"" + ref + "\"><f>SUM(C" + row + ":S" + row + ")</f><v>1</v></c>";
            else if (c % 3 == 0)
                sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(r * c + 0.25, 'g', 12) + "</v></c>";
            else
                sheet += "<c r=\"" + ref + "\"><v>" + QByteArray::number((r * 7 + c) % 10007) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
             "footer=\"0.3\"/></worksheet>";
    // The parts refer to each other by name: the package relationships lead to the workbook, whose
    // rId1 leads to the sheet, and the sheet's s="1" selects the second xf in the styles. Renaming
    // a part means changing its relationship target as well.
    const QList<ZipEntry> entries = {
        {"[Content_Types].xml",
         head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                "Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
        {"_rels/.rels", head +
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"" +
                            rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", head + "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel.chopped(1) +
                                "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         head +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
             rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
             "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/styles.xml", head + "<styleSheet xmlns=\"" + ns +
                              "\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/>"
                              "<xf numFmtId=\"4\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", sst},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    return writeZip(entries);
}

const QByteArray &workbook()
{
    static const QByteArray bytes = makeWorkbook();
    return bytes;
}

// The process's peak resident memory since the last reset, in MiB (Linux).
void resetPeak() { (void)test::resetPeakResident(); }
double peakMiB() { return test::statusMb("VmHWM"); }
double currentMiB() { return test::statusMb("VmRSS"); }

std::map<std::string, double> &peaks()
{
    // Filled by the benchmarks and read by the summary; a key that was never written reads as 0
    // because operator[] inserts it.
    static std::map<std::string, double> p;
    return p;
}

void BM_XlsxDecodeEditEncode(benchmark::State &state)
{
    const QByteArray &bytes = workbook();
    // Taken after the workbook exists and before the peak is reset, so the packed input belongs to
    // the starting point and the difference shows what the loop adds.
    const double before = currentMiB();
    resetPeak();
    qsizetype out = 0;
    for (auto _ : state) {
        // Decoded afresh in each pass, so edits do not pile up and the cost of freeing the
        // workbook is timed too.
        XlsxWorkbook wb = XlsxWorkbook::decode(bytes);
        wb.setCell(0, kRows / 2, 5, XlsxValue::decimal(12.5));
        out = wb.encode().size();
        benchmark::DoNotOptimize(out);
    }
    peaks()["workbook"] = peakMiB() - before;
    state.counters["out_MiB"] = double(out) / (1 << 20);
    state.counters["peak_extra_MiB"] = peaks()["workbook"];
}

// The same entries through QuaZip: every entry inflated, then every entry deflated into a new
// archive at the default level.
void BM_ZipInflateDeflate(benchmark::State &state)
{
    // QBuffer wants a pointer to a non-const array, hence a copy here; QByteArray shares its data,
    // so this costs no second set of bytes unless something writes to it.
    QByteArray bytes = workbook();
    const double before = currentMiB();
    resetPeak();
    qsizetype out = 0;
    for (auto _ : state) {
        // Holds all the inflated entries until the pass ends, so the measured peak covers them
        // together with the new archive.
        QList<std::pair<QString, QByteArray>> entries;
        {
            QBuffer in(&bytes);
            QuaZip zip(&in);
            zip.open(QuaZip::mdUnzip);
            for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
                QuaZipFile file(&zip);
                file.open(QIODevice::ReadOnly);
                entries.append({zip.getCurrentFileName(), file.readAll()});
            }
        }
        QByteArray packed;
        {
            QBuffer buffer(&packed);
            QuaZip zip(&buffer);
            zip.open(QuaZip::mdCreate);
            for (const auto &[name, data] : entries) {
                QuaZipFile file(&zip);
                file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
                file.write(data);
                file.close();
            }
            // Closing writes the central directory, so the size of packed is read only after this.
            zip.close();
        }
        out = packed.size();
        benchmark::DoNotOptimize(out);
    }
    peaks()["zip"] = peakMiB() - before;
    state.counters["out_MiB"] = double(out) / (1 << 20);
    state.counters["peak_extra_MiB"] = peaks()["zip"];
}

// The baseline is registered first and so runs first. Three passes are fixed rather than left to
// the library, and wall-clock time is what gets reported.
BENCHMARK(BM_ZipInflateDeflate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_XlsxDecodeEditEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class XlsxReporter : public bench::SummaryReporter {
protected:
    void summary() override
    {
        const double wb = timeOf("BM_XlsxDecodeEditEncode"), zip = timeOf("BM_ZipInflateDeflate");
        // The ratio is printed only when both times are positive, which rules out a division by
        // zero; 1500 ms against 600 ms would show as 2.50x.
        if (wb > 0 && zip > 0)
            std::printf("workbook %d rows x %d columns (%.1f MiB packed): decode + edit + encode %.0f ms; QuaZip "
                        "inflate + deflate of the same entries %.0f ms; ratio %.2fx (goal <= 3x)\n",
                        kRows, kColumns, double(workbook().size()) / (1 << 20), wb, zip, wb / zip);
        std::printf("peak memory above the starting point: workbook %.0f MiB, ZIP baseline %.0f MiB\n",
                    peaks()["workbook"], peaks()["zip"]);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Generates the workbook before any benchmark starts, so neither of them pays for it.
    workbook();
    benchmark::Initialize(&argc, argv);
    XlsxReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
