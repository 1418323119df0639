#include "ui/kit/theme.h"
#include "ui/kit/wheel_guard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QPointer>
#include <QResource>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <atomic>

// Resources live in a static library: the linker keeps them only when something names them.
static void vexoInitResources() { Q_INIT_RESOURCE(vexo); }

namespace vexo {

const VexoSet Vexo::kDark{0xFF0B0417, 0xFF140829, 0xFF1C0D38, 0xFF2A145A, 0xFF3A1C7A,
                          0xFF9D4EDD, 0xFFC77DFF, 0xFF7B2CBF, 0xFFE0AAFF, 0xFFF4ECFF,
                          0xFFC9BCE0, 0xFF8F82AA, 0xFF4ADE80, 0xFFFBBF24, 0xFFF87171};
const VexoSet Vexo::kLight{0xFFF6F2FC, 0xFFEDE6F7, 0xFFFFFFFF, 0xFFF4EEFB, 0xFFD9CFEC,
                           0xFF8E3FD1, 0xFF7B2CBF, 0xFF9D4EDD, 0xFF5E3795, 0xFF221833,
                           0xFF564C6E, 0xFF897FA1, 0xFF16A34A, 0xFFD97706, 0xFFDC2626};

void Vexo::use(bool lightSet)
{
    const VexoSet &s = lightSet ? kLight : kDark;
    light = lightSet;
    bg = QColor::fromRgba(s.bg);
    bg2 = QColor::fromRgba(s.bg2);
    panel = QColor::fromRgba(s.panel);
    panel2 = QColor::fromRgba(s.panel2);
    line = QColor::fromRgba(s.line);
    purple = QColor::fromRgba(s.purple);
    purpleHi = QColor::fromRgba(s.purpleHi);
    purpleDeep = QColor::fromRgba(s.purpleDeep);
    lilac = QColor::fromRgba(s.lilac);
    text = QColor::fromRgba(s.text);
    muted = QColor::fromRgba(s.muted);
    faint = QColor::fromRgba(s.faint);
    ok = QColor::fromRgba(s.ok);
    warn = QColor::fromRgba(s.warn);
    err = QColor::fromRgba(s.err);
}

QColor Vexo::color(VColor c)
{
    switch (c) {
    case VColor::bg:
        return bg;
    case VColor::bg2:
        return bg2;
    case VColor::panel:
        return panel;
    case VColor::panel2:
        return panel2;
    case VColor::line:
        return line;
    case VColor::purple:
        return purple;
    case VColor::purpleHi:
        return purpleHi;
    case VColor::purpleDeep:
        return purpleDeep;
    case VColor::lilac:
        return lilac;
    case VColor::text:
        return text;
    case VColor::muted:
        return muted;
    case VColor::faint:
        return faint;
    case VColor::ok:
        return ok;
    case VColor::warn:
        return warn;
    case VColor::err:
        return err;
    }
    return text;
}

ObservableInt &themeRev()
{
    static ObservableInt rev(0);
    return rev;
}

void switchPalette(bool lightSet)
{
    Vexo::use(lightSet);
    themeRev().advance();
}

namespace {
// Set once the bundled fonts are registered (on the font thread at start-up).
std::atomic<bool> g_fontsLoaded{false};
} // namespace

bool loadVexoFonts()
{
    // The first font also sets up the toolkit's font database, the larger part of the cost.
    static const bool loaded = [] {
        vexoInitResources();
        static const char *files[] = {
            ":/vexo/fonts/Inter_400Regular.ttf",
            ":/vexo/fonts/Inter_500Medium.ttf",
            ":/vexo/fonts/Inter_600SemiBold.ttf",
            ":/vexo/fonts/Inter_700Bold.ttf",
            ":/vexo/fonts/SpaceGrotesk_500Medium.ttf",
            ":/vexo/fonts/SpaceGrotesk_600SemiBold.ttf",
            ":/vexo/fonts/SpaceGrotesk_700Bold.ttf",
            ":/vexo/fonts/MaterialIconsRound-Regular.ttf",
            // 3 kB: the one currency sign the other fonts lack (the taka), found by fallback.
            ":/vexo/fonts/VeXoSigns-Regular.ttf",
            ":/vexo/fonts/VeXoSigns-Bold.ttf",
        };
        bool all = true;
        for (const char *f : files) {
            // Stored uncompressed, a font is read where the executable maps it: a copy on the heap
            // would add its 2 MB to the resident set for the life of the process.
            const QResource r(QString::fromLatin1(f));
            const QByteArray data =
                r.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char *>(r.data()), qsizetype(r.size()))
                    : r.uncompressedData();
            all = QFontDatabase::addApplicationFontFromData(data) >= 0 && all;
        }
        // The toolkit fills its font database (every font the system has) here, on this thread,
        // and not at the first text on the interface thread.
        (void)QFontDatabase::families();
        g_fontsLoaded.store(true, std::memory_order_release);
        return all;
    }();
    return loaded;
}

