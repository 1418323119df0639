/*
 * Writes a font or colour as style sheet text and keeps each in its own property of the widget.
 * Either setter then rebuilds the widget's whole style sheet from both, so they may be called in
 * any order, and a sheet set on the widget by other means is replaced.
 */
#include "ui/widgets/css_font.h"

#include <QWidget>

namespace vexo {

namespace {

void restyle(QWidget *w) { w->setStyleSheet(w->property("vfontcss").toString() + w->property("vcolorcss").toString()); }

} // namespace

void setCssFont(QWidget *w, const QFont &f)
{
    // The font needs a size in pixels; pixelSize() is -1 for one set in points.
    QString css = QStringLiteral("font-size:%1px;font-weight:%2;").arg(f.pixelSize()).arg(int(f.weight()));
    // Every family of the font: the emoji fonts after the text font come along.
    if (!f.families().isEmpty())
        css += QStringLiteral("font-family:\"%1\";").arg(f.families().join(QStringLiteral("\",\"")));
    else if (!f.family().isEmpty())
        css += QStringLiteral("font-family:\"%1\";").arg(f.family());
    if (f.italic())
        css += QStringLiteral("font-style:italic;");
    if (f.strikeOut())
        css += QStringLiteral("text-decoration:line-through;");
    w->setProperty("vfontcss", css);
    restyle(w);
}

void setCssColor(QWidget *w, const QColor &color)
{
    // HexArgb keeps the alpha: half-transparent red becomes #80ff0000.
    w->setProperty("vcolorcss", QStringLiteral("color:%1;").arg(color.name(QColor::HexArgb)));
    restyle(w);
}

} // namespace vexo
