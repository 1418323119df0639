// The gaming section with 10,000 launchers: its reload after one launcher is saved, beside the
// plain SQL read of the same rows.
#include "core/async.h"
#include "core/ops/launcher_ops.h"
#include "section_bench.h"
#include "ui/gaming/gaming_screen.h"

using namespace vexo;

namespace {
Launcher launcher(int i)
{
    Launcher l;
    l.name = QStringLiteral("Game number %1").arg(i);
    l.target = QStringLiteral("steam://rungameid/%1").arg(1000 + i);
    l.source = QStringLiteral("steam");
    l.appId = QString::number(1000 + i);
    return l;
}
} // namespace

int main(int argc, char **argv)
{
    bench::SectionBench b;
    b.section = "gaming";
    b.scale = "10000 launchers";
    b.fill = [] { bench::insertRecords(QStringLiteral("launchers"), 10000, launcher); };
    b.write = [](int i) {
        Launcher l = launcher(0);
        l.id = 1;
        l.name = QStringLiteral("Game number 0, take %1").arg(i);
        blockOn(ops::saveLauncher(AppDb::instance(), l));
    };
    b.baseline = {{"SELECT * FROM launchers", {}}};
    return bench::runSectionBench<GamingScreen>(argc, argv, b);
}
