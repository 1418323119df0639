/*
 * Draws amounts plain or blurred in the same rectangle, so hiding them moves nothing. Text is
 * first shrunk by moneyFitFont; the blurred form is then rendered once into an image, blurred
 * there and kept in a small pixmap cache that every caller shares. MoneyText follows the hidden
 * flag of Money and cross-fades between the two forms through m_mix, while the paintMoneyText
 * functions draw one form at once. The button only asks Money to flip the flag, and the change
 * signal then updates it and the amounts alike.
 */
#include "ui/widgets/money_text.h"

#include "core/money.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"

#include <QCache>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <cmath>

namespace vexo {

namespace {

// Three box passes approximate a Gaussian; the box widths follow the usual formula for sigma.
void boxBlurPasses(QImage &img, double sigma)
{
    // Worked for sigma 7: ideal is the root of 197, about 14.04, so wl drops from 14 to the odd 13
    // and wu is 15. m comes to 1.5 and rounds to 2, giving passes of 13, 13 and 15 pixels. Widths
    // must be odd so that each box has a centre pixel.
    const int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const int m = int(std::round((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4)));
    const int w = img.width(), h = img.height();
    QList<quint32> line(std::max(w, h));
    auto pass = [&](int radius, bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        const int span = 2 * radius + 1;
        for (int o = 0; o < outer; ++o) {
            auto px = [&](int i) -> QRgb & {
                const int x = horizontal ? i : o, y = horizontal ? o : i;
                return reinterpret_cast<QRgb *>(img.scanLine(y))[x];
            };
            // The pass writes into the image it reads from, so each line is copied first;
            // otherwise the running sum would take in pixels already blurred.
            for (int i = 0; i < inner; ++i)
                line[i] = px(i);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](int i, int sign) {
                // Pixels outside the image count as transparent while the divisor stays the full
                // span, so the blur fades towards the border.
                if (i < 0 || i >= inner)
                    return;
                const QRgb c = line[i];
                sum[0] += sign * qAlpha(c);
                sum[1] += sign * qRed(c);
                sum[2] += sign * qGreen(c);
                sum[3] += sign * qBlue(c);
            };
            for (int i = -radius; i <= radius; ++i)
                add(i, 1);
            for (int i = 0; i < inner; ++i) {
                // The averaged channels are stored as they are because the image is premultiplied;
                // transparent neighbours therefore do not tint the edges of the glyphs.
                px(i) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                // Slides the window one pixel on: with radius 6 at i = 10 it covers 4 to 16, so 4
                // leaves and 17 enters. The cost per pixel does not depend on the radius.
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    for (int i = 0; i < n; ++i) {
        const int radius = ((i < m ? wl : wu) - 1) / 2;
        pass(radius, true);
        pass(radius, false);
    }
}

QPixmap blurredText(const QString &text, const QFont &font, const QColor &color, const QSize &size, Qt::Alignment align,
                    qreal dpr)
{
    static QCache<QString, QPixmap> cache(64);
    // Alignment and pixel ratio belong to the key as well, since both change the rendered pixels.
    const QString key = text + QChar(0x1F) + font.key() + QChar(0x1F) + color.name(QColor::HexArgb) +
                        QStringLiteral("|%1x%2|%3|%4").arg(size.width()).arg(size.height()).arg(int(align)).arg(dpr);
    if (QPixmap *hit = cache.object(key))
        return *hit;
    // Room around the glyphs so the blur fades out instead of being cut at the edge.
    const int pad = int(std::ceil(kMoneyBlurSigma * 3));
    // The size is in device pixels: a 100x20 rectangle with a pad of 21 makes 142x62, or 284x124
    // at a ratio of 2. The blur below scales sigma by the same ratio to look equally wide.
    QImage img((QSizeF(size + QSize(2 * pad, 2 * pad)) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the blur writes to the pixels directly.
        QPainter p(&img);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRect(QPoint(pad, pad), size), int(align), text);
    }
    boxBlurPasses(img, kMoneyBlurSigma * dpr);
    auto *pm = new QPixmap(QPixmap::fromImage(img));
    pm->setDevicePixelRatio(dpr);
    // The cache takes ownership. An entry costs 1 of 64, so the new one is not evicted by its own
    // insertion and pm can still be copied.
    cache.insert(key, pm);
    return *pm;
}

void drawBlurred(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                 Qt::Alignment align, double opacity)
{
    if (text.isEmpty() || opacity <= 0)
        return;
    const QPixmap pm = blurredText(text, font, color, rect.size(), align, p.device()->devicePixelRatioF());
    // Must equal the pad in blurredText, or the blurred text would sit beside the place of the
    // plain one.
    const int pad = int(std::ceil(kMoneyBlurSigma * 3));
    p.save();
    p.setOpacity(p.opacity() * opacity * kMoneyBlurOpacity);
    p.drawPixmap(rect.topLeft() - QPoint(pad, pad), pm);
    p.restore();
}

} // namespace

QFont moneyFitFont(const QFont &font, const QString &text, int width)
{
    const int advance = qRound(lineAdvance(font, text));
    if (advance <= width || advance <= 0 || width <= 0)
        return font;
    // A number is never cut: it is drawn smaller until all of it fits.
    QFont f = font;
    // Starts at the ratio of room to text and steps down by 3 percent, because glyph widths do not
    // scale exactly with the size. With 100 of 120 pixels and a 16 pixel font, the first try is
    // 13. Each try scales the original font, so rounding does not add up.
    for (double scale = double(width) / advance; scale > 0.05; scale *= 0.97) {
        // A font set in points reports a pixel size of -1, so it is scaled in points.
        if (font.pixelSize() > 0)
            f.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
        else
            f.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
        if (QFontMetrics(f).horizontalAdvance(text) <= width)
            break;
    }
    return f;
}

void paintMoneyText(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &ink,
                    Qt::Alignment align, bool blurred)
{
    const QColor color = legibleColor(ink);
    const QFont fitted = moneyFitFont(font, text, rect.width());
    if (blurred) {
        drawBlurred(p, rect, text, fitted, color, align, 1.0);
        return;
    }
    p.save();
    p.setFont(fitted);
    p.setPen(color);
    p.drawText(rect, int(align), text);
    p.restore();
}

void paintMoneyText(QPainter *p, const QRect &rect, const QString &text, int flags)
{
    p->save();
    QPen pen = p->pen();
    pen.setColor(legibleColor(pen.color()));
    p->setPen(pen);
    p->setFont(moneyFitFont(p->font(), text, rect.width()));
    if (Money::isHidden())
        drawBlurred(*p, rect, text, p->font(), p->pen().color(), Qt::Alignment(flags), 1.0);
    else if ((flags & ~Qt::AlignHorizontal_Mask) == Qt::AlignVCenter)
        drawShapedLine(*p, rect, Qt::Alignment(flags & Qt::AlignHorizontal_Mask), text); // rows repaint on every reload
    else
        p->drawText(rect, flags, text);
    p->restore();
}

MoneyText::MoneyText(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kMoneyFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_mix = v.toDouble();
        update();
    });
    connect(&Money::hidden(), &ObservableValue::valueChanged, this, [this] { followHidden(true); });
    // Takes over the current state without a fade, and needs m_fade to exist already.
    followHidden(false);
}

void MoneyText::followHidden(bool animate)
{
    const double target = Money::isHidden() ? 1.0 : 0.0;
    m_fade->stop();
    if (!animate || !isVisible()) {
        m_mix = target;
        update();
        return;
    }
    // Starting from the current mix lets a switch in the middle of a fade turn back without a
    // jump.
    m_fade->setStartValue(m_mix);
    m_fade->setEndValue(target);
    m_fade->start();
}

void MoneyText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The size hints are measured from the text, so the layout has to ask again.
    updateGeometry();
    update();
}

