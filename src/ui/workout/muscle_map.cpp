/*
 * Draws a front and a back figure from tables of ellipses and finds the muscle under the pointer
 * from the same tables. MuscleMap holds the counts, the highlight and the hovered key; BodyPair
 * paints from them and reports the muscle under the mouse through hover(). The tables use a 100 ×
 * 220 box, which is stretched to a 130 × 280 figure, and the pair is then shrunk to the widget's
 * width. Painting and hit testing have to apply the same steps, or the pointer would name a muscle
 * beside the one it is on.
 */
#include "ui/workout/muscle_map.h"

#include "core/text_lists.h"
#include "ui/kit/theme.h"
#include "ui/widgets/flow_layout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vexo {

namespace {

// At full scale the pair takes 2 × 130 + 18 = 278 px across and 280 + 18 = 298 px down, captions
// included.
constexpr double kFigW = 130, kFigH = 280, kGap = 18, kCaption = 18;
// The same factors as sx and sy in paintBody(), which works them out from kFigW and kFigH. A new
// figure size must reach both places.
constexpr double kSx = 1.3, kSy = 280.0 / 220.0;
const QColor kOrange = QColor::fromRgba(0xFFFF9F43);

struct Oval {
    double left, top, width, height;
};
// Left, top, width and height in the 100 × 220 box. The head is not among them: paintBody() draws
// it as a circle.
const Oval kSilhouette[] = {{44, 28, 12, 10}, {27, 33, 46, 46},  {31, 60, 38, 40}, {13, 36, 17, 48},
                            {70, 36, 17, 48}, {10, 76, 13, 30},  {77, 76, 13, 30}, {30, 95, 19, 60},
                            {51, 95, 19, 60}, {32, 145, 15, 45}, {53, 145, 15, 45}};

} // namespace

// Order matters where ellipses overlap: paintBody() paints a later one on top, while muscleAt()
// answers with the earlier one. A key may stand for several ellipses, which then share one count
// and one highlight.
const QList<MuscleRegion> &MuscleMap::regions(bool back)
{
    static const QList<MuscleRegion> front = {
        {"shoulders", 19, 37, 17, 14, -0.3}, {"shoulders", 64, 37, 17, 14, 0.3},  {"chest", 30, 42, 20, 16, 0.18},
        {"chest", 50, 42, 20, 16, -0.18},    {"biceps", 16, 55, 12, 23, 0.12},    {"biceps", 72, 55, 12, 23, -0.12},
        {"forearms", 12, 79, 10, 24, 0.18},  {"forearms", 78, 79, 10, 24, -0.18}, {"abs", 39, 62, 11, 10, 0},
        {"abs", 50, 62, 11, 10, 0},          {"abs", 39, 72, 11, 10, 0},          {"abs", 50, 72, 11, 10, 0},
        {"abs", 39, 82, 11, 11, 0},          {"abs", 50, 82, 11, 11, 0},          {"obliques", 29, 63, 9, 27, 0.28},
        {"obliques", 62, 63, 9, 27, -0.28},  {"quads", 33, 100, 13, 40, 0.05},    {"quads", 54, 100, 13, 40, -0.05},
        {"calves", 33, 149, 12, 34, 0.05},   {"calves", 55, 149, 12, 34, -0.05},
    };
    static const QList<MuscleRegion> rear = {
        {"traps", 37, 32, 26, 15, 0},          {"traps", 43, 42, 14, 12, 0},
        {"shoulders", 19, 38, 15, 13, -0.3},   {"shoulders", 66, 38, 15, 13, 0.3},
        {"back", 29, 48, 18, 27, 0.22},        {"back", 53, 48, 18, 27, -0.22},
        {"triceps", 16, 55, 12, 23, 0.12},     {"triceps", 72, 55, 12, 23, -0.12},
        {"forearms", 12, 79, 10, 24, 0.18},    {"forearms", 78, 79, 10, 24, -0.18},
        {"lowerback", 40, 74, 9, 16, 0},       {"lowerback", 51, 74, 9, 16, 0},
        {"glutes", 33, 90, 17, 17, 0.1},       {"glutes", 50, 90, 17, 17, -0.1},
        {"hamstrings", 33, 109, 13, 37, 0.05}, {"hamstrings", 54, 109, 13, 37, -0.05},
        {"calves", 33, 148, 13, 26, 0.05},     {"calves", 54, 148, 13, 26, -0.05},
        {"calves", 34, 170, 11, 14, 0.05},     {"calves", 55, 170, 11, 14, -0.05},
    };
    return back ? rear : front;
}

