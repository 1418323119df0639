#include "ui/kit/shaped_text.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>

namespace vexo {

namespace {

// A few screens of rows: enough that scrolling back and a reload find their texts again.
constexpr int kShapedTexts = 4000;
constexpr int kElisions = 4000;

// A text in a font (at a width): the font compares and hashes as it is, where its key() was a
// string built anew for every line painted.
struct Key {
    QFont font;
    QString text;
    qreal width = 0;
    bool operator==(const Key &o) const { return width == o.width && text == o.text && font == o.font; }
};

size_t qHash(const Key &k, size_t seed = 0) noexcept { return qHashMulti(seed, k.font, k.text, k.width); }

struct Shaped {
    QStaticText text;
    qreal width;
};

const Shaped &shaped(const QFont &font, const QString &text)
{
    thread_local QCache<Key, Shaped> cache(kShapedTexts);
    const Key key{font, text};
    if (const Shaped *hit = cache.object(key))
        return *hit;
    auto *s = new Shaped{QStaticText(text), QFontMetricsF(font).horizontalAdvance(text)};
    s->text.setTextFormat(Qt::PlainText);
    s->text.setPerformanceHint(QStaticText::AggressiveCaching);
    s->text.prepare(QTransform(), font);
    cache.insert(key, s);
    return *s;
}

} // namespace

void drawShapedLine(QPainter &p, const QRectF &box, Qt::Alignment align, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFont &font = p.font();
    const Shaped &s = shaped(font, text);
    if (s.width > box.width()) {
        p.drawText(box, align | Qt::AlignVCenter, text); // cut at the box, as drawing into it does
        return;
    }
    qreal x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() - s.width;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - s.width) / 2;
    p.drawStaticText(QPointF(x, box.top() + (box.height() - QFontMetricsF(font).height()) / 2), s.text);
}

qreal lineAdvance(const QFont &font, const QString &text) { return text.isEmpty() ? 0 : shaped(font, text).width; }

QString elidedLine(const QFont &font, const QString &text, qreal width)
{
    thread_local QCache<Key, QString> cache(kElisions);
    const Key key{font, text, width};
    if (const QString *hit = cache.object(key))
        return *hit;
    const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    cache.insert(key, new QString(elided));
    return elided;
}

} // namespace vexo
