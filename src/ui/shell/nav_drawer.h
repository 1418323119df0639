// The narrow layout's start drawer: every section of the user's order but Gaming, then Settings.
// It lists switched-off sections too; the shell's fallback answers those.
#pragma once

#include "core/records/sections.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace vexo {

class NavDrawer : public QWidget {
public:
    explicit NavDrawer(QWidget *parent = nullptr);
    // Called with the view index of the row the user chose.
    std::function<void(int)> onChoose;

    // Rebuilds the rows when the order changed and marks the current view.
    void sync(const QList<PortalSection> &order, int index);

private:
    QWidget *makeRow(int index, QWidget *parent);

    QScrollArea *m_scroll;
    QStringList m_key;
    QHash<int, QWidget *> m_rows;
};

} // namespace vexo
