// The project page's BUILDS & RELEASES panel: a head with the number in progress and "New build",
// then a sideways row of build cards (in progress first, then released), or a hint when there
// are none. Its card taps and "+ task" go to the page, which opens the dialogs.
#pragma once

#include "core/records/projects.h"
#include "core/records/todos.h"
#include "ui/projects/glyph_view.h"
#include "ui/projects/panel_box.h"

class QLabel;
class QHBoxLayout;
class QPainter;
class QPushButton;
class QScrollArea;

namespace vexo {

// One build: label chip, platform, state, changelog preview and, in progress, its open tasks
// with "+ task". Painted; 230 × 92.
class BuildCard : public QWidget {
    Q_OBJECT
public:
    BuildCard(AppBuild build, int openTasks, QColor accent, QWidget *parent = nullptr);
    const AppBuild &build() const { return m_build; }
    QRect addTaskRect() const;
    QSize sizeHint() const override { return {230, 92}; }
    // What the card reads, top to bottom (tests).
    QStringList texts() const;

Q_SIGNALS:
    void tapped();
    void addTaskTapped();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    void paintCard(QPainter &p) const;

    AppBuild m_build;
    int m_openTasks;
    QColor m_accent;
    bool m_hover = false;
};

class ProjectBuildsPanel : public PanelBox {
    Q_OBJECT
public:
    explicit ProjectBuildsPanel(QWidget *parent = nullptr);
    void setProject(const Project &p);
    void setBuilds(const QList<AppBuild> &builds, const QList<Todo> &openTodos);

    QList<BuildCard *> cards() const;

Q_SIGNALS:
    void newBuildRequested();
    void buildTapped(AppBuild build);
    void addTaskRequested(AppBuild build);

private:
    QColor m_accent;
    GlyphView *m_icon;
    QLabel *m_inProgress;
    QPushButton *m_new;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
};

} // namespace vexo
