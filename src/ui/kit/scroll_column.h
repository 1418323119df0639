// The scrollers of the screens, panels and dialogs, and the column inside the vertical one.
#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vexo::kit {

// A vertical scroller with no frame and no sideways bar that sizes `content` (when given) to its
// width. See-through, neither the scroller nor the content draws a background: the page's shows.
QScrollArea *scrollArea(QWidget *content = nullptr, QWidget *parent = nullptr, bool seeThrough = false);
// A sideways scroller (a strip of chips, tiles or columns) with no frame and no vertical bar that
// sizes `content` (when given) to its height.
QScrollArea *sideScroller(QWidget *content = nullptr, QWidget *parent = nullptr);
// A see-through scroller in `host` over a new column the caller fills: no margins but room for
// the bar on the right, `spacing` apart. `out` receives the scroller.
QVBoxLayout *scrollColumn(QWidget *host, QScrollArea **out = nullptr, int spacing = 2);
// The same, added to `host` with a stretch of 1.
QVBoxLayout *scrollIn(QVBoxLayout *host, int spacing = 2);

} // namespace vexo::kit
