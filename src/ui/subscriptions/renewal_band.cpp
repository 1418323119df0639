#include "ui/subscriptions/renewal_band.h"

#include "core/money.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/section_loader.h"
#include "ui/widgets/money_text.h"

#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace vexo {

VColor subsDueColor(int days)
{
    if (days <= 7)
        return VColor::err;
    return days <= 30 ? VColor::warn : VColor::muted;
}

namespace {
constexpr int kPad = 12, kHead = 22, kChipH = 30, kGap = 8, kNameMax = 180;
const QString kYearly = QStringLiteral("YEARLY");

QFont nameFont() { return vFont(12.5, QFont::DemiBold); }
QFont smallFont() { return vFont(11.5); }
QFont dueFont() { return vFont(11.5, QFont::Bold); }
QFont badgeFont() { return vFont(8.5, QFont::Bold); }
} // namespace

const int SubsBand::kThreeLines = kPad + kHead + 6 + 3 * kChipH + 2 * kGap + kPad;

SubsBand::SubsBand(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("subsBand"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
}

namespace {
// Chip widths from cached per-character advances: shaping every name, price and due text of a
// long band costs tens of milliseconds per reload, while the sum of character advances is as
// wide as the shaped text or a little wider (kerning only narrows), so nothing is cut that fits.
class Advances {
public:
    explicit Advances(const QFont &f) : m_fm(f) {}
    int of(const QString &text)
    {
        int w = 0;
        for (const QChar c : text) {
            auto it = m_cache.constFind(c.unicode());
            if (it == m_cache.cend())
                it = m_cache.insert(c.unicode(), m_fm.horizontalAdvance(c));
            w += *it;
        }
        return w;
    }
    const QFontMetrics &metrics() const { return m_fm; }

private:
    QFontMetrics m_fm;
    QHash<char16_t, int> m_cache;
};
} // namespace

bool SubsBand::showsSame(const Chip &c, const SubRow &r)
{
    return r.sub.id && c.id == r.sub.id && c.amount == r.sub.price && c.days == *r.daysLeft && c.name == r.sub.name &&
           c.cycle == r.sub.cycle;
}

void SubsBand::setRows(std::shared_ptr<const SubsSnapshot> snap)
{
    const QString currency = Money::active().code;
    const bool sameCurrency = currency == m_chipCurrency;
    // The load found the band the same as in the snapshot these chips show: they stay as they are.
    if (sameCurrency && snap->bandSame && snap->comparedWithIt(m_snap) && m_chips.size() == snap->band.size()) {
        m_snap = std::move(snap);
        return;
    }
    m_snap = std::move(snap);
    m_chipCurrency = currency;
    const QList<int> &band = m_snap->band;
    // After one write the band mostly holds the same chips in the same places: those are kept
    // where they are, and only a band that differs is made again.
    qsizetype same = 0;
    if (sameCurrency)
        while (same < band.size() && same < m_chips.size() &&
               showsSame(m_chips.at(same), m_snap->rows.at(band.at(same))))
            ++same;
    if (same == band.size() && same == m_chips.size()) {
        for (qsizetype i = 0; i < same; ++i)
            m_chips[i].row = band.at(i);
        return; // every chip shows what it showed, where it showed it
    }
    // The other chips of the last band by subscription: after one write, one chip is new and
    // thousands stay.
    QHash<qint64, qsizetype> before;
    if (sameCurrency) {
        before.reserve(m_chips.size() - same);
        for (qsizetype i = same; i < m_chips.size(); ++i)
            if (m_chips.at(i).id)
                before.insert(*m_chips.at(i).id, i);
    }
    QList<Chip> chips;
    chips.reserve(band.size());
    std::optional<Advances> names, small, due;
    std::optional<int> badge;
    for (qsizetype i = 0; i < band.size(); ++i) {
        const int row = band.at(i);
        const SubRow &r = m_snap->rows.at(row);
        if (i < same) {
            chips << m_chips.at(i);
            chips.last().row = row;
            continue;
        }
        if (const auto it = r.sub.id ? before.constFind(*r.sub.id) : before.cend(); it != before.cend()) {
            const Chip &old = m_chips.at(*it);
            if (showsSame(old, r)) {
                chips << old;
                chips.last().row = row;
                continue;
            }
        }
        if (!names) {
            names.emplace(nameFont());
            small.emplace(smallFont());
            due.emplace(dueFont());
            badge = QFontMetrics(badgeFont()).horizontalAdvance(kYearly) + 10 + 6;
        }
        const bool yearly = r.sub.yearly();
        Chip c{row,
               r.sub.name,
               Money::fmt(r.sub.price),
               subsBandDue(*r.daysLeft),
               0,
               r.sub.id,
               r.sub.price,
               *r.daysLeft,
               yearly,
               r.sub.cycle};
        c.width = 14 + (yearly ? *badge : 0) + std::min(names->of(c.name), kNameMax) + 8 + small->of(c.price) + 8 +
                  due->of(c.due) + 12;
        chips << c;
    }
    releaseOffUiThread(std::exchange(m_chips, std::move(chips)));
    layoutChips();
    updateGeometry();
    update();
}

void SubsBand::layoutChips()
{
    m_rectsHeight = layoutFor(width(), &m_rects);
    m_rectsWidth = width();
}

int SubsBand::layoutFor(int width, QList<QRect> *rects) const
{
    if (rects)
        rects->clear();
    const int inner = std::max(60, width - 2 * kPad);
    int x = 0, y = kPad + kHead + 6;
    for (const Chip &c : m_chips) {
        const int w = std::min(c.width, inner);
        if (x > 0 && x + w > inner) {
            x = 0;
            y += kChipH + kGap;
        }
        if (rects)
            rects->append(QRect(kPad + x, y, w, kChipH));
        x += w + kGap;
    }
    return y + kChipH + kPad;
}

int SubsBand::heightForWidth(int w) const { return w == m_rectsWidth ? m_rectsHeight : layoutFor(w, nullptr); }
QSize SubsBand::sizeHint() const { return {400, heightForWidth(width() > 0 ? width() : 800)}; }

void SubsBand::resizeEvent(QResizeEvent *)
{
    const int before = m_rects.isEmpty() ? 0 : m_rects.last().bottom();
    layoutChips();
    if (!m_rects.isEmpty() && m_rects.last().bottom() != before)
        updateGeometry();
}

QRect SubsBand::chipRect(int i) const { return i >= 0 && i < m_rects.size() ? m_rects.at(i) : QRect(); }

int SubsBand::rowAt(const QPoint &pos) const
{
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects.at(i).contains(pos))
            return m_chips.at(i).row;
    return -1;
}

