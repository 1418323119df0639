// Work that Exit must bring to an end before the process goes, such as a recording that is kept
// as its Stop would keep it. Whoever holds such work adds a step while it holds it and removes
// the step when it goes; Exit runs the steps there are, one after the other.
#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

namespace vexo {

class ExitSteps {
public:
    using Step = std::function<QCoro::Task<>()>;

    // A handle for remove().
    static int add(Step step);
    static void remove(int id);
    // Every step added, in the order added; one that throws is logged and the others still run.
    static QCoro::Task<> runAll();
};

} // namespace vexo
