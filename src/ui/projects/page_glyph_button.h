// The glyph-only button of the project page.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vexo {

// A button that shows one glyph; its colour and tooltip can change.
class PageGlyphButton : public QAbstractButton {
public:
    PageGlyphButton(char32_t glyph, double size, const QColor &color, const QString &tooltip,
                    QWidget *parent = nullptr);
    void setGlyph(char32_t glyph, const QColor &color);
    char32_t glyph() const { return m_glyph; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    char32_t m_glyph;
    double m_size;
    QColor m_color;
    bool m_hover = false;
};

} // namespace vexo
