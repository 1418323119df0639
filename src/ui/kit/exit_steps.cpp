#include "ui/kit/exit_steps.h"

#include "services/error_log.h"
#include "ui/kit/vexo_modal.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <utility>

namespace vexo {

namespace {

QList<std::pair<int, ExitSteps::Step>> &steps()
{
    static QList<std::pair<int, ExitSteps::Step>> list; // the interface thread's alone
    return list;
}

QList<std::pair<int, ExitSteps::Unsaved>> &unsaved()
{
    static QList<std::pair<int, ExitSteps::Unsaved>> list; // the interface thread's alone
    return list;
}

// What is unsaved now; a copy, since a save or a drop closes its holder, which removes its entry.
QList<ExitSteps::Unsaved> pendingNow()
{
    QList<ExitSteps::Unsaved> out;
    for (const auto &[id, u] : unsaved())
        if (u.pending())
            out << u;
    return out;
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

int ExitSteps::addUnsaved(Unsaved u)
{
    static int last = 0;
    unsaved().append({++last, std::move(u)});
    return last;
}

void ExitSteps::removeUnsaved(int id)
{
    unsaved().removeIf([id](const auto &u) { return u.first == id; });
}

bool ExitSteps::anyUnsaved() { return !pendingNow().isEmpty(); }

QCoro::Task<bool> ExitSteps::settleUnsaved(QWidget *window)
{
    const QList<Unsaved> now = pendingNow();
    if (now.isEmpty())
        co_return true;
    QStringList names;
    for (const Unsaved &u : now)
        names << u.name();
    const QString text =
        names.size() == 1
            ? QStringLiteral("%1 has changes that are not saved.").arg(names.first())
            : QStringLiteral("These have changes that are not saved: %1.").arg(names.join(QStringLiteral(", ")));
    // Over the dialog on top, so that the question takes the input and not the editor below it.
    QWidget *over = QApplication::activeModalWidget();
    auto asking = askSaveChanges(over ? over : window, text);
    const CloseAnswer answer = co_await std::move(asking);
    if (answer == CloseAnswer::keepEditing)
        co_return false;
    if (answer == CloseAnswer::discard) {
        for (const Unsaved &u : now)
            if (u.discard)
                u.discard();
        co_return true;
    }
    auto saving = saveUnsaved();
    co_return co_await std::move(saving);
}

QCoro::Task<bool> ExitSteps::saveUnsaved()
{
    for (const Unsaved &u : pendingNow()) {
        auto saving = u.save();
        if (!co_await std::move(saving))
            co_return false;
    }
    co_return true;
}

} // namespace vexo
