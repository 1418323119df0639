/*
 * Shows a short message over the bottom of a top-level window. showSnackBar() goes from any widget
 * to its window, reuses the bar kept there as a direct child or makes one, and hands it the text.
 * The bar is hidden and shown again rather than rebuilt: a timer hides it, and a filter on the
 * window's events moves it when the window is resized.
 */
#include "ui/snack_bar.h"

#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vexo {

namespace {

class SnackBar : public QWidget {
public:
    explicit SnackBar(QWidget *host) : QWidget(host), m_host(host)
    {
        setObjectName(QStringLiteral("snackBar"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label = new QLabel(this);
        m_label->setWordWrap(true);
        QFont f(kBodyFamily);
        f.setPixelSize(13);
        m_label->setFont(f);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { hide(); });
        host->installEventFilter(this);
        hide();
    }
    void showText(const QString &text, int ms)
    {
        m_label->setText(text);
        m_label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(cssColor(Vexo::text)));
        place();
        show();
        raise();
        // Starting a running timer begins it again, so a text that replaces another gets its full
        // time.
        m_timer.start(ms);
    }
    QString text() const { return isVisible() ? m_label->text() : QString(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_host && e->type() == QEvent::Resize && isVisible())
            place();
        // False passes the event on, as the window must still handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Vexo::line, 1));
        p.setBrush(Vexo::panel2);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    // Fits the bar to its text, with 18 pixels at each side. In a window 400 wide, maxW is 368 and
    // text wraps at 332; a text that measures 100 gets 102, so the bar is 138 wide and starts at x
    // 131.
    void place()
    {
        const int maxW = qMin(560, m_host->width() - 32);
        m_label->setFixedWidth(maxW - 36);
        const int textW = qMin(maxW - 36, m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2);
        m_label->setFixedWidth(textW);
        const int h = m_label->heightForWidth(textW);
        m_label->setGeometry(18, 12, textW, h);
        const int w = textW + 36;
        setGeometry((m_host->width() - w) / 2, m_host->height() - (h + 24) - 24, w, h + 24);
    }

    QWidget *m_host;
    QLabel *m_label;
    QTimer m_timer;
};

SnackBar *snackOf(QWidget *anywhere, bool create)
{
    if (!anywhere)
        return nullptr;
    QWidget *host = anywhere->window();
    // The search relies on the name set in the constructor; without a match each message would add
    // another bar.
    auto *bar = host->findChild<SnackBar *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (!bar && create)
        bar = new SnackBar(host);
    return bar;
}

} // namespace

void showSnackBar(QWidget *anywhere, const QString &text, int ms)
{
    if (SnackBar *bar = snackOf(anywhere, true))
        bar->showText(text, ms);
}

QString currentSnackText(QWidget *anywhere)
{
    SnackBar *bar = snackOf(anywhere, false);
    return bar ? bar->text() : QString();
}

} // namespace vexo
