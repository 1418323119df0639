// The owner of a system file picker opened from `from`: its window, which lives for the session.
// The picker runs a loop of its own, and the dialog it was opened from may close meanwhile; a
// picker owned by that dialog would be deleted from under its own loop.
#pragma once

#include <QWidget>

namespace vexo {

inline QWidget *pickerOwner(QWidget *from) { return from ? from->window() : nullptr; }

} // namespace vexo