QColor swatchColor(const Swatch &s)
{
    if (!s.isPalette())
        return QColor::fromRgba(s.argb);
    static const QHash<QString, VColor> roles{
        {QStringLiteral("bg"), VColor::bg},
        {QStringLiteral("bg2"), VColor::bg2},
        {QStringLiteral("panel"), VColor::panel},
        {QStringLiteral("panel2"), VColor::panel2},
        {QStringLiteral("line"), VColor::line},
        {QStringLiteral("purple"), VColor::purple},
        {QStringLiteral("purpleHi"), VColor::purpleHi},
        {QStringLiteral("purpleDeep"), VColor::purpleDeep},
        {QStringLiteral("lilac"), VColor::lilac},
        {QStringLiteral("text"), VColor::text},
        {QStringLiteral("muted"), VColor::muted},
        {QStringLiteral("faint"), VColor::faint},
        {QStringLiteral("ok"), VColor::ok},
        {QStringLiteral("warn"), VColor::warn},
        {QStringLiteral("err"), VColor::err},
    };
    return Vexo::color(roles.value(s.role, VColor::faint));
}

QColor withAlphaF(QColor c, double alpha)
{
    c.setAlphaF(qBound(0.0, alpha, 1.0));
    return c;
}

void setSheet(QWidget *w, const QString &css)
{
    if (w->styleSheet() != css)
        w->setStyleSheet(css);
}

QString cssColor(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

namespace {

// A colour a little towards the text colour: hover states on either palette.
QColor lift(const QColor &c, double amount)
{
    const QColor t = Vexo::light ? QColor(Qt::black) : QColor(Qt::white);
    return QColor::fromRgbF(c.redF() + (t.redF() - c.redF()) * amount, c.greenF() + (t.greenF() - c.greenF()) * amount,
                            c.blueF() + (t.blueF() - c.blueF()) * amount);
}

} // namespace

QStringList vFamilies(const QString &family)
{
    // Before the bundled text font is there, the first family found would be the emoji font, and
    // every measure of text would take its metrics.
    if (!g_fontsLoaded.load(std::memory_order_acquire))
        return {family};
    return {family, QStringLiteral("Noto Color Emoji"), QStringLiteral("Segoe UI Emoji"),
            QStringLiteral("Apple Color Emoji")};
}

QFont vexoBodyFont()
{
    QFont f;
    f.setFamilies(vFamilies(kBodyFamily));
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPalette vexoPalette()
{
    QPalette p;
    const QColor white(Qt::white);
    p.setColor(QPalette::Window, Vexo::bg);
    p.setColor(QPalette::WindowText, Vexo::text);
    p.setColor(QPalette::Base, Vexo::bg2);
    p.setColor(QPalette::AlternateBase, Vexo::panel);
    p.setColor(QPalette::Text, Vexo::text);
    p.setColor(QPalette::PlaceholderText, Vexo::faint);
    p.setColor(QPalette::Button, Vexo::panel);
    p.setColor(QPalette::ButtonText, Vexo::text);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::ToolTipBase, Vexo::panel2);
    p.setColor(QPalette::ToolTipText, Vexo::text);
    p.setColor(QPalette::Highlight, Vexo::purple);
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, Vexo::purpleHi);
    p.setColor(QPalette::LinkVisited, Vexo::lilac);
    p.setColor(QPalette::Light, Vexo::panel2);
    p.setColor(QPalette::Midlight, Vexo::panel);
    p.setColor(QPalette::Mid, Vexo::line);
    p.setColor(QPalette::Dark, Vexo::bg2);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 120));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Vexo::faint);
    return p;
}

