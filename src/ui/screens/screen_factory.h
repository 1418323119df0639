// The one place where the shell gets a section's view.
#pragma once

#include "core/records/sections.h"

class QWidget;

namespace vexo {

QWidget *createScreen(PortalSection section);
QWidget *createSettingsScreen();
// Either of the two by view index (0..16 a section, 17 Settings).
QWidget *createViewAt(int index);

} // namespace vexo
