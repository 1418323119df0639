// One card of the recipe grid, painted: the photo (or the accent wash with a restaurant glyph)
// over the upper three fifths, then the title with the cart and heart buttons, the minutes,
// servings and category, and the ingredient count with the kcal per serving.
#pragma once

#include "core/records/recipes.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace vexo {

inline constexpr int kRecipeCardMaxWidth = 250;
inline constexpr int kRecipeCardGap = 12;
inline constexpr double kRecipeCardRatio = 0.95; // width to height
inline const QColor kCookAccent{0xFFE7784E};
inline const QColor kHeartColor{0xFFE74E9C};

enum class RecipeCardButton { none, cart, heart };
QRectF recipeCartRect(const QRectF &card);
QRectF recipeHeartRect(const QRectF &card);
RecipeCardButton recipeButtonAt(const QRectF &card, const QPointF &pos);

void paintRecipeCard(QPainter &p, const QRectF &card, const Recipe &r, bool hovered);
// The photo decoded at 500 px wide, cached by path and file time; null when there is none.
QPixmap recipePhoto(const QString &imagePath);

} // namespace vexo