QString vexoStyleSheet()
{
    const QString bg = cssColor(Vexo::bg), bg2 = cssColor(Vexo::bg2), panel = cssColor(Vexo::panel),
                  panel2 = cssColor(Vexo::panel2), line = cssColor(Vexo::line), purple = cssColor(Vexo::purple),
                  purpleHi = cssColor(Vexo::purpleHi), purpleDeep = cssColor(Vexo::purpleDeep),
                  lilac = cssColor(Vexo::lilac), text = cssColor(Vexo::text), muted = cssColor(Vexo::muted),
                  faint = cssColor(Vexo::faint), err = cssColor(Vexo::err);
    const QString purpleHover = cssColor(lift(Vexo::purple, 0.12)), purplePressed = cssColor(lift(Vexo::purple, 0.22));
    const QString hiWash = cssColor(withAlphaF(Vexo::purpleHi, 0.10)),
                  hiWash2 = cssColor(withAlphaF(Vexo::purpleHi, 0.18));
    const QString disabledFill = cssColor(withAlphaF(Vexo::purple, 0.35));
    const QString disabledText = cssColor(withAlphaF(QColor(Qt::white), 0.6));
    const QString selWash = cssColor(withAlphaF(Vexo::purpleDeep, Vexo::light ? 0.22 : 0.45));

    QString css = QStringLiteral(R"(
QDialog { background: @panel; }
QToolTip { background: @panel2; color: @text; border: 1px solid @line; border-radius: 8px; padding: 5px 8px; font-size: 12px; }

QLabel[vrole="headlineLarge"] { font-family: @heading; font-weight: 700; font-size: 32px; color: @text; }
QLabel[vrole="headlineMedium"] { font-family: @heading; font-weight: 700; font-size: 24px; color: @text; }
QLabel[vrole="headlineSmall"] { font-family: @heading; font-weight: 700; font-size: 20px; color: @text; }
QLabel[vrole="titleLarge"] { font-family: @heading; font-weight: 700; font-size: 18px; color: @text; }
QLabel[vrole="titleMedium"] { font-family: @heading; font-weight: 700; font-size: 15px; color: @text; }
QLabel[vrole="body"] { color: @text; }
QLabel[vrole="muted"] { color: @muted; }
QLabel[vrole="faint"] { color: @faint; }
QLabel[vrole="accent"] { color: @lilac; }

QPushButton { background: @purple; color: white; border: none; border-radius: 10px; padding: 14px 18px; font-weight: 600; }
QPushButton:hover { background: @purpleHover; }
QPushButton:pressed { background: @purplePressed; }
QPushButton:disabled { background: @disabledFill; color: @disabledText; }
QPushButton[vkind="outlined"] { background: transparent; color: @purpleHi; border: 1px solid @line; padding: 14px 16px; }
QPushButton[vkind="outlined"]:hover { background: @hiWash; }
QPushButton[vkind="outlined"]:disabled { color: @faint; }
QPushButton[vkind="text"] { background: transparent; color: @purpleHi; border: none; padding: 8px 12px; }
QPushButton[vkind="text"]:hover { background: @hiWash; }
QPushButton[vkind="text"]:disabled { color: @faint; }
QToolButton { background: transparent; border: none; border-radius: 8px; color: @muted; padding: 4px; }
QToolButton:hover { background: @hiWash; }
QToolButton:pressed { background: @hiWash2; }

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
  background: @bg2; color: @text; border: 1px solid @line; border-radius: 10px;
  selection-background-color: @purple; selection-color: white; }
QLineEdit, QAbstractSpinBox, QComboBox { padding: 9px 12px; }
QTextEdit, QPlainTextEdit { padding: 6px 8px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus { border: 2px solid @purple; }
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus { padding: 8px 11px; }
QLineEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { color: @faint; }
QLineEdit[verror="true"] { border: 1px solid @err; }
QLineEdit[verror="true"]:focus { border: 2px solid @err; }
QComboBox::drop-down { border: none; width: 26px; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView::item { min-height: 28px; padding: 0 8px; border-radius: 6px; color: @text; }
QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover { background: @selWash; }
QComboBox::down-arrow { image: url(:/vexo/icons/expand_more.svg); width: 14px; height: 14px; }
QComboBox QAbstractItemView { background: @panel2; color: @text; border: 1px solid @line; selection-background-color: @selWash; outline: none; padding: 4px; }

QMenu { background: @panel2; color: @text; border: 1px solid @line; border-radius: 8px; padding: 6px; }
QMenu::item { padding: 7px 22px 7px 14px; border-radius: 6px; }
QMenu::item:selected { background: @selWash; }
QMenu::item:disabled { color: @faint; }
QMenu::separator { height: 1px; background: @line; margin: 5px 8px; }

QCheckBox { color: @text; spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid @faint; border-radius: 4px; background: transparent; }
QCheckBox::indicator:checked { background: @purple; border-color: @purple; image: url(:/vexo/icons/check.svg); }

QFrame[vcard="true"] { background: @panel; border: 1px solid @line; border-radius: 14px; }
QFrame[vdivider="true"] { background: @line; border: none; max-height: 1px; min-height: 1px; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @line; border-radius: 3px; min-height: 28px; }
QScrollBar::handle:horizontal { background: @line; border-radius: 3px; min-width: 28px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QLabel[vsnack="true"] { background: @panel2; color: @text; border: 1px solid @line; border-radius: 10px; padding: 12px 16px; }
)");
    const std::pair<const char *, QString> vars[] = {
        {"@purpleHover", purpleHover},
        {"@purplePressed", purplePressed},
        {"@purpleDeep", purpleDeep},
        {"@purpleHi", purpleHi},
        {"@purple", purple},
        {"@disabledFill", disabledFill},
        {"@disabledText", disabledText},
        {"@hiWash2", hiWash2},
        {"@hiWash", hiWash},
        {"@selWash", selWash},
        {"@panel2", panel2},
        {"@panel", panel},
        {"@bg2", bg2},
        {"@bg", bg},
        {"@line", line},
        {"@lilac", lilac},
        {"@text", text},
        {"@muted", muted},
        {"@faint", faint},
        {"@err", err},
        {"@heading", QStringLiteral("\"%1\"").arg(vFamilies(kHeadingFamily).join(QStringLiteral("\", \"")))},
    };
    // Longer names first so that "@panel" does not eat the start of "@panel2".
    for (const auto &[name, value] : vars)
        css.replace(QLatin1String(name), value);
    return css;
}

namespace {

// Holds back the style-change events of a restyle and sends each widget one at the end. Qt
// restyles a window's widgets about twice over, and a scroll area or a list lays out its whole
// content on each of them; once, after the last, is enough.
//
// A palette switch changes colours only: every sheet of ours has the same rules apart from them,
// so sizes, margins and fonts stay as they were. A style change would still make every label
// measure its text again and every layout run once more (most of a switch's time with Settings
// open), so for a switch each held widget is only repainted.
class StyleChangeBatch : public QObject {
public:
    enum class Then { sendStyleChange, repaint };
    explicit StyleChangeBatch(Then then = Then::sendStyleChange) : m_then(then) { qApp->installEventFilter(this); }
    ~StyleChangeBatch() override
    {
        qApp->removeEventFilter(this);
        QEvent e(QEvent::StyleChange);
        for (const QPointer<QWidget> &w : std::as_const(m_order)) {
            if (!w)
                continue;
            if (m_then == Then::repaint)
                w->update();
            else
                QCoreApplication::sendEvent(w, &e);
        }
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::StyleChange || !o->isWidgetType())
            return false;
        // A widget made during the restyle may take the address of one deleted during it.
        const auto at = m_held.constFind(o);
        if (at == m_held.cend() || !m_order.at(*at)) {
            m_held.insert(o, m_order.size());
            m_order.append(static_cast<QWidget *>(o)); // parents come first, as Qt sends them
        }
        return true;
    }

private:
    Then m_then;
    QHash<QObject *, qsizetype> m_held; // where each widget stands in m_order
    QList<QPointer<QWidget>> m_order;
};

// A sheet set on a widget reaches every widget under it, shown or not. So where a window holds
// a stack of sections, the sheet goes on the widgets beside the way down to the stack and on the
// stack's shown page; the widgets on the way keep none, and a hidden page takes the sheet when
// it is next shown. A switch then restyles what is seen, not every section ever opened.
constexpr const char *kLazyPages = "vLazyThemePages";
constexpr const char *kThemeSheet = "vThemeSheet"; // the widget's own sheet is one of ours

QString &currentSheet()
{
    static QString sheet;
    return sheet;
}

// The theme sheet a widget shows: the nearest of ours on it or above it, else the application's.
QString shownSheet(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->property(kThemeSheet).toBool())
            return p->styleSheet();
    return qApp->styleSheet();
}

// `o` as a stack whose hidden pages take the sheet when shown, else null.
QStackedWidget *lazyStack(QObject *o)
{
    auto *stack = qobject_cast<QStackedWidget *>(o);
    return stack && stack->property(kLazyPages).toBool() ? stack : nullptr;
}

bool hasOwnRules(const QWidget *w) { return !w->styleSheet().isEmpty() && !w->property(kThemeSheet).toBool(); }

void setThemeSheet(QWidget *w, const QString &sheet)
{
    if (shownSheet(w) == sheet)
        return;
    w->setProperty(kThemeSheet, true);
    w->setStyleSheet(sheet);
}

void dropThemeSheet(QWidget *w)
{
    if (!w->property(kThemeSheet).toBool())
        return;
    w->setProperty(kThemeSheet, QVariant());
    w->setStyleSheet(QString());
}

void restyleRegion(QWidget *root, const QString &sheet);

// Catches a widget that comes beside the way down to a stack after a switch.
class WayWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::ChildPolished || currentSheet() == qApp->styleSheet() || !o->isWidgetType())
            return false;
        QObject *child = static_cast<QChildEvent *>(e)->child();
        if (!child->isWidgetType())
            return false;
        auto *x = static_cast<QWidget *>(o);
        auto *c = static_cast<QWidget *>(child);
        if (QStackedWidget *stack = lazyStack(x); stack && stack->currentWidget() != c)
            return false; // a hidden page follows when shown
        if (!hasOwnRules(c))
            restyleRegion(c, currentSheet());
        else if (shownSheet(c) != currentSheet())
            setThemeSheet(x, currentSheet()); // its own rules need ours above them
        return false;
    }
};

