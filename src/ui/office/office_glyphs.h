// The document viewers' and editors' glyphs (by meaning), a glyph drawn as an icon, a label or a
// button, and the accent of each kind of document.
#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QString>

class QToolButton;

namespace vexo {

namespace officeglyph {
inline constexpr char32_t article = 0xEF42, grid = 0xE3EC, slides = 0xE41B, outline = 0xE873, pdf = 0xE415,
                          save = 0xE161, close = 0xE5CD, openExternal = 0xE89E, read = 0xEA19, edit = 0xE3C9,
                          addPicture = 0xE43E, paste = 0xE14F, row = 0xF101, column = 0xE8EC, image = 0xE3F4,
                          file = 0xE24D, folderOpen = 0xE2C8, newFile = 0xE89C, attach = 0xE226;
}

namespace officecolor {
inline constexpr QRgb docx = 0xFF4EA7E7, sheet = 0xFF4EE774, slides = 0xFFE77C4E;
}

QIcon officeGlyphIcon(char32_t glyph, const QColor &color, int px = 18);
// A label that shows one glyph at `px` in `color`.
QLabel *officeGlyphLabel(char32_t glyph, int px, const QColor &color);
// A flat, compact button that shows one glyph, with `tooltip`.
QToolButton *officeGlyphButton(char32_t glyph, int px, const QColor &color, const QString &tooltip);

} // namespace vexo
