// A picture shown large over the window.
#pragma once

class QString;
class QWidget;

namespace vexo {

// A picture shown large on black, zoomable between half and five times, with a close button.
void showImageLarge(QWidget *parent, const QString &path);

} // namespace vexo
