// A glyph alone as a button: the shell's bar buttons and the project page's.
#pragma once

#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <optional>

namespace vexo {

// A glyph in a small tap area, with a wash under the pointer; drawn dim and inert without an
// action.
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    // A named glyph in a palette colour (follows switches) with `pad` round it, on a wash of
    // `radius` corners under the pointer or press; it never takes the focus.
    GlyphButton(const QString &glyph, int glyphSize, int pad, int radius, QWidget *parent = nullptr);
    // A glyph code in a fixed colour with 6 px round it, on a round wash of its own colour under the
    // pointer; Tab reaches it.
    GlyphButton(char32_t glyph, double size, const QColor &color, const QString &tooltip, QWidget *parent = nullptr);
    void setGlyph(const QString &glyph);
    void setGlyph(char32_t glyph, const QColor &color);
    QColor color() const { return m_fixed ? *m_fixed : Vexo::color(m_role); }
    QSize sizeHint() const override;
    // A count drawn as a red badge over the top right corner; 0 hides it.
    void setBadge(int count);
    int badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    void paintBadge(QPainter &p);

    QString m_text;
    double m_size;
    int m_pad;
    int m_radius; // < 0: a round wash of the glyph's colour
    VColor m_role = VColor::muted;
    std::optional<QColor> m_fixed;
    bool m_hover = false;
    int m_badge = 0;
};

} // namespace vexo
