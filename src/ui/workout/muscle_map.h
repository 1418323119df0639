// A front and a back figure whose muscle regions are coloured by how many of the day's exercises
// work them; hovering a region names it, and highlighted muscles are outlined.
#pragma once

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QWidget>
#include <optional>

class QLabel;

namespace vexo {

// One region of a figure, in design units of a 100 × 220 box; rotation in radians.
struct MuscleRegion {
    const char *key;
    double left, top, width, height, rotation;
};

class MuscleMap : public QWidget {
    Q_OBJECT
public:
    explicit MuscleMap(QWidget *parent = nullptr);

    void setCounts(const QMap<QString, int> &counts);
    void setHighlight(const QSet<QString> &highlight);
    std::optional<QString> hovered() const { return m_hovered; }
    QString hoveredText() const;

    static const QList<MuscleRegion> &regions(bool back);
    // The fill of a region worked by `count` exercises.
    static QColor fillFor(int count);
    // The first region of the side's table whose slightly enlarged, unrotated ellipse holds
    // `pos` (in the 130 × 280 figure's own coordinates).
    static std::optional<QString> muscleAt(const QPointF &pos, bool back);

private:
    friend class BodyPair;
    void hover(std::optional<QString> key);

    QMap<QString, int> m_counts;
    QSet<QString> m_highlight;
    std::optional<QString> m_hovered;
    QWidget *m_bodies;
    QLabel *m_label;
};

} // namespace vexo
