// The column a block lays its content out in.
#pragma once

class QVBoxLayout;
class QWidget;

namespace vexo::dashblocks {

QVBoxLayout *blockColumn(QWidget *w, int spacing = 6);

} // namespace vexo::dashblocks
