// The dashboard section: greeting header, the edit switch, and the grid of 26 blocks. It owns
// the layout (stored in dash_layout_v1) and the data of its thirteen built-in blocks, which it
// reads in one pass whenever the store changes (one pass per burst of writes; the pass started
// last is the one shown).
#pragma once

#include "ui/dashboard/builtin_blocks.h"
#include "ui/dashboard/dash_kit.h"
#include "ui/dashboard/dash_layout.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vexo {

class DashGrid;

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget *parent = nullptr);

    DashGrid *grid() const { return m_grid; }
    const QList<DashBlock> &layoutBlocks() const { return m_layout; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    void resetLayout();
    QWidget *block(const QString &key) const { return m_contents.value(key); }
    SnapshotPtr snapshot() const { return m_snapshot; }
    dashkit::Coalesced *reloader() const { return m_reload; }
    // Passes applied so far (tests, benchmark).
    int applied() const { return m_applied; }
    // Applies a finished pass (the loader calls it; tests and the benchmark too).
    void apply(SnapshotPtr s, quint64 generation);

Q_SIGNALS:
    void snapshotApplied();

private:
    void load(quint64 generation);
    void onLayoutChanged(const QList<DashBlock> &blocks);
    void refreshHeader();

    QLabel *m_greeting;
    QLabel *m_date;
    QPushButton *m_reset;
    QPushButton *m_edit;
    DashGrid *m_grid;
    QList<DashBlock> m_layout;
    bool m_editing = false;
    bool m_settingsRead = false;
    QString m_sort = QStringLiteral("manual");
    QHash<QString, QWidget *> m_contents;
    QList<SnapshotBlock *> m_builtIn;
    SnapshotPtr m_snapshot;
    dashkit::Coalesced *m_reload;
    int m_applied = 0;
};

} // namespace vexo
