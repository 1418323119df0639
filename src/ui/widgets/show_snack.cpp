#include "ui/widgets/show_snack.h"

#include "ui/widgets/snack_queue.h"

#include <QWidget>

namespace vexo {

// Shown for `ms` after the messages raised before it (ui/widgets/snack_queue.h).
void showSnack(QWidget *anchor, const QString &text, int ms)
{
    if (SnackQueue *queue = SnackQueue::of(anchor)) {
        SnackQueue::Message m;
        m.text = text;
        m.ms = ms;
        queue->push(std::move(m));
    }
}

} // namespace vexo
