#include "ui/widgets/role_label.h"

#include "ui/kit/shaped_label.h"

namespace vexo {

// Shaped: a reload repaints every label of the section, and QLabel shapes its line again on
// every paint.
QLabel *vLabel(const QString &text, TextRole role, QWidget *parent) { return shapedLabel(text, role, parent); }

} // namespace vexo
