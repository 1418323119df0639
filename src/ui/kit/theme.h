// The palette every view paints with, and the application style built from it.
//
// Views read the colours when they paint or build; the application style sheet and QPalette are
// regenerated whenever themeRev advances, so a palette switch repaints every view in place.
#pragma once

#include "core/observable.h"
#include "core/records/swatch.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <functional>

class QObject;
class QStackedWidget;
class QWidget;

namespace vexo {

// The 15 colours by name, for code that must look a colour up at paint time.
enum class VColor {
    bg,
    bg2,
    panel,
    panel2,
    line,
    purple,
    purpleHi,
    purpleDeep,
    lilac,
    text,
    muted,
    faint,
    ok,
    warn,
    err
};

struct VexoSet {
    QRgb bg, bg2, panel, panel2, line, purple, purpleHi, purpleDeep, lilac, text, muted, faint, ok, warn, err;
};

// Process-wide palette; starts as the dark set.
struct Vexo {
    static const VexoSet kDark;
    static const VexoSet kLight;

    static inline bool light = false;
    static inline QColor bg{0xFF0B0417};
    static inline QColor bg2{0xFF140829};
    static inline QColor panel{0xFF1C0D38};
    static inline QColor panel2{0xFF2A145A};
    static inline QColor line{0xFF3A1C7A};
    static inline QColor purple{0xFF9D4EDD};
    static inline QColor purpleHi{0xFFC77DFF};
    static inline QColor purpleDeep{0xFF7B2CBF};
    static inline QColor lilac{0xFFE0AAFF};
    static inline QColor text{0xFFF4ECFF};
    static inline QColor muted{0xFFC9BCE0};
    static inline QColor faint{0xFF8F82AA};
    static inline QColor ok{0xFF4ADE80};
    static inline QColor warn{0xFFFBBF24};
    static inline QColor err{0xFFF87171};

    // Sets `light` and assigns all 15 colours of the chosen set. Does not advance themeRev.
    static void use(bool lightSet);
    static QColor color(VColor c);
};

// Advances by one after every palette switch made while views exist.
ObservableInt &themeRev();

// Switches the palette and advances themeRev (the caller stores theme_mode).
void switchPalette(bool lightSet);

inline const QString kBodyFamily = QStringLiteral("Inter");
inline const QString kHeadingFamily = QStringLiteral("Space Grotesk");
// A font of the given pixel size; fractional sizes round to the nearest pixel.
QFont vFont(double px, int weight = QFont::Normal, bool heading = false);
// A text family followed by the colour emoji fonts of the platforms: an emoji the text font lacks
// comes from one of them, before any other font the machine has (some text fonts carry a few
// monochrome emoji, and a row of moods would come out in two styles).
QStringList vFamilies(const QString &family);
inline const QString kIconFamily = QStringLiteral("Material Icons Round");

// Registers the bundled fonts once; answers false when one of them could not be loaded.
// Callable from any thread: start-up runs it beside the database open, and a caller that
// comes while it runs waits for it.
bool loadVexoFonts();

// The application's style sheet and palette for the current colours.
QString vexoStyleSheet();
QPalette vexoPalette();
QFont vexoBodyFont();

// Applies the style to the application now and again on every advance of themeRev. Call it
// before the first widget exists: the first call replaces the application's style, which is
// not safe under many live widgets. Later calls and palette switches only regenerate the
// style sheet and palette. The first call also installs the wheel rule (ui/kit/wheel_guard.h).
void installVexoTheme();
// Regenerates the palette and the style sheet for the current colours (installVexoTheme calls
// it). The first sheet is the application's; later ones go on every window without a parent,
// so a window made after a switch has to be a child of one to follow it.
void applyVexoTheme();
// The stack's hidden pages take a new sheet when next shown instead of during the switch: for
// a stack of live sections of which one is seen. The widgets on the way from the window down to
// the stack then keep no sheet of their own, so their look comes from the palette.
void restyleHiddenPagesWhenShown(QStackedWidget *stack);

// Runs `fn` now and after each palette switch while `owner` lives: for views that set
// colours of their own instead of painting from Vexo.
void onTheme(QObject *owner, std::function<void()> fn);

// Text roles the style sheet knows: the five headings (largest first) and secondary texts.
enum class TextRole {
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    body,
    muted,
    faint,
    accent
};
QString roleName(TextRole role);
void setTextRole(QWidget *w, TextRole role);

// Button looks: filled is the default of the style sheet.
enum class ButtonKind { filled, outlined, text };
void setButtonKind(QWidget *button, ButtonKind kind);

QString cssColor(const QColor &c);
// A record-layer colour in the current palette.
QColor swatchColor(const Swatch &s);
// The colour with its alpha set to `alpha` (clamped to 0..1).
QColor withAlphaF(QColor c, double alpha);

} // namespace vexo
