// One repaint of the spreadsheet grid of 300 rows × 30 columns in a 1280 × 800 view scrolled to its
// last rows (a full-grid picture would measure pixel filling, not cells): column A a
// chain "=A{n-1}+1" under a 1 for 300 rows, column B a 1 and 25 rows of "=SUM(B1:B{n-1})+1", the
// rest plain numbers; beside the same grid holding plain numbers only, painted in the same run.
// Goal: under 50 ms.
#include "office/xlsx_editor.h"
#include "summary_reporter.h"
#include "ui/kit/theme.h"
#include "ui/office/sheet_editor.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace vexo;

namespace {

constexpr int kRows = 300, kColumns = 30;

std::shared_ptr<XlsxEditor> makeSheet(bool formulas)
{
    XlsxWorkbook book = XlsxWorkbook::create();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            QString text = QString::number((r * 31 + c * 7) % 1000);
            if (formulas && c == 0)
                text = r == 0 ? QStringLiteral("1") : QStringLiteral("=A%1+1").arg(r);
            if (formulas && c == 1 && r <= 25)
                text = r == 0 ? QStringLiteral("1") : QStringLiteral("=SUM(B1:B%1)+1").arg(r);
            book.setCell(0, r, c, cellFor(text));
        }
    }
    return std::make_shared<XlsxEditor>(std::move(book));
}

struct Grid {
    std::shared_ptr<XlsxEditor> editor;
    std::unique_ptr<SheetGridView> view;
    SheetGridModel *model = nullptr;
};

Grid makeGrid(bool formulas)
{
    Grid g;
    g.editor = makeSheet(formulas);
    g.view = std::make_unique<SheetGridView>();
    g.model = new SheetGridModel(g.editor, g.view.get());
    g.view->setModel(g.model);
    // A full window's worth of the grid, scrolled to its end: the cells shown there read the whole
    // chain of column A above them.
    g.view->resize(1280, 800);
    g.view->show();
    QApplication::processEvents();
    g.view->scrollToBottom();
    QApplication::processEvents();
    return g;
}

void repaint(benchmark::State &state, bool formulas)
{
    Grid g = makeGrid(formulas);
    QPixmap target(g.view->viewport()->size());
    QString b25;
    for (auto _ : state) {
        g.view->viewport()->render(&target);
        benchmark::DoNotOptimize(target);
    }
    b25 = g.model->data(g.model->index(25, 1), Qt::DisplayRole).toString();
    if (formulas)
        std::printf("A300 shows %s, B26 shows %s\n",
                    qPrintable(g.model->data(g.model->index(kRows - 1, 0), Qt::DisplayRole).toString()),
                    qPrintable(b25));
}

void BM_GridNumbers(benchmark::State &state) { repaint(state, false); }
void BM_GridFormulas(benchmark::State &state) { repaint(state, true); }

BENCHMARK(BM_GridNumbers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GridFormulas)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class GridReporter : public bench::SummaryReporter {
protected:
    void summary() override
    {
        const double f = timeOf("BM_GridFormulas"), n = timeOf("BM_GridNumbers");
        if (f > 0 && n > 0)
            std::printf("repaint of a %d x %d grid: with formula chains %.1f ms (goal < 50 ms: %s); plain numbers "
                        "%.1f ms; ratio %.2fx\n",
                        kRows, kColumns, f, f < 50 ? "met" : "missed", n, f / n);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installVexoTheme();
    benchmark::Initialize(&argc, argv);
    GridReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
