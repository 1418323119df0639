// The filter bar of a section on a narrow window: a sideways-scrolling row of leading views,
// the section's add button, and a toggle that folds a panel of filters open. The panel's state
// is remembered per section in `open`.
#pragma once

#include "core/settings/setting.h"

#include <QWidget>

class QToolButton;

namespace vexo {

class VMobileFilters : public QWidget {
    Q_OBJECT
public:
    VMobileFilters(settings::Setting<bool> open, const QList<QWidget *> &leading, QWidget *trailing,
                   const QList<QWidget *> &filters, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    void toggle();

private:
    void applyOpen();

    settings::Setting<bool> m_setting;
    bool m_open = false;
    QToolButton *m_toggle = nullptr;
    QWidget *m_panel = nullptr;
};

} // namespace vexo
