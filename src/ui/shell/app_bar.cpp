/*
 * Lays out a fixed-height row where a stretching title stands between the menu button and the
 * others, the widgets left public for the owner to connect. Only the add button is wired here: its
 * click advances a shared tick, so the bar holds no pointer to a projects view. The title has no
 * text until the first sync, which must be called again whenever the view or the alert count
 * changes.
 */
#include "ui/shell/app_bar.h"

#include "core/navigation.h"
#include "core/records/sections.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/nav_model.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vexo {

AppBar::AppBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(2);
    menu = new GlyphButton(QStringLiteral("menu_rounded"), 22, 8, 10, this);
    menu->setObjectName(QStringLiteral("appBarMenu"));
    menu->setToolTip(QStringLiteral("Menu"));
    row->addWidget(menu);
    row->addSpacing(6);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("appBarTitle"));
    title->setFont(vFont(17, 700, true));
    row->addWidget(title, 1);
    add = new GlyphButton(QStringLiteral("add_rounded"), 22, 8, 10, this);
    add->setObjectName(QStringLiteral("appBarAdd"));
    add->setToolTip(QStringLiteral("New project"));
    row->addWidget(add);
    search = new GlyphButton(QStringLiteral("search_rounded"), 20, 9, 10, this);
    search->setObjectName(QStringLiteral("appBarSearch"));
    search->setToolTip(QStringLiteral("Search"));
    row->addWidget(search);
    bell = new GlyphButton(QStringLiteral("notifications_none_rounded"), 20, 9, 10, this);
    bell->setObjectName(QStringLiteral("appBarBell"));
    bell->setToolTip(QStringLiteral("Notifications"));
    row->addWidget(bell);
    // New project goes to whichever projects view listens; the other buttons are the shell's.
    connect(add, &QAbstractButton::clicked, this, [] { portalAddTick().advance(); });
}

void AppBar::sync(int index, int alerts)
{
    title->setText(viewLabel(index));
    // A hidden button gives up its place in the row, and the stretching title takes the width.
    add->setVisible(index == int(PortalSection::projects));
    bell->setBadge(alerts);
}

void AppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Vexo::bg2);
    // Drawn after the fill, in the bar's own last pixel row: y = 55 at the height of 56.
    p.fillRect(QRect(0, height() - 1, width(), 1), Vexo::line);
}

} // namespace vexo
