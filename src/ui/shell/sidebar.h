// The navigation column of wide windows. It keeps no state of its own: the shell hands it a
// snapshot of its state on every refresh and acts on its signals.
#pragma once

#include "core/records/sections.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace vexo {

class GlyphButton;
class LogoTile;
class NavItem;
class GroupBlock;

struct SidebarState {
    QList<PortalSection> order;
    QHash<PortalSection, SectionRule> rules;
    bool compact = false;
    QSet<QString> folded;
    int alertCount = 0;
    bool canGoBack = false;
    int index = 0;
    QDateTime now;
    std::function<bool(PortalSection)> allowed; // the focus timer's block
};

class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 218;
    static constexpr int kCompactWidth = 62;

    explicit Sidebar(QWidget *parent = nullptr);
    void setState(const SidebarState &state);
    const SidebarState &state() const { return m_state; }

    // Tests: the item of a view index (17 is Settings), or null when not drawn.
    QWidget *itemFor(int index) const;
    QWidget *groupHeader(NavGroup g) const;
    QString clockText() const;

Q_SIGNALS:
    void itemTapped(int index); // a section or Settings
    void backTapped();
    void searchTapped();
    void bellTapped();
    void compactTapped();
    void groupTapped(NavGroup group);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuildList();
    void refreshItems();
    void placeHeader();
    QString structureKey() const;

    SidebarState m_state;
    QString m_builtKey;
    QWidget *m_header = nullptr;
    LogoTile *m_logo = nullptr;
    LogoTile *m_logoSmall = nullptr;
    QLabel *m_title = nullptr;
    GlyphButton *m_back = nullptr;
    GlyphButton *m_search = nullptr;
    GlyphButton *m_bell = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QHash<int, NavItem *> m_items;
    QHash<NavGroup, GroupBlock *> m_groups;
    NavItem *m_settings = nullptr;
    QLabel *m_clock = nullptr;
    GlyphButton *m_widthSwitch = nullptr;
};

} // namespace vexo
