// Glyphs of the bundled Material icon font (rounded style), looked up by their usual names.
//
// Names may carry the style suffix the design names use ("search_rounded", "rocket_launch_outlined");
// the suffix is dropped, since one style is bundled.
#pragma once

#include "ui/kit/theme.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QPainter;

namespace vexo {

// The glyph's code point, or 0 when the name is not in the table.
char32_t glyphCode(const QString &name);
// The glyph as text for the icon font; a missing name gives a visible placeholder glyph.
QString glyphText(const QString &name);
QFont iconFont(int pixelSize);
// Draws what `drawText(box, Qt::AlignCenter, glyphText(name))` draws in `iconFont` of the box's
// smaller side and `color`, from a kept picture of the glyph (shaped once per size and colour).
void paintGlyph(QPainter &p, const QRect &box, const QString &name, const QColor &color);

// An icon that draws the glyph in a palette colour at paint time, so it follows palette switches.
QIcon glyphIcon(const QString &name, VColor color);
QIcon glyphIcon(const QString &name, const QColor &color);
// Puts that icon on `button` unless the button shows it already: a new icon, even the same
// glyph, makes the button and the page around it lay out again. An empty name takes it away.
void setGlyphIcon(QAbstractButton *button, const QString &name, VColor color);
void setGlyphIcon(QAbstractButton *button, const QString &name, const QColor &color);

// A glyph as a small view. The colour is a palette role (follows switches) unless a fixed
// colour is given.
class VIcon : public QWidget {
    Q_OBJECT
public:
    VIcon(const QString &name, int size, VColor color, QWidget *parent = nullptr);
    VIcon(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);

    void setGlyph(const QString &name);
    void setColor(VColor color);
    void setColor(const QColor &color);
    void setOpacity(double opacity);
    QString glyph() const { return m_name; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    int m_size;
    VColor m_role = VColor::text;
    std::optional<QColor> m_fixed;
    double m_opacity = 1.0;
};

} // namespace vexo
