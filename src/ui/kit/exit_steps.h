// Work that Exit must bring to an end before the process goes, such as a recording that is kept
// as its Stop would keep it. Whoever holds such work adds a step while it holds it and removes
// the step when it goes; Exit runs the steps there are, one after the other.
// The same for what the user typed and has not saved (an open editor, today's journal text):
// Exit, the window's close without a tray and the session's end ask about all of it at once.
#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QObject;
class QWidget;

namespace vexo {

class ExitSteps {
public:
    using Step = std::function<QCoro::Task<>()>;

    // A handle for remove().
    static int add(Step step);
    static void remove(int id);
    // Every step added, in the order added; one that throws is logged and the others still run.
    static QCoro::Task<> runAll();

    // Typed work that is not saved yet.
    struct Unsaved {
        std::function<bool()> pending;           // whether anything would be lost now
        std::function<QString()> name;           // as the question lists it
        std::function<QCoro::Task<bool>()> save; // true once stored
        std::function<void()> discard;           // drops it; none: nothing to do
    };
    static int addUnsaved(Unsaved unsaved);
    static void removeUnsaved(int id);
    // The same for as long as `holder` lives: `pending` and `save` are called only while it does;
    // `save` says why itself when it fails, and counts as done once nothing is pending after it.
    static void keepUnsaved(QObject *holder, QString name, std::function<bool()> pending,
                            std::function<QCoro::Task<>()> save, std::function<void()> discard = {});
    static bool anyUnsaved();
    // Asks "Save changes?" once over `window` for everything unsaved: "Save" stores each in
    // turn, "Don't save" drops them. False when the user cancelled or a save failed (the one that
    // failed stays open with its message): nothing may end then.
    static QCoro::Task<bool> settleUnsaved(QWidget *window);
    // Stores everything unsaved without asking (the session ends and no question may be shown);
    // false when one failed.
    static QCoro::Task<bool> saveUnsaved();
};

} // namespace vexo
