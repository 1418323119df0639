// A section page's header row: its controls in groups that wrap when narrow.
#pragma once

#include <QList>

class QWidget;

namespace vexo {

// vHeader takes its children in order; a spacer marker (vSpacer(), a null entry) splits them
// into groups. No group: an empty box; one group: one wrapping row; more: the groups spread
// over the width and wrapping under each other when narrow.
inline QWidget *vSpacer() { return nullptr; }
QWidget *vHeader(const QList<QWidget *> &children, QWidget *parent = nullptr);

} // namespace vexo
