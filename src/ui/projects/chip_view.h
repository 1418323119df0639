// A painted chip of the project page shown as a widget.
#pragma once

#include "core/records/projects.h"

#include <QColor>
#include <QWidget>

namespace vexo {

// One painted chip (paintChip) or the project status badge.
class ChipView : public QWidget {
public:
    ChipView(QWidget *parent = nullptr);
    void setChip(const QString &label, const QColor &color, double fontSize, char32_t icon = 0);
    void setStatus(ProjectStatus s);
    QString label() const { return m_label; }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_status = false;
    ProjectStatus m_statusValue = ProjectStatus::dev;
    QString m_label;
    QColor m_color;
    double m_font = 10.5;
    char32_t m_icon = 0;
    QSize m_size;
};

} // namespace vexo
