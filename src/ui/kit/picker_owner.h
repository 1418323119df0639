// System file pickers run a loop of their own, and whatever they were opened from may close or be
// deleted meanwhile (a dialog, the assistant's overlay). The picker therefore belongs to the
// outermost window, which lives for the session: one owned by a closing window would be deleted
// from under its own loop. And what it picked reaches the caller only when the widget it was
// opened from still exists.
#pragma once

#include <QPointer>
#include <QWidget>

namespace vexo {

// The outermost window above `from`: a window with a parent (an overlay, a dialog) is not it.
inline QWidget *pickerOwner(QWidget *from)
{
    QWidget *w = from ? from->window() : nullptr;
    while (w && w->parentWidget())
        w = w->parentWidget()->window();
    return w;
}

// Runs `run(owner)` (a picker's loop) for `from` and answers what it picked, or nothing, as a
// cancel would, when `from` was deleted while it ran: a caller that stops on nothing never
// touches what was deleted.
template <typename Run>
auto pickFor(QWidget *from, Run &&run)
{
    QPointer<QWidget> alive(from);
    auto picked = run(pickerOwner(from));
    return alive ? picked : decltype(picked){};
}

} // namespace vexo
