// A glyph of the project page shown as a widget.
#pragma once

#include <QColor>
#include <QWidget>

namespace vexo {

// A glyph drawn at a fixed size (an icon beside a caption).
class GlyphView : public QWidget {
public:
    GlyphView(char32_t glyph, double size, const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    char32_t m_glyph;
    double m_size;
    QColor m_color;
};

} // namespace vexo