WayWatcher &wayWatcher()
{
    static QPointer<WayWatcher> watcher;
    if (!watcher)
        watcher = new WayWatcher(qApp);
    return *watcher;
}

// A window with no parent takes the application's sheet, which keeps the palette the app started
// in: one made after a switch (a picker, a message, a window of its own) takes the sheet in use
// before it is first shown.
class NewWindowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (w->isWindow() && !w->parentWidget() && shownSheet(w) != currentSheet())
            restyleRegion(w, currentSheet());
        return false;
    }
};

void watchNewWindows()
{
    static QPointer<NewWindowWatcher> watcher;
    if (!watcher) {
        watcher = new NewWindowWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

void restyleWay(QWidget *x, const QSet<QWidget *> &way, const QString &sheet)
{
    QList<QWidget *> beside;
    for (QObject *o : x->children())
        if (o->isWidgetType() && !way.contains(static_cast<QWidget *>(o)))
            beside.append(static_cast<QWidget *>(o));
    // A widget beside the way with rules of its own can only have ours from above: `x` takes the
    // sheet whole then, hidden pages and all. Otherwise `x` keeps none, and its palette, frozen
    // by the sheet's last polish, follows the application's again.
    const bool whole = std::any_of(beside.cbegin(), beside.cend(),
                                   [&sheet](QWidget *c) { return hasOwnRules(c) && shownSheet(c) != sheet; });
    if (whole) {
        setThemeSheet(x, sheet);
    } else {
        dropThemeSheet(x);
        x->setPalette(QPalette());
    }
    x->installEventFilter(&wayWatcher());
    QStackedWidget *stack = lazyStack(x);
    // Sheets of ours further down would override the one above: they follow too.
    for (QWidget *c : std::as_const(beside))
        if (!hasOwnRules(c) && (!stack || c == stack->currentWidget()))
            setThemeSheet(c, sheet);
    for (QObject *o : x->children())
        if (o->isWidgetType() && way.contains(static_cast<QWidget *>(o)))
            restyleWay(static_cast<QWidget *>(o), way, sheet);
}

void restyleRegion(QWidget *root, const QString &sheet)
{
    QSet<QWidget *> way;
    QList<QStackedWidget *> stacks = root->findChildren<QStackedWidget *>();
    if (auto *self = qobject_cast<QStackedWidget *>(root))
        stacks.append(self);
    for (QStackedWidget *stack : std::as_const(stacks))
        if (lazyStack(stack))
            for (QWidget *p = stack; p && !way.contains(p); p = p == root ? nullptr : p->parentWidget())
                way.insert(p);
    if (way.isEmpty())
        setThemeSheet(root, sheet);
    else
        restyleWay(root, way, sheet);
}

} // namespace

void applyVexoTheme()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Palette and sheet only. The first sheet goes on the application and wraps its style once
    // (Qt calls setStyle then), so the style is never replaced under live widgets.
    QApplication::setPalette(vexoPalette());
    const QString sheet = vexoStyleSheet();
    currentSheet() = sheet;
    if (app->styleSheet().isEmpty()) {
        app->setStyleSheet(sheet);
        return;
    }
    // Later sheets go on the windows. A new application sheet makes Qt polish every styled
    // widget once for itself and again for each of its ancestors: over a second with every
    // section open. A window's own sheet polishes its widgets about twice, and overrides the
    // application's rule for rule, since both sheets have the same selectors.
    watchNewWindows();
    StyleChangeBatch batch(StyleChangeBatch::Then::repaint);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            restyleRegion(w, sheet);
}