void SubsBand::mouseReleaseEvent(QMouseEvent *e)
{
    const int row = e->button() == Qt::LeftButton ? rowAt(e->position().toPoint()) : -1;
    if (row >= 0)
        Q_EMIT open(row);
}

void SubsBand::paintEvent(QPaintEvent *ev)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor wash = Vexo::warn;
    wash.setAlphaF(0.06);
    p.setPen(QPen(Vexo::warn, 1));
    p.setBrush(wash);
    // A long band is tens of thousands of pixels tall and shows a few lines of it: the box is
    // drawn from a little above the exposed part to a little below, its corners beyond that cut
    // off unseen, as stroking the whole outline would cost more than the chips.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRect exposed = ev->rect();
    box.setTop(std::max(box.top(), qreal(exposed.top() - 24)));
    box.setBottom(std::min(box.bottom(), qreal(exposed.bottom() + 24)));
    p.drawRoundedRect(box, 12, 12);
    p.setFont(iconFont(16));
    p.setPen(Vexo::warn);
    p.drawText(QRect(kPad, kPad, 18, kHead), Qt::AlignCenter, glyphText(QStringLiteral("notifications_active")));
    QFont head = vFont(10.5, QFont::Bold);
    head.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(head);
    p.drawText(QRect(kPad + 24, kPad, width() - 2 * kPad - 24, kHead), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("RENEWS WITHIN 30 DAYS"));

    // The colour a chip stands on: the band's wash over the page, as the band's fill lays it.
    QImage under(1, 1, QImage::Format_RGB32);
    under.fill(Vexo::bg);
    QPainter(&under).fillRect(0, 0, 1, 1, wash);
    const QColor chipUnder = under.pixelColor(0, 0);
    const qreal dpr = devicePixelRatioF();
    m_kept.setBudget(2 * qint64(width() * dpr) * qint64(visibleRegion().boundingRect().height() * dpr) * 4 + 1);
    // The chips lie in lines from the top: only those from the first line the exposed part
    // reaches down to the last are looked at.
    const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), exposed.top(),
                                        [](const QRect &r, int top) { return r.bottom() < top; });
    for (qsizetype i = first - m_rects.cbegin(); i < m_rects.size(); ++i) {
        const QRect r = m_rects.at(i);
        if (r.top() > exposed.bottom())
            break;
        if (!exposed.intersects(r))
            continue;
        const Chip &c = m_chips.at(i);
        // A chip is painted again only when what it shows changed; the others come from pictures.
        const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                                .arg(int(c.yearly))
                                .arg(c.days)
                                .arg(Money::active().code)
                                .arg(int(Money::isHidden()))
                                .arg(c.price, c.due) +
                            c.name;
        if (!m_kept.draw(p, r, chipUnder, dpr, key,
                         [&](QPainter &q, const QRectF &at) { paintChip(q, at.toRect(), c); }))
            paintChip(p, r, c);
    }
}

