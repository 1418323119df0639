/*
 * Paints a month as a grid of days coloured by mood, under a caption with buttons for stepping
 * through the months. JournalMonthView turns a list of entries into a hash by day key and passes
 * it to JournalMonthGrid, which lays out the slots and sums up their look in m_painted. That text
 * decides whether new data needs a repaint, and it is also the base of the key under which the
 * finished picture is kept. The view never changes month by itself: it emits step() and shows what
 * the next setData brings.
 */
#include "ui/journal/journal_month.h"

#include "ui/journal/journal_data.h"
#include "ui/kit/shaped_label.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace vexo {

QColor journalMoodColor(int mood)
{
    switch (mood) {
    case 1:
        return Vexo::err;
    case 2:
        return QColor(0xFFE78B4E);
    case 3:
        return Vexo::warn;
    case 4:
        return QColor(0xFF7BC96F);
    case 5:
        return Vexo::ok;
    default:
        return Vexo::panel2;
    }
}

namespace {
// Used between the grid's cells and between the weekday initials, so that the columns line up.
constexpr int kGap = 4;
}

JournalMonthGrid::JournalMonthGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("journalMonthGrid"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void JournalMonthGrid::setData(const QDate &month, const QDate &today, QHash<QString, JournalEntry> byDay)
{
    QList<std::optional<QDate>> cells = journalMonthCells(month);
    // What the cells show: a reload that leaves it as it was (a save of today's text) neither
    // lays the column out again nor repaints.
    QString painted = QString::number(today.toJulianDay());
    // An empty slot adds only a space, a day without an entry its Julian day, and a day with one
    // also its mood, as in 2460311:4. Mood 0 is written too, because such a day is painted
    // differently from a day without an entry.
    for (const std::optional<QDate> &c : cells) {
        painted += QLatin1Char(' ');
        if (!c)
            continue;
        const auto it = byDay.constFind(journalDayKey(*c));
        painted += it == byDay.constEnd() ? QStringLiteral("%1").arg(c->toJulianDay())
                                          : QStringLiteral("%1:%2").arg(c->toJulianDay()).arg(it->mood);
    }
    m_byDay = std::move(byDay); // the tips read the texts
    if (painted == m_painted)
        return;
    // Compares the row counts, rounded up (35 slots make 5 rows, 36 make 6), and so has to run
    // before m_cells is replaced. The height for a given width depends on nothing else in the
    // data.
    const bool rows = (cells.size() + 6) / 7 != (m_cells.size() + 6) / 7;
    m_cells = std::move(cells);
    m_today = today;
    m_painted = painted;
    if (rows)
        updateGeometry();
    update();
}

int JournalMonthGrid::emptySlots() const
{
    int n = 0;
    while (n < m_cells.size() && !m_cells[n])
        ++n;
    return n;
}

int JournalMonthGrid::heightForWidth(int w) const
{
    // Before the first setData there are no cells; counting at least one row keeps the height from
    // coming out as -4.
    const int rows = qMax(1, int((m_cells.size() + 6) / 7));
    // A width of 280 leaves 256 for seven cells, so the side is 36 and five rows need 5 * 36 + 4 *
    // 4 = 196. cellRect uses the same formula, and the two have to stay alike.
    const int side = (w - 6 * kGap) / 7;
    return rows * side + (rows - 1) * kGap;
}

QRect JournalMonthGrid::cellRect(int i) const
{
    const int side = (width() - 6 * kGap) / 7;
    // At a side of 36, slot 9 is column 2 of row 1 and starts at (80, 40). Pixels lost in the
    // division stay free at the right edge.
    return {(i % 7) * (side + kGap), (i / 7) * (side + kGap), side, side};
}

void JournalMonthGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The cells as one kept picture: a repaint of the screen after a reload that left them as
    // they were draws it instead of every cell and its number again.
    QString key = m_painted + QStringLiteral("|%1x%2").arg(width()).arg(height());
    // The theme's colours belong to the key, or a picture painted under the former theme would be
    // drawn again. Whatever else paintCells comes to depend on has to go in here or into
    // m_painted.
    for (const QColor &c : {Vexo::bg2, Vexo::purpleDeep, Vexo::purpleHi, Vexo::faint, journalMoodColor(1),
                            journalMoodColor(2), journalMoodColor(3), journalMoodColor(4), journalMoodColor(5)})
        key += QLatin1Char(' ') + QString::number(c.rgba(), 16);
    key += vFont(9.5).key();
    // Room for the grid at this size and one before it (a month or a size ago).
    const qreal dpr = devicePixelRatioF();
    m_kept.setBudget(2 * qint64(std::ceil((width() + 4) * dpr)) * qint64(std::ceil((height() + 4) * dpr)) * 4);
    if (m_kept.draw(p, QRectF(rect()), Qt::transparent, dpr, key,
                    [this](QPainter &q, const QRectF &r) { paintCells(q, r.topLeft()); }))
        return;
    paintCells(p, QPointF(0, 0));
}