// Zero and negative counts give the dim fill, and everything from 3 up shares the last one. Apart
// from the orange, the colours are read from the theme at each call, so a repaint is enough after
// a theme change.
QColor MuscleMap::fillFor(int count)
{
    if (count <= 0)
        return withAlphaF(Vexo::bg2, 0.45);
    if (count == 1)
        return withAlphaF(Vexo::ok, 0.88);
    if (count == 2)
        return withAlphaF(kOrange, 0.88);
    return withAlphaF(Vexo::err, 0.88);
}

std::optional<QString> MuscleMap::muscleAt(const QPointF &pos, bool back)
{
    for (const MuscleRegion &m : regions(back)) {
        // nx and ny are distances from the centre measured in half axes, so a sum of squares of 1
        // is the drawn edge. The limit of 1.15 reaches about 1.07 times as far: a chest ellipse
        // with a half width of 13 px is hit up to 13.9 px from its centre.
        const double nx = (pos.x() - kSx * (m.left + m.width / 2)) / (kSx * m.width / 2);
        const double ny = (pos.y() - kSy * (m.top + m.height / 2)) / (kSy * m.height / 2);
        if (nx * nx + ny * ny <= 1.15)
            return QString::fromLatin1(m.key);
    }
    return std::nullopt;
}

// The two figures side by side with their captions, scaled down to the width it is given.
class BodyPair : public QWidget {
public:
    explicit BodyPair(MuscleMap *map) : QWidget(map), m_map(map)
    {
        setObjectName(QStringLiteral("bodies"));
        // Without tracking, Qt sends move events only while a button is held, and plain hovering
        // would name nothing.
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Stays at 1 from 278 px up, so a wider widget does not enlarge the figures; at 139 px it is
    // 0.5.
    double scale() const { return std::min(1.0, width() / (2 * kFigW + kGap)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // The factor of scale(), but for the width the layout asks about instead of the current
        // one. Rounding up keeps the captions whole: 200 px across needs 214.4, so 215.
        return int(std::ceil((kFigH + kCaption) * std::min(1.0, w / (2 * kFigW + kGap))));
    }
    QSize sizeHint() const override { return {int(2 * kFigW + kGap), int(kFigH + kCaption)}; }
    QSize minimumSizeHint() const override { return {120, 80}; }
    // Half of the width left over, so the pair is centred: 61 px in a widget 400 px wide, and 0
    // when it is 278 px or narrower.
    QPointF origin() const { return {(width() - (2 * kFigW + kGap) * scale()) / 2, 0}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved before it is scaled, so the origin counts in widget pixels. mouseMoveEvent()
        // undoes this in reverse, subtracting first and then dividing.
        p.translate(origin());
        p.scale(scale(), scale());
        for (const bool back : {false, true}) {
            p.save();
            p.translate(back ? kFigW + kGap : 0, 0);
            paintBody(p, back);
            p.setPen(Vexo::faint);
            QFont f = vFont(10, QFont::Bold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
            p.setFont(f);
            p.drawText(QRectF(0, kFigH, kFigW, kCaption), Qt::AlignCenter,
                       back ? QStringLiteral("BACK") : QStringLiteral("FRONT"));
            p.restore();
        }
    }
    void paintBody(QPainter &p, bool back)
    {
        const double sx = kFigW / 100, sy = kFigH / 220;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(Vexo::panel2, 0.5));
        // Both radii use sx, which keeps the head round although the box is stretched differently
        // across and down.
        p.drawEllipse(QPointF(50 * sx, 17 * sy), 12.5 * sx, 12.5 * sx);
        for (const Oval &o : kSilhouette)
            p.drawEllipse(QRectF(o.left * sx, o.top * sy, o.width * sx, o.height * sy));
        for (const MuscleRegion &m : MuscleMap::regions(back)) {
            const QString key = QString::fromLatin1(m.key);
            // A muscle that is missing from the counts is painted like one with a count of 0.
            p.setBrush(MuscleMap::fillFor(m_map->m_counts.value(key, 0)));
            p.setPen(m_map->m_highlight.contains(key) ? QPen(Qt::white, 2) : QPen(withAlphaF(Vexo::line, 0.8), 0.8));
            // Each ellipse is turned about its own centre. Without the save and restore the moves
            // and turns would add up from one region to the next.
            p.save();
            p.translate(sx * (m.left + m.width / 2), sy * (m.top + m.height / 2));
            p.rotate(qRadiansToDegrees(m.rotation));
            p.drawEllipse(QPointF(0, 0), sx * m.width / 2, sy * m.height / 2);
            p.restore();
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPointF local = (e->position() - origin()) / scale();
        std::optional<QString> key;
        // The captions and the gap between the figures belong to no muscle, so the key stays empty
        // there. The back figure starts at x = 148, which is taken off because muscleAt() expects
        // a figure's own coordinates.
        if (local.y() >= 0 && local.y() < kFigH) {
            if (local.x() >= 0 && local.x() < kFigW)
                key = MuscleMap::muscleAt(local, false);
            else if (local.x() >= kFigW + kGap && local.x() < 2 * kFigW + kGap)
                key = MuscleMap::muscleAt(local - QPointF(kFigW + kGap, 0), true);
        }
        m_map->hover(key);
    }
    // No move event follows once the pointer is outside, so the last name has to be cleared here.
    void leaveEvent(QEvent *) override { m_map->hover(std::nullopt); }

private:
    MuscleMap *m_map;
};

MuscleMap::MuscleMap(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_bodies = new BodyPair(this);
    col->addWidget(m_bodies);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("muscleHover"));
    m_label->setAlignment(Qt::AlignCenter);
    // Fixed, so that the legend below doesn't jump when a name appears or goes.
    m_label->setFixedHeight(16);
    m_label->setFont(vFont(11.5, QFont::Bold));
    col->addWidget(m_label);
    auto *legendBox = new QWidget;
    auto *legend = new FlowLayout(12, 6, false, legendBox);
    legend->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *text;
        int count;
    } entries[] = {{"1 exercise", 1}, {"2 exercises", 2}, {"3+ exercises", 3}};
    // The legend takes its colours from fillFor() as well, so they follow any change made there;
    // the 3 stands for all higher counts.
    for (const auto &e : entries) {
        auto *entry = new QWidget;
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto *dot = new QWidget;
        dot->setFixedSize(10, 10);
        row->addWidget(dot);
        auto *text = new QLabel(QString::fromLatin1(e.text));
        text->setFont(vFont(10.5));
        row->addWidget(text);
        const int count = e.count;
        onTheme(entry, [dot, text, count] {
            QColor c = fillFor(count);
            c.setAlphaF(1);
            dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(c.name()));
            text->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::faint.name()));
        });
        legend->addWidget(entry);
    }
    col->addWidget(legendBox, 0, Qt::AlignHCenter);
    // Room beyond what the width asks for goes below: the figures keep the height of their width.
    // That height comes from the layout's height for width, never from a height fixed on resize,
    // which a scroll area fitting the map to its width would read back as the map's minimum and
    // flip its bar on and off without end.
    col->addStretch(1);
    // The label's colour is text in a style sheet and has to be written again, while the figures
    // read theirs as they paint and need only a repaint.
    onTheme(this, [this] {
        m_label->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::purpleHi.name()));
        m_bodies->update();
    });
}

void MuscleMap::setCounts(const QMap<QString, int> &counts)
{
    // An equal map causes no repaint, so the same counts can be passed in again at little cost.
    if (counts == m_counts)
        return;
    m_counts = counts;
    m_bodies->update();
}

void MuscleMap::setHighlight(const QSet<QString> &highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    m_bodies->update();
}

QString MuscleMap::hoveredText() const { return m_label->text(); }

void MuscleMap::hover(std::optional<QString> key)
{
    // Mouse moves arrive in quick succession; the label is touched only when the key changes, and
    // going from one ellipse to another of the same muscle is no change.
    if (key == m_hovered)
        return;
    m_hovered = key;
    m_label->setText(key ? muscleLabel(*key) : QString());
}

} // namespace vexo