void SubsBand::paintChip(QPainter &p, const QRect &r, const Chip &c) const
{
    const QFontMetrics nm(nameFont()), sm(smallFont()), dm(dueFont()), bm(badgeFont());
    const QColor due = Vexo::color(subsDueColor(c.days));
    p.setRenderHint(QPainter::Antialiasing);
    paintFramedBox(p, r, 9, Vexo::panel, due);
    p.save();
    p.setClipRect(r.adjusted(1, 1, -1, -1));
    int x = r.left() + 12;
    if (c.yearly) {
        const int bw = bm.horizontalAdvance(kYearly) + 10;
        const QRect badge(x, r.center().y() - 8, bw, 16);
        QColor bg = Vexo::lilac;
        bg.setAlphaF(0.2);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(badge), 5, 5);
        p.setFont(badgeFont());
        p.setPen(Vexo::lilac);
        p.drawText(badge, Qt::AlignCenter, kYearly);
        x += bw + 6;
    }
    const int end = r.x() + r.width() - 12;
    if (c.nameW < 0) {
        c.dueW = dm.horizontalAdvance(c.due);
        c.priceW = sm.horizontalAdvance(c.price);
        c.nameW = nm.horizontalAdvance(c.name);
    }
    const int dueW = c.dueW, priceW = c.priceW;
    // One pixel of slack: the elided name must not lose a letter to rounding.
    const int nameW = std::max(10, std::min(c.nameW + 1, end - x - dueW - priceW - 16));
    p.setFont(nameFont());
    p.setPen(Vexo::text);
    p.drawText(QRect(x, r.top(), nameW, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(c.name, Qt::ElideRight, nameW));
    x += nameW + 8;
    p.setFont(smallFont());
    p.setPen(Vexo::muted);
    paintMoneyText(&p, QRect(x, r.top(), priceW + 2, r.height()), c.price, Qt::AlignLeft | Qt::AlignVCenter);
    x += priceW + 8;
    p.setFont(dueFont());
    p.setPen(due);
    p.drawText(QRect(x, r.top(), dueW + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, c.due);
    p.restore();
}

} // namespace vexo
