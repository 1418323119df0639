// The filter bar of a section on a narrow window: a sideways-scrolling row of leading views,
// the section's add button, and a toggle that folds a panel of filters open. The panel's state
// is remembered per section under `settingKey`.
#pragma once

#include <QWidget>

class QToolButton;

namespace vexo {

class VMobileFilters : public QWidget {
    Q_OBJECT
public:
    VMobileFilters(const QString &settingKey, const QList<QWidget *> &leading, QWidget *trailing,
                   const QList<QWidget *> &filters, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    QToolButton *toggleButton() const { return m_toggle; }
    void toggle();

private:
    void applyOpen();

    QString m_key;
    bool m_open = false;
    QToolButton *m_toggle = nullptr;
    QWidget *m_panel = nullptr;
};

} // namespace vexo
