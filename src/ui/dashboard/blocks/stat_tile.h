// A count tile of the progress block: the count in large figures with a hint that it opens a
// list, the label under it. The count is never cut: it is drawn smaller until all of it fits,
// as amounts are, and the tile is wide enough for it at kMinCountPx and for its whole label.
#pragma once

#include <QFont>
#include <QWidget>
#include <functional>

namespace vexo {

class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString &label, qint64 count, std::function<void()> onTap, QWidget *parent = nullptr);

    // "59,857": digits grouped in thousands.
    static QString countText(qint64 count);
    const QString &countText() const { return m_count; }
    // Where the count goes, and the font it is drawn in there.
    QRect countRect() const;
    QFont countFont() const;
    // Where the label goes, its font, and what of it is drawn there.
    QRect labelRect() const;
    static QFont labelFont();
    QString shownLabel() const;

    static constexpr double kMinCountPx = 8.5;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString m_label, m_count;
    std::function<void()> m_onTap;
    bool m_hover = false;
};

} // namespace vexo
