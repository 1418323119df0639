// Base of the dashboard's blocks that load their own data: a column rebuilt whenever that data
// changes, reloaded by its own LiveReload for the tables it names.
#pragma once

#include "ui/live_reload.h"

#include <QSize>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace vexo {

class SelfBlock : public QWidget {
    Q_OBJECT
public:
    // `reads`: the tables (or "settings/<key>") whose writes reload the block; none: it reloads
    // itself only after its own writes.
    SelfBlock(QStringList reads, QWidget *parent);
    LiveReload *reload() const { return m_reload; }

protected:
    virtual void load(quint64 generation) = 0;
    virtual void rebuild() = 0;
    void resizeEvent(QResizeEvent *) override;
    // Rebuild when the block's height or width crosses one of these.
    virtual bool layoutDependsOnSize() const { return false; }
    QVBoxLayout *m_col;
    LiveReload *m_reload;
    QSize m_builtFor;
};

} // namespace vexo
