// The Sections card: every section but the dashboard in its sidebar group, each with whether
// it is available right now, its switch and its daily window; rows move within their group by
// dragging (a handle on a wide window, a long press on a narrow one).
#pragma once

#include "core/records/sections.h"
#include "ui/settings/settings_data.h"

#include <QHash>
#include <QList>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace vexo {

class SectionRow;
class SettingsScreen;

// The order after moving the group's section at `from` to `to` (positions within the group,
// `to` counted after the move, clamped); only that group's slots of `order` change. None when
// `from` is not a position of the group or the section would stay where it is.
std::optional<QList<PortalSection>> reorderInGroup(const QList<PortalSection> &order, NavGroup group, int from, int to);
// "Gaming — available FROM"
QString windowPickerHelp(PortalSection section, bool from);

// The sections of one group, in the user's order; the rows can be dragged within the group.
class SectionGroupList : public QWidget {
    Q_OBJECT
public:
    SectionGroupList(NavGroup group, QWidget *parent = nullptr);
    NavGroup group() const { return m_group; }
    // Lays out the given rows in this order (the rows stay owned by the list).
    void setRows(const QList<SectionRow *> &rows);
    const QList<SectionRow *> &rows() const { return m_rows; }
    void setNarrow(bool narrow);
    // The position a row dropped at `y` takes among the other rows.
    int dropIndexAt(int y, int dragged) const;

Q_SIGNALS:
    void moved(NavGroup group, int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void startDrag(int index);
    void relayout();
    void showRows();

    NavGroup m_group;
    bool m_narrow = false;
    int m_pressed = -1;
    QTimer *m_longPress;
    QVBoxLayout *m_col;
    QLabel *m_empty;
    QList<SectionRow *> m_rows;
    QList<QWidget *> m_holders;
    QList<QWidget *> m_handles;
};

class SectionsCard : public QWidget {
    Q_OBJECT
public:
    explicit SectionsCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    // The picker of one end of a window, none when cancelled; the second one stores the window
    // through `save`. Tests put a scripted one in place.
    using TimePicker = std::function<QCoro::Task<std::optional<QTime>>(QWidget *, QString help, QTime initial,
                                                                       std::function<QCoro::Task<>(QTime)> save)>;
    static TimePicker &pickTime();

    const QHash<PortalSection, SectionRule> &rules() const { return m_rules; }
    const QList<PortalSection> &order() const { return m_order; }
    SectionRow *row(PortalSection section) const { return m_rowsBySection.value(section); }
    SectionGroupList *groupList(NavGroup group) const;
    // Draws every row's availability at this time (the clock's, when not given).
    void redraw(std::optional<QTime> now = std::nullopt);

    QCoro::Task<> reorderWithinGroup(NavGroup group, int from, int to);
    QCoro::Task<> setSectionEnabled(PortalSection section, bool on);
    QCoro::Task<> pickWindow(PortalSection section);
    QCoro::Task<> clearWindow(PortalSection section);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    SectionRule ruleOf(PortalSection section) const;
    QCoro::Task<> save(PortalSection section, SectionRule rule);
    void placeRows();

    SettingsScreen *m_page;
    QHash<PortalSection, SectionRule> m_rules;
    QList<PortalSection> m_order;
    QHash<PortalSection, SectionRow *> m_rowsBySection;
    QList<SectionGroupList *> m_groups;
    int m_narrow = -1;
};

} // namespace vexo
