// The dashboard section: greeting header, the edit switch, and the grid of 26 blocks. It owns
// the layout (stored in dash_layout_v1) and the data of every block that shows stored data, read
// in one pass by its loader (dash_data.h). After a burst of writes it reads again only the parts
// of its pass whose tables were touched, and hands the new pass only to the blocks that show
// those parts (the pass started last is the one shown).
#pragma once

#include "core/settings/dashboard_settings.h"
#include "ui/dashboard/blocks/snapshot_block.h"
#include "ui/dashboard/dash_layout.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vexo {

class DashGrid;
class ScreenBinding;

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget *parent = nullptr);

    DashGrid *grid() const { return m_grid; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    void resetLayout();
    // One block's body, made now when the grid has not needed it yet.
    QWidget *block(const QString &key);
    SnapshotPtr snapshot() const { return m_snapshot; }
    ScreenBinding *binding() const { return m_binding; }
    // Passes applied so far (tests, benchmark).
    int applied() const { return m_applied; }
    // Applies a finished pass (the binding calls it; tests and the benchmark too); only the blocks
    // that show one of `parts` are rebuilt.
    void apply(SnapshotPtr s, quint32 parts = kAllDashParts);
    // The parts of the pass each built-in block shows.
    static quint32 blockParts(const QString &key);

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    DashAsk ask() const;
    void onLayoutChanged(const QList<DashBlock> &blocks);
    void refreshHeader();
    QWidget *makeBlock(const QString &key, QWidget *parent);

    QLabel *m_greeting;
    QLabel *m_date;
    QPushButton *m_reset;
    QPushButton *m_edit;
    DashGrid *m_grid;
    QList<DashBlock> m_layout;
    bool m_editing = false;
    bool m_settingsRead = false;
    QString m_sort = QString::fromLatin1(dash_settings::kTodoSort.fallback);
    bool m_showDone = true;
    QHash<QString, QWidget *> m_contents;
    QList<QPair<QString, SnapshotBlock *>> m_builtIn;
    SnapshotPtr m_snapshot;
    ScreenBinding *m_binding;
    int m_applied = 0;
};

} // namespace vexo
