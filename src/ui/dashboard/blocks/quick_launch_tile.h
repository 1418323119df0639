// A game's cover with its name; grows and shows a play button under the pointer.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVariantAnimation;

namespace vexo {

// A game's cover with its name; grows and shows a play button under the pointer.
class QuickLaunchTile : public QWidget {
    Q_OBJECT
public:
    QuickLaunchTile(const QString &name, const QString &imagePath, std::function<void()> onTap,
                    QWidget *parent = nullptr);
    // Diameter of the play button for a tile of this size.
    static int playSize(const QSize &tile);
    // 0 at rest, 1 under the pointer; eased in both directions.
    double hoverProgress() const { return m_hoverT; }
    double playProgress() const { return m_playT; }
    // The name as painted at `width`: at most two lines, the last one elided.
    static QStringList nameLines(const QString &name, int width);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QString m_name;
    QString m_imagePath;
    std::function<void()> m_onTap;
    void animateTo(bool hover);
    bool m_hover = false;
    double m_hoverT = 0; // scale, border, veil, name and badge
    double m_playT = 0;  // the play button's scale, with a slight overshoot
    QVariantAnimation *m_hoverAnim;
    QVariantAnimation *m_playAnim;
    QPixmap m_cover;
};

} // namespace vexo
