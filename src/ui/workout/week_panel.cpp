/*
 * Paints the week's day dots, the framed panel around them with its figures, and the strip of
 * recent days. The dots and the strip compare new data with what they hold and repaint only when
 * something shown differs. WeekPanel hands the days on to its dots and keeps as many labels as
 * there are figures to show. Painted colours are read at paint time, while the labels carry style
 * sheets that the theme hook has to set again.
 */
#include "ui/workout/week_panel.h"

#include "core/iso_time.h"
#include "ui/kit/theme.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

namespace vexo {

WeekDots::WeekDots(QWidget *parent) : QWidget(parent) { setMinimumHeight(34); }

void WeekDots::setDays(const QList<WeekDayFigure> &days)
{
    if (days == m_days)
        return;
    m_days = days;
    update();
}

QString WeekDots::tooltipOf(DayDot dot)
{
    switch (dot) {
    case DayDot::done:
        return QStringLiteral("Done");
    case DayDot::missed:
        return QStringLiteral("Missed");
    case DayDot::today:
        return QStringLiteral("Today");
    case DayDot::rest:
        return QStringLiteral("Rest day");
    }
    // Every listed state returns above; this covers a value outside them with an empty text.
    return {};
}

// Seven equal columns and six gaps of 4 px fill the width. At 200 px a column is (200 - 24) / 7,
// about 25.1 px, so the second dot starts near 29.1. Painting and tooltips both use this, so they
// stay aligned.
QRectF WeekDots::dotRect(int i) const
{
    const double gap = 4;
    const double w = (width() - gap * 6) / 7.0;
    return {i * (w + gap), 0, w, 16};
}

void WeekDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_days.size(); ++i) {
        const WeekDayFigure &d = m_days.at(i);
        // The inset is half the widest pen (1.4 px): an outline is centred on its edge and would
        // otherwise spill out of the column and be clipped at the widget's border.
        const QRectF r = dotRect(i).adjusted(0.7, 0.7, -0.7, -0.7);
        QColor fill = Vexo::bg2;
        QPen pen = Qt::NoPen;
        switch (d.dot) {
        case DayDot::done:
            fill = Vexo::ok;
            // A finished today keeps the done fill and shows that it is today by the outline
            // alone.
            if (d.isToday)
                pen = QPen(Vexo::purpleHi, 1.4);
            break;
        case DayDot::missed:
            fill = withAlphaF(Vexo::err, 0.55);
            break;
        case DayDot::today:
            pen = QPen(Vexo::purpleHi, 1.4);
            break;
        case DayDot::rest:
            pen = d.isToday ? QPen(Vexo::purpleHi, 1.4) : QPen(withAlphaF(Vexo::line, 0.5), 1);
            break;
        }
        p.setPen(pen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 5, 5);
        if (d.dot == DayDot::rest) {
            p.setPen(Vexo::faint);
            p.setFont(vFont(10));
            p.drawText(r, Qt::AlignCenter, QStringLiteral("·"));
        }
        p.setPen(d.isToday ? Vexo::purpleHi : Vexo::faint);
        p.setFont(vFont(10, QFont::DemiBold));
        // The letter takes y 18 to 32, just below the 16 px dot and within the minimum height of
        // 34.
        p.drawText(QRectF(r.left(), 18, r.width(), 14), Qt::AlignCenter, weekdayShort(d.weekday).left(1));
    }
}

bool WeekDots::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto *he = static_cast<QHelpEvent *>(e);
        // The hit area reaches 16 px below the dot, down to y 32, so pointing at the weekday
        // letter gives the tooltip too.
        for (int i = 0; i < m_days.size(); ++i)
            if (dotRect(i).adjusted(0, 0, 0, 16).contains(he->pos())) {
                QToolTip::showText(he->globalPos(), tooltipOf(m_days.at(i).dot), this);
                return true;
            }
        // In the gaps between columns an open tooltip is hidden, so it doesn't linger for a day no
        // longer pointed at.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

WeekPanel::WeekPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("weekPanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(16);
    m_dots = new WeekDots;
    m_dots->setObjectName(QStringLiteral("dots"));
    row->addWidget(m_dots, 3);
    m_statsBox = new QWidget;
    m_stats = new FlowLayout(14, 4, false, m_statsBox);
    m_stats->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_statsBox, 4);
    // The hook walks m_labels when it runs, so labels that setFigures adds or deletes later need
    // no hook of their own.
    onTheme(this, [this] {
        for (QLabel *l : m_labels)
            l->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::lilac.name()));
        update();
    });
}

void WeekPanel::setFigures(const WeekFigures &f)
{
    m_dots->setDays(f.days);
    // The sessions text is always there, the other two only above zero, so there are one to three
    // texts. Volume 0 with a best of 60 gives two labels, and the best moves up to second place.
    QStringList texts{sessionsText(f.sessions)};
    if (f.volume > 0)
        texts << fmtVolume(f.volume) + QStringLiteral(" lifted");
    if (f.best > 0)
        texts << QStringLiteral("best ") + fmtKg(f.best) + QStringLiteral(" kg");
    // takeLast drops the pointer from the list as the label is deleted, so the theme hook and
    // statTexts() never meet a dead label.
    while (m_labels.size() > texts.size())
        delete m_labels.takeLast();
    while (m_labels.size() < texts.size()) {
        auto *l = new QLabel;
        l->setFont(vFont(11.5, QFont::DemiBold));
        l->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::lilac.name()));
        m_stats->addWidget(l);
        m_labels << l;
    }
    for (int i = 0; i < texts.size(); ++i)
        m_labels[i]->setText(texts.at(i));
}

QStringList WeekPanel::statTexts() const
{
    QStringList out;
    for (QLabel *l : m_labels)
        out << l->text();
    return out;
}

void WeekPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Vexo::line, 1));
    p.setBrush(Vexo::panel);
    // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

DayStrip::DayStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dayStrip"));
    setFixedSize(sizeHint());
}

void DayStrip::setDays(const QStringList &keys, const QSet<QString> &done)
{
    // Only the shown days' marks matter: years of other done days change nothing here.
    bool same = keys == m_keys;
    // This must run before the members are overwritten. Comparing by position is enough because
    // the loop starts only when the key lists are equal, and it stops at the first mark that
    // differs.
    for (qsizetype i = 0; same && i < keys.size(); ++i)
        same = done.contains(keys.at(i)) == m_done.contains(keys.at(i));
    m_keys = keys;
    m_done = done;
    if (!same)
        update();
}

void DayStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_keys.size(); ++i) {
        // The keys run from oldest to newest, so the last one is taken as today whatever the clock
        // says.
        const bool today = i == m_keys.size() - 1;
        p.setBrush(m_done.contains(m_keys.at(i)) ? Vexo::ok : Vexo::bg2);
        p.setPen(QPen(today ? Vexo::purpleHi : Vexo::line, 1));
        // Squares start 12 px apart. The 14th starts at 13 * 12 = 156 and its outline ends at 165,
        // which is the width sizeHint() gives: 14 * 9 + 13 * 3.
        p.drawRoundedRect(QRectF(i * 12 + 0.5, 0.5, 8, 8), 3, 3);
    }
}

} // namespace vexo
