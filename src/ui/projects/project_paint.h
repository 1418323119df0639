// Painting pieces shared by the project cards, the section's header and the project page:
// glyphs, chips, the status badge and the project avatar.
#pragma once

#include "core/records/projects.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace vexo {

// Glyph code points of the bundled icon font that this section draws.
namespace pglyph {
inline constexpr char32_t game = 0xEA28, app = 0xE5C3, tool = 0xE869, globe = 0xE80B, folder = 0xE2C7, grid = 0xE9B0,
                          play = 0xE037, apple = 0xE325, storefront = 0xEA12, web = 0xE894, forum = 0xE0BF,
                          code = 0xE86F, palette = 0xE40A, phone = 0xE324, playCircle = 0xE1C4,
                          playCircleOutline = 0xE039, rows = 0xE8E9, sparkle = 0xE65F, checkBox = 0xE834,
                          image = 0xE3F4, add = 0xE145, addPhoto = 0xE43E, back = 0xE5C4, edit = 0xE3C9;
}
char32_t categoryCode(const QString &value); // the code point of categoryGlyph
QString glyphString(char32_t code);
void paintGlyph(QPainter &p, const QRectF &box, char32_t code, double size, const QColor &color);
QIcon glyphIconOf(char32_t code, const QColor &color);

QColor statusColor(ProjectStatus s);
QColor argbColor(quint32 argb);

// A small tinted label: corner radius 5, fill at 13 %, outline at 45 %, optional icon.
QSizeF chipSize(const QString &label, double fontSize = 9.5, char32_t icon = 0);
void paintChip(QPainter &p, const QPointF &topLeft, const QString &label, const QColor &color, double fontSize = 9.5,
               char32_t icon = 0);

// The status badge: radius 6, fill 13 %, outline 50 %, a dot for live, the word in bold.
QSizeF statusBadgeSize(ProjectStatus s);
void paintStatusBadge(QPainter &p, const QPointF &topLeft, ProjectStatus s);

// The project's picture: its icon file (resolved, decoded at 3× `size`) cropped to a square,
// or its initial on the project colour; corners of 0.26 × size.
void paintProjectAvatar(QPainter &p, const QRectF &box, const Project &project, double opacity = 1.0);
// The decoded icon, cached by path and size; a null pixmap when there is no file.
QPixmap projectIconPixmap(const QString &iconPath, int size);

QFont cardFont(double px, int weight = QFont::Normal, bool heading = false, double letterSpacing = 0);

} // namespace vexo
