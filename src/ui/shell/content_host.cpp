/*
 * Holds one stacked page per view index and swaps the placeholder there for a real view on demand.
 * Switching the index neither creates a view nor animates, so a caller runs ensureView, then
 * setCurrentIndex, then startTransition. The animation drives the offset and the veil's levels
 * together, and layoutStack turns the offset into geometry, on a resize as well.
 */
#include "ui/shell/content_host.h"

#include "core/start_heap.h"
#include "ui/kit/fade_veil.h"
#include "ui/kit/nav_model.h"
#include "ui/kit/theme.h"
#include "ui/screens/screen_factory.h"

#include <QPainter>
#include <QStackedWidget>

namespace vexo {

ContentHost::ContentHost(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("sectionStack"));
    restyleHiddenPagesWhenShown(m_stack);
    // The bound is inclusive, so Settings has a page too and stack indexes equal view indexes.
    for (int i = 0; i <= kSettingsIdx; ++i) {
        auto *placeholder = new QWidget;
        placeholder->setProperty("placeholder", true);
        m_stack->addWidget(placeholder);
    }
    // Right above the stack, below whatever floats over the content later.
    m_veil = new FadeVeil(this);
    m_veil->setObjectName(QStringLiteral("sectionVeil"));

    // the new view starts 8 px low at 35 % and settles in place
    m_transition.setDuration(240);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The value is already eased; at t = 0.5 the offset is 4 px and the level 0.675.
        const double t = v.toDouble();
        m_offset = (1.0 - t) * 8.0;
        m_veil->setLevels(0.35 + 0.65 * t);
        layoutStack();
    });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        m_offset = 0;
        m_veil->clear();
        layoutStack();
        releaseFreeHeap(); // what the section left behind held for its last frames
    });
}

void ContentHost::ensureView(int index)
{
    QWidget *current = m_stack->widget(index);
    if (!current || !current->property("placeholder").toBool())
        return;
    // Taking out the shown page makes the stack pick another, so the index is kept and set again
    // below.
    const int shown = m_stack->currentIndex();
    QWidget *view = createViewAt(index, m_stack);
    view->setProperty("viewIndex", index);
    m_stack->removeWidget(current);
    current->deleteLater();
    m_stack->insertWidget(index, view);
    if (shown >= 0)
        m_stack->setCurrentIndex(shown);
}

QWidget *ContentHost::viewAt(int index) const
{
    QWidget *w = m_stack->widget(index);
    return w && !w->property("placeholder").toBool() ? w : nullptr;
}

QWidget *ContentHost::shownView() const { return m_stack->currentWidget(); }

int ContentHost::currentIndex() const { return m_stack->currentIndex(); }

void ContentHost::setCurrentIndex(int index) { m_stack->setCurrentIndex(index); }

void ContentHost::startTransition()
{
    // stop() does not emit finished, so a restart midway leaves the cleanup to the run that
    // reaches its end.
    m_transition.stop();
    m_veil->setGround(Vexo::bg);
    m_veil->setLevels(0.35);
    m_veil->show();
    m_offset = 8;
    layoutStack();
    m_transition.start();
}

void ContentHost::layoutStack()
{
    // The stack keeps its full size while shifted, so the animation moves the views without
    // resizing them; the lowest pixels are clipped meanwhile.
    m_stack->setGeometry(0, int(m_offset), width(), height());
    m_veil->setGeometry(rect());
}

void ContentHost::resizeEvent(QResizeEvent *)
{
    layoutStack();
    if (onResized)
        onResized();
}

void ContentHost::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Vexo::bg);
}

} // namespace vexo
