// "Task for <label>": one line that becomes a to-do of the build's project, linked to the build.
#pragma once

#include "core/records/projects.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

// A text prompt; blank text closes it without writing, a failed write keeps it open with the text.
QCoro::Task<> showBuildTaskDialog(QWidget *parent, AppBuild build);

} // namespace vexo
