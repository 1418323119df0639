// The colour of a to-do's priority, shared by the to-do editor and the to-do tiles.
#pragma once

#include "core/records/swatch.h"
#include "core/records/todos.h"
#include "ui/kit/theme.h"

#include <QColor>

namespace vexo {

inline QColor priorityColor(TodoPriority p) { return swatchColor(todoPriorityColor(p)); }

} // namespace vexo
