/*
 * Turns the answer of vMobile into fixed margins on each call, so a resized page must ask again.
 */
#include "ui/widgets/page_padding.h"

#include "ui/widgets/narrow_window.h"

namespace vexo {

QMargins vPadFor(bool mobile, int bottom)
{
    if (mobile)
        return {12, 10, 12, 10};
    return {26, 22, 26, bottom};
}

QMargins vPad(const QWidget *w, int bottom) { return vPadFor(vMobile(w), bottom); }

} // namespace vexo
