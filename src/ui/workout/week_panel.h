// The last seven days at a glance (day dots and the week's figures) and the header's strip of
// the last 14 days.
#pragma once

#include "ui/workout/workout_rules.h"

#include <QWidget>

class QLabel;

namespace vexo {

class FlowLayout;

class WeekDots : public QWidget {
    Q_OBJECT
public:
    explicit WeekDots(QWidget *parent = nullptr);
    void setDays(const QList<WeekDayFigure> &days);
    const QList<WeekDayFigure> &days() const { return m_days; }
    static QString tooltipOf(DayDot dot);
    QSize sizeHint() const override { return {200, 34}; }
    QSize minimumSizeHint() const override { return {120, 34}; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *e) override;

private:
    QRectF dotRect(int i) const;
    QList<WeekDayFigure> m_days;
};

class WeekPanel : public QWidget {
    Q_OBJECT
public:
    explicit WeekPanel(QWidget *parent = nullptr);
    void setFigures(const WeekFigures &f);
    QStringList statTexts() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    WeekDots *m_dots;
    QWidget *m_statsBox;
    FlowLayout *m_stats;
    QList<QLabel *> m_labels;
};

// 14 small squares, 13 days ago on the left to today on the right; only workout_log counts.
class DayStrip : public QWidget {
    Q_OBJECT
public:
    explicit DayStrip(QWidget *parent = nullptr);
    void setDays(const QStringList &keys, const QSet<QString> &done);
    const QStringList &keys() const { return m_keys; }
    QSize sizeHint() const override { return {14 * 9 + 13 * 3, 9}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QStringList m_keys;
    QSet<QString> m_done;
};

} // namespace vexo
