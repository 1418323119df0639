/*
 * Shows the navigation as a scrolling list of hand-painted rows under a fixed header. sync must
 * run before there are rows: it rebuilds them when the section order changes and otherwise only
 * moves the highlight. A clicked row reports its index through the drawer's onChoose, and the
 * owner decides where to go and when to close.
 */
#include "ui/shell/nav_drawer.h"

#include "ui/kit/icons.h"
#include "ui/kit/nav_model.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/shell/line_rule.h"
#include "ui/shell/logo_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {

class DrawerRow : public QWidget {
public:
    DrawerRow(int index, NavDrawer *drawer, QWidget *parent) : QWidget(parent), m_index(index), m_drawer(drawer)
    {
        setObjectName(QStringLiteral("drawer_") + (index == kSettingsIdx
                                                       ? QStringLiteral("settings") // lint: not a table (page name)
                                                       : sectionName(PortalSection(index))));
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    // Accepting the press makes this row receive the matching release and keeps the event from the
    // widgets behind it.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A release outside the row cancels the click, and without an onChoose handler nothing
        // happens.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_drawer->onChoose)
            m_drawer->onChoose(m_index);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The settings row is not drawn as current, even when its property says so.
        const bool current = property("current").toBool() && m_index != kSettingsIdx;
        if (current || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(current ? Vexo::panel2 : withAlphaF(Vexo::purpleHi, 0.07));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 10, 10);
        }
        p.setFont(iconFont(20));
        p.setPen(current ? Vexo::purpleHi : Vexo::muted);
        p.drawText(QRect(14, 0, 20, height()), Qt::AlignCenter, glyphText(viewIcon(m_index)));
        p.setFont(vFont(14, current ? 600 : 400));
        p.setPen(current ? Vexo::text : Vexo::muted);
        // The text starts at x 50, after margin 14, glyph 20 and gap 16; taking 60 from the width
        // leaves 10 px free on the right.
        p.drawText(QRect(14 + 20 + 16, 0, width() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   viewLabel(m_index));
    }

private:
    int m_index;
    NavDrawer *m_drawer;
};

} // namespace

NavDrawer::NavDrawer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navDrawer"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(18, 18, 12, 12);
    head->setSpacing(9);
    head->addWidget(new LogoTile(30, 8, 16, this));
    auto *t = new QLabel(QStringLiteral("VeXo Portal"), this);
    setTextRole(t, TextRole::titleMedium);
    head->addWidget(t, 1);
    lay->addLayout(head);
    m_scroll = kit::scrollArea(nullptr, this);
    lay->addWidget(m_scroll, 1);
}

void NavDrawer::sync(const QList<PortalSection> &order, int index)
{
    // The section names serve as a fingerprint of the order, so an unchanged order keeps its rows
    // and the scroll position.
    QStringList key;
    for (PortalSection s : order)
        key << sectionName(s);
    if (key != m_key) {
        m_key = key;
        auto *list = new QWidget;
        auto *col = new QVBoxLayout(list);
        col->setContentsMargins(8, 0, 8, 12);
        col->setSpacing(0);
        // The old rows go away with the old list when setWidget replaces it, so their pointers
        // must be dropped before the new ones are added.
        m_rows.clear();
        for (PortalSection s : order) {
            // This section gets no row, though its name still counts in the key.
            if (s == PortalSection::gaming)
                continue;
            col->addWidget(makeRow(int(s), list));
        }
        auto *rule = new LineRule(Qt::Horizontal, list);
        col->addSpacing(6);
        col->addWidget(rule);
        col->addSpacing(6);
        col->addWidget(makeRow(kSettingsIdx, list));
        col->addStretch(1);
        m_scroll->setWidget(list);
    }
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        it.value()->setProperty("current", it.key() == index);
        // Setting a dynamic property does not repaint a widget, so each row is told to.
        it.value()->update();
    }
}

// Registers the row under its index, which is how sync later finds the one to highlight.
QWidget *NavDrawer::makeRow(int index, QWidget *parent)
{
    auto *row = new DrawerRow(index, this, parent);
    m_rows.insert(index, row);
    return row;
}

} // namespace vexo
