// The backlog's games shelf with 10,000 games: its reload after one game is saved, beside the
// plain SQL read of the same rows.
#include "core/async.h"
#include "core/ops/collection_ops.h"
#include "section_bench.h"
#include "ui/backlog/backlog_screen.h"

using namespace vexo;

namespace {
BacklogGame game(int i)
{
    BacklogGame g;
    g.name = QStringLiteral("Game number %1 of an ordinary name").arg(i);
    g.developer = QStringLiteral("Studio %1").arg(i % 200);
    g.genre = i % 2 ? QStringLiteral("RPG, Adventure") : QStringLiteral("Puzzle");
    g.platform = i % 3 ? QStringLiteral("PC") : QStringLiteral("Switch");
    g.status = i % 4 ? QStringLiteral("Backlog") : QStringLiteral("Playing");
    g.score = i % 10;
    return g;
}
} // namespace

int main(int argc, char **argv)
{
    bench::SectionBench b;
    b.section = "backlog-games";
    b.scale = "10000 games";
    b.fill = [] { bench::insertRecords(QStringLiteral("backlog"), 10000, game); };
    b.write = [](int i) {
        BacklogGame g = game(0);
        g.id = 1;
        g.score = i % 10;
        blockOn(ops::saveBacklogGame(AppDb::instance(), g));
    };
    b.baseline = {{"SELECT * FROM backlog", {}}, {"SELECT * FROM tags", {}}};
    return bench::runSectionBench<BacklogScreen>(argc, argv, b);
}