void MoneyText::setAlignment(Qt::Alignment align)
{
    m_align = align;
    update();
}

void MoneyText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize MoneyText::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 2, fm.height() * m_maxLines};
}

QSize MoneyText::minimumSizeHint() const
{
    // Room for the whole amount at three quarters of its size; in less it shrinks further.
    const QFontMetrics fm(font());
    const int whole = fm.horizontalAdvance(m_text) + 2;
    return {m_maxLines > 1 ? std::min(whole, fm.averageCharWidth() * 6) : whole * 3 / 4, fm.height() * m_maxLines};
}

void MoneyText::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(e);
}

void MoneyText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor color = m_color.isValid() ? legibleColor(m_color) : palette().color(QPalette::WindowText);
    const QRect r = rect();
    const QString &shown = m_text;
    // Never elided: a long amount is drawn smaller until it fits whole.
    const QFont f = m_maxLines == 1 ? moneyFitFont(font(), m_text, r.width()) : font();
    const int flags = int(m_align) | (m_maxLines > 1 ? Qt::TextWordWrap : 0);
    // Both forms are drawn during a fade: at a mix of 0.25 the plain text has opacity 0.75 and the
    // blurred one 0.25 times kMoneyBlurOpacity.
    if (m_mix < 1) {
        p.setOpacity(1 - m_mix);
        p.setPen(color);
        p.setFont(f);
        const Qt::Alignment h = m_align & Qt::AlignHorizontal_Mask;
        // The shaped line is used just for one centred row of left-to-right text; justified,
        // multi-line or right-to-left text goes through drawText.
        const bool oneLine = m_maxLines == 1 && (m_align & Qt::AlignVertical_Mask) == Qt::AlignVCenter &&
                             (h == 0 || h == Qt::AlignLeft || h == Qt::AlignRight || h == Qt::AlignHCenter) &&
                             !shown.contains(QLatin1Char('\n')) && !shown.isRightToLeft();
        if (oneLine)
            drawShapedLine(p, r, h, shown); // amounts repaint on every reload
        else
            p.drawText(r, flags, shown);
    }
    if (m_mix > 0) {
        p.setOpacity(m_mix);
        drawBlurred(p, r, shown, f, color, m_align, 1.0);
    }
}

MoneyHideButton::MoneyHideButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    setFixedSize(30, 30);
    connect(this, &QToolButton::clicked, this, [] { runLogged(Money::setHidden(!Money::isHidden())); });
    connect(&Money::hidden(), &ObservableValue::valueChanged, this, [this] { refresh(); });
    // The icon is drawn in theme colours, so it is made anew when the theme changes.
    connect(&themeRev(), &ObservableInt::valueChanged, this, [this] { refresh(); });
    refresh();
}

void MoneyHideButton::refresh()
{
    const bool hidden = Money::isHidden();
    setIcon(hidden ? glyphIcon(QStringLiteral("visibility_off"), VColor::purple)
                   : glyphIcon(QStringLiteral("visibility"), VColor::faint));
    setToolTip(hidden ? QStringLiteral("Show amounts") : QStringLiteral("Hide amounts"));
    setAccessibleName(toolTip());
}

} // namespace vexo
