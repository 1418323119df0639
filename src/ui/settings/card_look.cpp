/*
 * Builds the small widgets the Settings cards are made of. Each is created without a parent, so
 * the caller has to put it into a layout or widget that takes ownership. The path box also keeps
 * state: setPathBoxText records in a property whether the path is empty, and the theme callback
 * set up in pathBox reads it to choose the text colour when the theme changes.
 */
#include "ui/settings/card_look.h"

#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/settings/wrap_label.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vexo {

QLabel *cardCaption(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = vFont(10.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    l->setFont(f);
    setTextRole(l, TextRole::faint);
    return l;
}

QWidget *cardHeading(const QString &icon, const QString &text)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new VIcon(icon, 17, VColor::purpleHi));
    row->addWidget(cardCaption(text));
    // The stretch takes the spare width and so keeps the icon and caption together at the left.
    row->addStretch(1);
    return w;
}

QLabel *cardHelp(const QString &text)
{
    auto *l = new WrapLabel(text);
    l->setFont(vFont(12));
    setTextRole(l, TextRole::muted);
    l->setWordWrap(true);
    return l;
}

QPushButton *cardButton(const QString &label, const QString &icon, ButtonKind kind)
{
    QPushButton *b = kit::button(label, kind, icon);
    b->setIconSize(QSize(16, 16));
    return b;
}

// The object name set here is the one the style sheet selects on, so setPathBoxText styles only a
// label made by this function.
QLabel *pathBox()
{
    auto *l = new WrapLabel;
    l->setObjectName(QStringLiteral("settingsPathBox"));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setFont(vFont(12));
    l->setMinimumWidth(60);
    // Before the first text is set the property does not exist and reads as false, which gives the
    // normal text colour.
    onTheme(l, [l] {
        l->setStyleSheet(
            QStringLiteral("QLabel#settingsPathBox { background: %1; border-radius: 8px; padding: 10px; "
                           "color: %2; }")
                .arg(cssColor(Vexo::bg2), cssColor(l->property("emptyPath").toBool() ? Vexo::faint : Vexo::text)));
    });
    return l;
}

void setPathBoxText(QLabel *box, const QString &path, const QString &empty)
{
    const bool none = path.isEmpty();
    box->setProperty("emptyPath", none);
    // A zero-width space after every separator lets a long path wrap at its folders.
    QString shown = path;
    // "/a/b" becomes "/", break, "a/", break, "b": the added character has no width but permits a
    // line break. Only the displayed copy is changed.
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    shown.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    box->setText(none ? empty : shown);
    // The tooltip gets the path without the added characters. An empty path leaves no tooltip,
    // even when the box shows the `empty` text.
    box->setToolTip(path);
    setSheet(box, QStringLiteral("QLabel#settingsPathBox { background: %1; border-radius: 8px; padding: 10px; "
                                 "color: %2; }")
                      .arg(cssColor(Vexo::bg2), cssColor(none ? Vexo::faint : Vexo::text)));
}

} // namespace vexo
