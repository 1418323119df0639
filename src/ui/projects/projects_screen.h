// The Projects section: every project as a card in a grid that the user filters by category
// and platform and draws in one of three card styles, or one project's page in its place. It
// answers the shell's two requests: portalNavProject (open one project; pending until a load
// finds it) and portalAddTick (open the new-project editor).
#pragma once

#include "ui/projects/projects_data.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class LivePill;
class ProjectDetail;
class ProjectGridView;
class StylePicker;
class VFilterChip;

class ProjectsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsScreen(QWidget *parent = nullptr);

    // ---- state ----
    const ProjectsSnapshot &snapshot() const { return m_snap; }
    bool loaded() const { return m_loaded; }
    int applied() const { return m_applied; }
    CardStyle cardStyle() const { return m_style; }
    const ProjectFilter &filter() const { return m_filter; }
    QList<Project> filtered() const;
    std::optional<qint64> selectedId() const { return m_selected; }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void setCategoryFilter(std::optional<QString> value);
    void setPlatformFilter(std::optional<QString> value);
    void chooseStyle(CardStyle style);
    void select(std::optional<qint64> id);
    // The editor for `project`, or for a new project; completes when it closes.
    QCoro::Task<> editProject(std::optional<Project> project);
    QCoro::Task<> run(qint64 id);
    void openLink(const QString &target);
    // Shows a finished load (the loader calls it; tests and the benchmark too).
    void apply(ProjectsSnapshot s);

    // ---- views (tests, screenshots) ----
    ProjectGridView *grid() const { return m_grid; }
    const QList<VFilterChip *> &categoryChips() const { return m_chips; }
    bool showingDetail() const;

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void onNavProject();
    void refreshGrid();
    void refreshFilters();
    void refreshDetail();
    void applyMode(bool mobile);
    void fitFilterBar();
    QCoro::Task<> storeStyle(CardStyle style);

    ScreenBinding *m_binding = nullptr;
    ProjectsSnapshot m_snap;
    bool m_loaded = false;
    bool m_styleRead = false;
    int m_applied = 0;
    CardStyle m_style = CardStyle::card;
    ProjectFilter m_filter;
    std::optional<qint64> m_selected;
    std::optional<bool> m_mobile;
    QList<Tag> m_chipTags;
    QStringList m_platforms;
    QStringList m_platformSources; // each project's platform text, whose tags m_platforms lists

    QStackedWidget *m_pages;
    QWidget *m_gridPage;
    QVBoxLayout *m_gridCol;
    QWidget *m_wideHeader;
    QHBoxLayout *m_wideRow;
    QWidget *m_narrowHeader;
    QHBoxLayout *m_narrowRow;
    QLabel *m_title;
    LivePill *m_pill;
    StylePicker *m_picker;
    QPushButton *m_new;
    QScrollArea *m_barScroll;
    QHBoxLayout *m_chipRow;
    QList<VFilterChip *> m_chips;
    QComboBox *m_platform;
    QSpacerItem *m_barGap;
    QLabel *m_counter;
    QStackedWidget *m_gridStack;
    QLabel *m_state;
    QLabel *m_empty;
    ProjectGridView *m_grid;
    ProjectDetail *m_detail;
};

// A message at the bottom of the window; on the error colour when `error`.
void showProjectSnack(QWidget *anchor, const QString &text, int ms, bool error);
// Ends the plain message that is showing, if any, so the next comes up at once.
void hideProjectSnack(QWidget *anchor);

} // namespace vexo
