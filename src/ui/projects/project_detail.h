// One project's page, shown by the projects section in place of its grid: the header card, the
// builds panel, the to-dos panel with the project's reminders and the notes panel. The page owns
// what they show: six reads (open and done to-dos, notes, reminders, builds, files) made together
// on every write that touches them and on every reminder tick, and the store figures, which
// arrive on their own and never hold the lists back.
#pragma once

#include "ui/projects/kanban_full_dialog.h"
#include "ui/projects/project_page_data.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class ProjectBuildsPanel;
class ProjectFilesPanel;
class ProjectHeaderCard;
class ProjectNotesPanel;
class ProjectTodosPanel;

class ProjectDetail : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDetail(QWidget *parent = nullptr);

    // The section hands the project on every load; another id starts the page afresh.
    void setProject(const Project &p);
    const Project &project() const { return m_project; }

    // ---- state ----
    const ProjectPageSnapshot &snapshot() const { return m_snap; }
    bool loaded() const { return m_loaded; }
    int applied() const { return m_applied; }
    const std::optional<StoreStatsData> &stats() const { return m_stats; }
    bool kanban() const { return m_kanban; }
    bool showDone() const { return m_showDone; }
    bool narrow() const { return m_narrow.value_or(false); }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void apply(ProjectPageSnapshot s);
    void applyStats(const std::optional<StoreStatsData> &stats, bool keepWhenAbsent);
    // The refresh control: figures fetched anew; an absent result hides the row.
    QCoro::Task<> refreshStats();
    // The to-dos panel's controls.
    void setShowDone(bool on);
    QCoro::Task<> setKanban(bool on);
    QCoro::Task<> moveCard(Todo todo, QString key);
    QCoro::Task<> quickAdd();
    // The build dialog (none: a new build) and the new-task dialog; complete when they close.
    QCoro::Task<> editBuild(std::optional<AppBuild> build);
    QCoro::Task<> addBuildTask(AppBuild build);
    // The board over the whole window; completes when it closes.
    QCoro::Task<> openKanbanFull();

    // ---- views (tests, screenshots) ----
    ProjectHeaderCard *header() const { return m_header; }
    KanbanFullDialog *fullBoard() const { return m_full; }

Q_SIGNALS:
    void backRequested();
    void editRequested();
    void runRequested();
    void linkRequested(QString target);
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> readKanban(qint64 id);
    QCoro::Task<> fetchStats(Project p);
    void applyMode(bool narrow);
    void clearLists();
    void refreshTodos();

    Project m_project;
    ProjectPageSnapshot m_snap;
    std::optional<StoreStatsData> m_stats;
    bool m_loaded = false;
    int m_applied = 0;
    bool m_kanban = false;
    bool m_showDone = false;
    std::optional<bool> m_narrow;

    ScreenBinding *m_binding = nullptr;
    QStackedLayout *m_stack;
    QWidget *m_wide;
    QVBoxLayout *m_wideCol;
    QScrollArea *m_scroll;
    QVBoxLayout *m_narrowCol;
    ProjectHeaderCard *m_header;
    ProjectNotesPanel *m_notes;
    ProjectTodosPanel *m_todos;
    ProjectBuildsPanel *m_builds;
    ProjectFilesPanel *m_files;
    QPointer<KanbanFullDialog> m_full;
};

} // namespace vexo
