#include "ui/assistant/assistant_overlay.h"

#include "core/navigation.h"
#include "ui/assistant/assistant_screen.h"
#include "ui/assistant/assistant_text.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/widgets/icon_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vexo {

namespace {

// The panel's card, painted: a style sheet of its own made every widget of the assistant inside it
// polish again each time it was set (at every opening).
class PanelCard : public QFrame {
public:
    using QFrame::QFrame;
    void setFull(bool full)
    {
        m_full = full;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_full)
            p.fillRect(rect(), Vexo::bg2);
        else
            paintFramedBox(p, rect(), 15.5, Vexo::bg2, Vexo::line);
    }

private:
    bool m_full = false;
};

} // namespace

AssistantOverlay::AssistantOverlay(QWidget *window)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint), m_panel(new PanelCard(this))
{
    setObjectName(QStringLiteral("assistantOverlay"));
    setAccessibleName(kAssistantTitle);
    m_panel->setObjectName(QStringLiteral("assistantPanel"));
    auto *col = new QVBoxLayout(m_panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("assistantTitleBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(new VIcon(QStringLiteral("auto_awesome"), 18, VColor::lilac));
    auto *title = new QLabel(kAssistantTitle);
    title->setObjectName(QStringLiteral("panelTitle"));
    title->setFont(vFont(15, QFont::Bold));
    row->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Ctrl+Shift+A"));
    hint->setObjectName(QStringLiteral("panelHint"));
    hint->setFont(vFont(11));
    row->addWidget(hint);
    row->addStretch(1);
    auto *close = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Close  \u00b7  Esc"));
    close->setObjectName(QStringLiteral("closePanel"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    col->addWidget(bar);

    m_screen = new AssistantScreen;
    col->addWidget(m_screen, 1);
    connect(m_screen, &AssistantScreen::turnEnded, this, &AssistantOverlay::onTurnEnded);

    onTheme(this, [this, bar, title, hint] {
        bar->setStyleSheet(QStringLiteral("QFrame#assistantTitleBar { border: none; border-bottom: 1px solid %1; }")
                               .arg(cssColor(Vexo::line)));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::text)));
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint)));
        restyle(m_full);
    });

    m_motion = new QVariantAnimation(this);
    m_motion->setDuration(160);
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { place(v.toDouble()); });

    connect(&portalNav(), &ObservableValue::valueChanged, this, &AssistantOverlay::onNavigated);
}

void AssistantOverlay::place(double progress)
{
    m_progress = progress;
    const QRect r = assistantPanelRect(size());
    const bool full = r.size() == size();
    m_panel->setGeometry(r.translated(0, int((1 - progress) * 0.03 * height())));
    if (full != m_full)
        restyle(full);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_panel->graphicsEffect());
    if (progress < 1) {
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_panel);
            m_panel->setGraphicsEffect(fade);
        }
        fade->setOpacity(progress);
    } else if (fade) {
        m_panel->setGraphicsEffect(nullptr); // plain drawing once in place
    }
    update();
}

void AssistantOverlay::restyle(bool full)
{
    m_full = full;
    static_cast<PanelCard *>(m_panel)->setFull(full);
}

void AssistantOverlay::showEvent(QShowEvent *e)
{
    if (QWidget *p = parentWidget()) {
        QWidget *win = p->window();
        // The window's own backing store holds its picture; a copy only where it cannot be read.
        m_backdrop = windowPicture(win) ? QPixmap() : win->grab();
        setGeometry(QRect(win->mapToGlobal(QPoint(0, 0)), win->size()));
    }
    place(0);
    m_motion->setDirection(QAbstractAnimation::Forward);
    m_motion->start();
    QDialog::showEvent(e);
}

void AssistantOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_backdrop.isNull())
        p.drawPixmap(rect(), m_backdrop);
    else if (const QImage *shown = windowPicture(parentWidget() ? parentWidget()->window() : nullptr))
        p.drawImage(rect(), *shown);
    else
        p.fillRect(rect(), Vexo::panel);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.45 * std::max(m_progress, 0.0))));
}

void AssistantOverlay::mousePressEvent(QMouseEvent *e)
{
    if (!m_panel->geometry().contains(e->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(e);
}

void AssistantOverlay::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    place(m_progress);
}

void AssistantOverlay::done(int result)
{
    if (m_leaving)
        return;
    m_leaving = true;
    // The exit runs the entrance backwards, then the layer goes.
    m_motion->stop();
    m_motion->setDirection(QAbstractAnimation::Backward);
    m_motion->setCurrentTime(int(m_progress * 160));
    QPointer<AssistantOverlay> self(this);
    connect(m_motion, &QVariantAnimation::finished, this, [self, result] {
        if (self)
            self->QDialog::done(result);
    });
    m_motion->start();
}

void AssistantOverlay::onNavigated()
{
    // The shell resets the request right after acting on it: one navigation, two changes.
    if (m_closing || m_leaving || !isVisible())
        return;
    if (m_screen->state()->hasPendingDrafts() || m_screen->state()->busy()) {
        // The panel stays: show the section that opened behind it once the shell has moved.
        m_closeWhenIdle = m_closeWhenIdle || m_screen->state()->busy();
        QPointer<AssistantOverlay> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->parentWidget()) {
                if (!self->m_backdrop.isNull())
                    self->m_backdrop = self->parentWidget()->window()->grab();
                self->update();
            }
        });
        return;
    }
    closeForNavigation();
}

void AssistantOverlay::onTurnEnded()
{
    if (!m_closeWhenIdle || m_screen->state()->busy())
        return;
    m_closeWhenIdle = false;
    if (!m_screen->state()->hasPendingDrafts() && !m_leaving && isVisible())
        closeForNavigation();
}

void AssistantOverlay::closeForNavigation()
{
    if (m_closing)
        return;
    m_closing = true;
    reject();
}

QCoro::Task<> showAssistantOverlay(QWidget *anchor)
{
    auto *dialog = new AssistantOverlay(anchor ? anchor->window() : nullptr);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
    co_await untilDestroyed(dialog);
}

} // namespace vexo
