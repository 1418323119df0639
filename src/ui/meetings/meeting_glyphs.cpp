/*
 * Makes icons out of single code points: both icon overloads wrap a CodeEngine, which draws the
 * glyph as text in the icon font whenever the icon is painted.
 */
#include "ui/meetings/meeting_glyphs.h"

#include "ui/kit/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <optional>

namespace vexo::meetglyph {

namespace {

class CodeEngine : public QIconEngine {
public:
    CodeEngine(char32_t code, std::optional<VColor> role, QColor fixed) : m_code(code), m_role(role), m_fixed(fixed) {}
    void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_role ? Vexo::color(*m_role) : m_fixed;
        if (mode == QIcon::Disabled)
            c = withAlphaF(c, 0.4);
        p->save();
        p->setPen(c);
        // The height alone sets the glyph's size; a wider rectangle just centres it.
        p->setFont(iconFont(rect.height()));
        p->drawText(rect, Qt::AlignCenter, text(m_code));
        p->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // A new QPixmap holds undefined pixels, so it is cleared before the glyph goes on.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // The copy keeps the role, not a resolved colour, so copied icons follow the theme as well.
    QIconEngine *clone() const override { return new CodeEngine(*this); }

private:
    char32_t m_code;
    std::optional<VColor> m_role;
    QColor m_fixed;
};

} // namespace

QString text(char32_t code) { return QString::fromUcs4(&code, 1); }
QIcon icon(char32_t code, VColor color) { return QIcon(new CodeEngine(code, color, {})); }
QIcon icon(char32_t code, const QColor &color) { return QIcon(new CodeEngine(code, std::nullopt, color)); }

} // namespace vexo::meetglyph
