// A game's cover with its name; grows and shows a play button under the pointer.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vexo {

// A game's cover with its name; grows and shows a play button under the pointer.
class QuickLaunchTile : public QWidget {
    Q_OBJECT
public:
    QuickLaunchTile(const QString &name, const QString &imagePath, std::function<void()> onTap,
                    QWidget *parent = nullptr);
    // Diameter of the play button for a tile of this size.
    static int playSize(const QSize &tile);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QString m_name;
    QString m_imagePath;
    std::function<void()> m_onTap;
    bool m_hover = false;
    QPixmap m_cover;
};

} // namespace vexo
