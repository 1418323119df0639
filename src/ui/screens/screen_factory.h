// The one place where the shell gets a section's view. A section whose screen is not in the
// tree yet gets PendingSectionView; when its <Name>Screen lands, its case here becomes
// `return new <Name>Screen;`.
#pragma once

#include "core/records/sections.h"

class QWidget;

namespace vexo {

QWidget *createScreen(PortalSection section);
QWidget *createSettingsScreen();
// Either of the two by view index (0..16 a section, 17 Settings).
QWidget *createViewAt(int index);

} // namespace vexo