void restyleHiddenPagesWhenShown(QStackedWidget *stack)
{
    stack->setProperty(kLazyPages, true);
    QObject::connect(stack, &QStackedWidget::currentChanged, stack, [stack](int index) {
        QWidget *page = stack->widget(index);
        if (page && shownSheet(page) != currentSheet()) {
            StyleChangeBatch batch;
            restyleRegion(page, currentSheet());
        }
    });
}

void installVexoTheme()
{
    static bool installed = false;
    if (!installed && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        installed = true;
        loadVexoFonts();
        QApplication::setFont(vexoBodyFont());
        QObject::connect(&themeRev(), &ObservableInt::valueChanged, qApp, [] { applyVexoTheme(); });
        kit::installWheelGuard();
    }
    applyVexoTheme();
}

namespace {

// Runs a hidden widget's colour refresh when it is next shown: a switch need not restyle the
// sections that are not on screen.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget *owner, std::function<void()> fn) : QObject(owner), m_fn(std::move(fn))
    {
        owner->installEventFilter(this);
        connect(&themeRev(), &ObservableInt::valueChanged, this, [this, owner] {
            if (owner->isVisible())
                m_fn();
            else
                m_stale = true;
        });
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show && m_stale) {
            m_stale = false;
            m_fn();
        }
        return false;
    }

