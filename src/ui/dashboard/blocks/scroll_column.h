// The scrolling column of a block's list.
#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vexo::dashblocks {

// A vertical scroller without frame whose column the caller fills.
QVBoxLayout *scrollColumn(QWidget *host, QScrollArea **out = nullptr);
// The same, added to `host` with a stretch of 1.
QVBoxLayout *scrollIn(QVBoxLayout *host, int spacing = 2);

} // namespace vexo::dashblocks
