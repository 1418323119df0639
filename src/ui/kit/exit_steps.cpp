#include "ui/kit/exit_steps.h"

#include "services/error_log.h"

#include <QList>
#include <utility>

namespace vexo {

namespace {

QList<std::pair<int, ExitSteps::Step>> &steps()
{
    static QList<std::pair<int, ExitSteps::Step>> list; // the interface thread's alone
    return list;
}

} // namespace

int ExitSteps::add(Step step)
{
    static int last = 0;
    steps().append({++last, std::move(step)});
    return last;
}

void ExitSteps::remove(int id)
{
    steps().removeIf([id](const auto &s) { return s.first == id; });
}

QCoro::Task<> ExitSteps::runAll()
{
    // A copy: a step may end its holder, which removes the step meanwhile.
    const QList<std::pair<int, Step>> now = steps();
    for (const auto &[id, step] : now) {
        try {
            co_await step();
        } catch (const std::exception &e) {
            ErrorLog::instance().write(QStringLiteral("exit"), QString::fromUtf8(e.what()));
        }
    }
}

} // namespace vexo
