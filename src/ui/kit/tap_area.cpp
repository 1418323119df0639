/*
 * Makes a plain widget clickable through an event filter that the widget owns, so no subclass is
 * needed and the callback lives as long as the widget.
 */
#include "ui/kit/tap_area.h"

#include <QMouseEvent>
#include <QWidget>

namespace vexo::kit {

namespace {

class TapFilter : public QObject {
public:
    TapFilter(QWidget *w, std::function<void()> fn) : QObject(w), m_fn(std::move(fn)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Acting on release inside the rectangle lets the user drag off to cancel.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton &&
            static_cast<QWidget *>(o)->rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint())) {
            if (m_fn)
                m_fn();
            // The release stops here, before the widget's own handler and filters installed
            // earlier.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

} // namespace

void onTap(QWidget *w, std::function<void()> fn)
{
    w->setCursor(Qt::PointingHandCursor);
    w->installEventFilter(new TapFilter(w, std::move(fn)));
}

} // namespace vexo::kit