void JournalMonthGrid::paintCells(QPainter &p, const QPointF &origin) const
{
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i])
            continue;
        const QDate day = *m_cells[i];
        const auto it = m_byDay.constFind(journalDayKey(day));
        const bool has = it != m_byDay.constEnd();
        QColor fill = Vexo::bg2;
        // An entry without a mood gets a colour of its own; journalMoodColor(0) would give it the
        // plain panel colour.
        if (has && it->mood == 0)
            fill = Vexo::purpleDeep;
        else if (has) {
            fill = journalMoodColor(it->mood);
            if (it->mood >= 1 && it->mood <= 5)
                fill.setAlphaF(0.75);
        }
        // The inset is half the 1.6 pen, so the outline around today stays inside its cell.
        const QRectF r = QRectF(cellRect(i)).translated(origin).adjusted(0.8, 0.8, -0.8, -0.8);
        p.setBrush(fill);
        p.setPen(day == m_today ? QPen(Vexo::purpleHi, 1.6) : Qt::NoPen);
        p.drawRoundedRect(r, 6, 6);
        p.setFont(vFont(9.5, has ? QFont::Bold : QFont::Normal));
        p.setPen(has ? QColor(Qt::white) : Vexo::faint);
        drawShapedLine(p, r, Qt::AlignHCenter, QString::number(day.day()));
    }
}

bool JournalMonthGrid::event(QEvent *e)
{
    if (e->type() != QEvent::ToolTip)
        return QWidget::event(e);
    auto *help = static_cast<QHelpEvent *>(e);
    for (int i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i] || !cellRect(i).contains(help->pos()))
            continue;
        const auto it = m_byDay.constFind(journalDayKey(*m_cells[i]));
        // A day without an entry ends the search and, like a gap between cells, hides the tip that
        // may still show from another day.
        if (it == m_byDay.constEnd())
            break;
        const QString tip = (it->mood >= 1 ? journalMoodEmoji(it->mood) + QLatin1Char(' ') : QString()) + it->text;
        QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    QToolTip::hideText();
    return true;
}

JournalMonthView::JournalMonthView(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    m_prev = vIconButton(QStringLiteral("chevron_left"), 22, QStringLiteral("Previous month"));
    m_prev->setObjectName(QStringLiteral("monthPrevious"));
    m_next = vIconButton(QStringLiteral("chevron_right"), 22, QStringLiteral("Next month"));
    m_caption = shapedLabel(QString());
    setCssFont(m_caption, vFont(14, QFont::Bold));
    m_caption->setAlignment(Qt::AlignCenter);
    head->addWidget(m_prev);
    head->addWidget(m_caption, 1);
    head->addWidget(m_next);
    col->addLayout(head);
    connect(m_prev, &QToolButton::clicked, this, [this] { Q_EMIT step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { Q_EMIT step(1); });
    // The grid's columns stand under these labels, so slot 0 of journalMonthCells has to be a
    // Monday.
    auto *initials = new QHBoxLayout;
    initials->setSpacing(kGap);
    for (const char *d : {"M", "T", "W", "T", "F", "S", "S"}) {
        auto *l = shapedLabel(QString::fromLatin1(d), TextRole::faint);
        l->setAlignment(Qt::AlignCenter);
        initials->addWidget(l, 1);
    }
    col->addLayout(initials);
    m_grid = new JournalMonthGrid;
    col->addWidget(m_grid);
}

void JournalMonthView::setData(const QDate &month, const QDate &today, const QList<JournalEntry> &entries)
{
    m_caption->setText(QLocale().toString(month, QStringLiteral("MMMM yyyy")));
    QHash<QString, JournalEntry> byDay;
    // If two entries share a day, the later one in the list replaces the earlier.
    for (const JournalEntry &e : entries)
        byDay.insert(e.day, e);
    m_grid->setData(month, today, std::move(byDay));
}

} // namespace vexo