private:
    std::function<void()> m_fn;
    bool m_stale = false;
};

} // namespace

void onTheme(QObject *owner, std::function<void()> fn)
{
    fn();
    if (owner->isWidgetType()) {
        new ThemeFollower(static_cast<QWidget *>(owner), std::move(fn));
        return;
    }
    QObject::connect(&themeRev(), &ObservableInt::valueChanged, owner, [fn = std::move(fn)] { fn(); });
}

QString roleName(TextRole role)
{
    switch (role) {
    case TextRole::headlineLarge:
        return QStringLiteral("headlineLarge");
    case TextRole::headlineMedium:
        return QStringLiteral("headlineMedium");
    case TextRole::headlineSmall:
        return QStringLiteral("headlineSmall");
    case TextRole::titleLarge:
        return QStringLiteral("titleLarge");
    case TextRole::titleMedium:
        return QStringLiteral("titleMedium");
    case TextRole::body:
        return QStringLiteral("body");
    case TextRole::muted:
        return QStringLiteral("muted");
    case TextRole::faint:
        return QStringLiteral("faint");
    case TextRole::accent:
        return QStringLiteral("accent");
    }
    return QStringLiteral("body");
}

namespace {
void repolish(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}
} // namespace

void setTextRole(QWidget *w, TextRole role)
{
    w->setProperty("vrole", roleName(role));
    repolish(w);
}

void setButtonKind(QWidget *button, ButtonKind kind)
{
    button->setProperty("vkind", kind == ButtonKind::outlined ? QStringLiteral("outlined")
                                 : kind == ButtonKind::text   ? QStringLiteral("text")
                                                              : QStringLiteral("filled"));
    repolish(button);
}

QFont vFont(double px, int weight, bool heading)
{
    QFont f;
    f.setFamilies(vFamilies(heading ? kHeadingFamily : kBodyFamily));
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace vexo
