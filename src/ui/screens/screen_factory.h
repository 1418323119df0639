// The one place where the shell gets a section's view.
#pragma once

#include "core/records/sections.h"

class QWidget;

namespace vexo {

// Made inside `parent` when one is given: a view made elsewhere and moved in is styled twice.
QWidget *createScreen(PortalSection section, QWidget *parent = nullptr);
QWidget *createSettingsScreen(QWidget *parent = nullptr);
// Either of the two by view index (0..16 a section, 17 Settings).
QWidget *createViewAt(int index, QWidget *parent = nullptr);

} // namespace vexo
