#include "ui/kit/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace vexo::kit {

namespace {

// Hands the turn to the widgets under `from`, nearest first, as the toolkit hands on a turn
// that a widget ignored; done here for every turn alike, as the toolkit hands on only those
// that came from the window system.
void passOn(QWidget *from, const QWheelEvent *e)
{
    QPointF at = e->position();
    for (QWidget *w = from; !w->isWindow() && !w->testAttribute(Qt::WA_NoMousePropagation);) {
        at += w->pos();
        w = w->parentWidget();
        if (!w)
            return;
        QWheelEvent copy(at, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(), e->modifiers(),
                         e->phase(), e->inverted(), e->source(), e->pointingDevice());
        copy.setTimestamp(e->timestamp());
        QApplication::sendEvent(w, &copy);
        if (copy.isAccepted())
            return;
    }
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if ((type != QEvent::Wheel && type != QEvent::Polish) || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!wheelGuarded(w))
            return false;
        if (type == QEvent::Polish) {
            // A wheel turn would give such a control the focus before it reaches it, and with
            // the focus the value: a click or Tab gives it instead.
            if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (w->hasFocus())
            return false;
        passOn(w, static_cast<QWheelEvent *>(e));
        e->accept();
        return true;
    }
};

} // namespace

bool wheelGuarded(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w));
}

void installWheelGuard()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new WheelGuard(qApp));
}

} // namespace vexo::kit
