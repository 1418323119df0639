// The picker of the project cards' style.
#pragma once

#include "ui/projects/projects_data.h"

#include <QWidget>

namespace vexo {

// Three segments, one per CardStyle; the chosen one filled with purpleDeep.
class StylePicker : public QWidget {
    Q_OBJECT
public:
    explicit StylePicker(QWidget *parent = nullptr);
    void setStyleChoice(CardStyle s);
    CardStyle styleChoice() const { return m_style; }
    QRect segmentRect(CardStyle s) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void chosen(CardStyle style);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;

private:
    CardStyle m_style = CardStyle::card;
};

} // namespace vexo
