/*
 * A width of exactly 640 is not narrow, nor is a null widget.
 */
#include "ui/widgets/narrow_window.h"

#include <QWidget>

namespace vexo {

bool vMobileWidth(double width) { return width < 640.0; }

bool vMobile(const QWidget *w)
{
    if (!w)
        return false;
    return vMobileWidth(w->window()->width());
}

} // namespace vexo
