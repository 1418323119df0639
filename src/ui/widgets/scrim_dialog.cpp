/*
 * Shows a card inside a dialog that is laid over the whole parent window, so a press beside the
 * card reaches the dialog and rejects it. Showing first sizes the dialog, then places the card.
 * After that, placeCard runs again on each resize, setter call or layout request of the card, and
 * it is the one place that sets the card's geometry.
 */
#include "ui/widgets/scrim_dialog.h"

#include "ui/theme.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace vexo {

ScrimDialog::ScrimDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("scrimCard"));
    m_card->setAutoFillBackground(false);
    m_card->installEventFilter(this);
    onTheme(m_card, [c = m_card] {
        c->setStyleSheet(QStringLiteral("QFrame#scrimCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(cssColor(Vexo::panel), cssColor(Vexo::line)));
    });
}

void ScrimDialog::setCardWidth(int width)
{
    m_cardWidth = width;
    placeCard();
}

void ScrimDialog::setCardMaxHeight(int height)
{
    m_maxHeight = height;
    placeCard();
}

void ScrimDialog::setVerticalAlignment(double a)
{
    m_align = std::clamp(a, -1.0, 1.0);
    placeCard();
}

QRect ScrimDialog::cardRect() const { return m_card->geometry(); }

void ScrimDialog::coverWindow()
{
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    if (host && host->isVisible()) {
        setGeometry(host->geometry());
    } else {
        // Alone on the screen: just the card with a small margin.
        const int h = m_card->layout() ? std::min(m_maxHeight, m_card->layout()->sizeHint().height()) : 200;
        // The extra 48 exceeds the 32 that placeCard keeps free, so the card gets its full width:
        // 440 makes a dialog of 488 and leaves 24 on each side.
        resize(m_cardWidth + 48, h + 48);
    }
}

void ScrimDialog::placeCard()
{
    const int w = std::min(m_cardWidth, std::max(0, width() - 32));
    // A layout without wrapping content answers -1 here, and the size hint is used instead.
    int h = m_card->layout() ? m_card->layout()->heightForWidth(w) : -1;
    if (h < 0)
        h = m_card->layout() ? m_card->layout()->sizeHint().height() : m_card->sizeHint().height();
    h = std::min({h, m_maxHeight, std::max(0, height() - 32)});
    const int x = (width() - w) / 2;
    // With 500 pixels of free height, an alignment of -1 gives 0, 0 gives 250 and 1 gives 500.
    const int y = int((height() - h) * (m_align + 1) / 2);
    m_card->setGeometry(x, y, w, h);
}

void ScrimDialog::showEvent(QShowEvent *e)
{
    coverWindow();
    placeCard();
    QDialog::showEvent(e);
}

void ScrimDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeCard();
}

bool ScrimDialog::eventFilter(QObject *o, QEvent *e)
{
    // The card's content changed its size (a row shown or hidden).
    if (o == m_card && e->type() == QEvent::LayoutRequest)
        placeCard();
    return QDialog::eventFilter(o, e);
}

void ScrimDialog::paintEvent(QPaintEvent *)
{
    if (!parentWidget())
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 115));
}

void ScrimDialog::mousePressEvent(QMouseEvent *e)
{
    if (!m_card->geometry().contains(e->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(e);
}

QCoro::Task<> untilDestroyed(QObject *o)
{
    QPointer<QObject> watched(o);
    if (!watched)
        co_return;
    QTimer relay;
    relay.setSingleShot(true);
    // The timer outlives the watched object, so its timeout can still resume the coroutine, from
    // the event loop and after the destructor has finished. As the connection's context it also
    // drops the connection if the coroutine ends first.
    QObject::connect(o, &QObject::destroyed, &relay, [&relay] { relay.start(0); });
    co_await qCoro(&relay, &QTimer::timeout);
}

} // namespace vexo
