#include "ui/kit/exit_steps.h"

#include "services/error_log.h"
#include "ui/kit/vexo_modal.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <utility>

namespace vexo {

namespace {

// Entries under the handles add() gave; the interface thread's alone.
template <typename T>
class Registry {
public:
    int add(T entry)
    {
        m_entries.append({++m_last, std::move(entry)});
        return m_last;
    }
    void remove(int id)
    {
        m_entries.removeIf([id](const auto &e) { return e.first == id; });
    }
    // A copy: running an entry may end its holder, which removes the entry meanwhile.
    QList<T> now() const
    {
        QList<T> out;
        for (const auto &[id, e] : m_entries)
            out << e;
        return out;
    }

private:
    int m_last = 0;
    QList<std::pair<int, T>> m_entries;
};

Registry<ExitSteps::Step> &steps()
{
    static Registry<ExitSteps::Step> r;
    return r;
}

Registry<ExitSteps::Unsaved> &unsaved()
{
    static Registry<ExitSteps::Unsaved> r;
    return r;
}

// What is unsaved now.
QList<ExitSteps::Unsaved> pendingNow()
{
    QList<ExitSteps::Unsaved> out = unsaved().now();
    out.removeIf([](const ExitSteps::Unsaved &u) { return !u.pending(); });
    return out;
}

// A holder's save for Exit: true once nothing is pending any more (a failed save says why
// itself and keeps what it could not store pending).
QCoro::Task<bool> saveHeld(QPointer<QObject> holder, std::function<QCoro::Task<>()> save, std::function<bool()> pending)
{
    if (!holder)
        co_return true;
    co_await save();
    co_return !holder || !pending();
}

} // namespace

int ExitSteps::add(Step step) { return steps().add(std::move(step)); }

void ExitSteps::remove(int id) { steps().remove(id); }

QCoro::Task<> ExitSteps::runAll()
{
    for (const Step &step : steps().now()) {
        try {
            co_await step();
        } catch (const std::exception &e) {
            ErrorLog::instance().write(QStringLiteral("exit"), QString::fromUtf8(e.what()));
        }
    }
}

int ExitSteps::addUnsaved(Unsaved u) { return unsaved().add(std::move(u)); }

void ExitSteps::removeUnsaved(int id) { unsaved().remove(id); }

void ExitSteps::keepUnsaved(QObject *holder, QString name, std::function<bool()> pending,
                            std::function<QCoro::Task<>()> save, std::function<void()> discard)
{
    QPointer<QObject> guard(holder);
    const int id = addUnsaved({
        [guard, pending] { return guard && pending(); },
        [name] { return name; },
        [guard, pending, save] { return saveHeld(guard, save, pending); },
        [guard, discard] {
            if (guard && discard)
                discard();
        },
    });
    QObject::connect(holder, &QObject::destroyed, [id] { removeUnsaved(id); });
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
