// The program's entry after the toolkit is up: instance lock, database, palette, window.
#pragma once

#include <QString>

class QWidget;

namespace vexo {

// Runs the start-up steps and shows the first window; returns false when the process should
// show nothing more (the already-running or error view is up).
int runApplication(int argc, char **argv);

} // namespace vexo
