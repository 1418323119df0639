// The muted note a block centres in place of its content.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vexo::dashblocks {

QLabel *centred(const QString &s, QWidget *parent = nullptr);

} // namespace vexo::dashblocks
