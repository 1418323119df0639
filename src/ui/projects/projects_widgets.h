// Small views of the projects header and filter bar: the live pill, the card style picker and
// the category filter chip.
#pragma once

#include "ui/projects/projects_data.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace vexo {

// "n live" in the ok colour, in a pill.
class LivePill : public QWidget {
    Q_OBJECT
public:
    explicit LivePill(QWidget *parent = nullptr);
    void setCount(int n);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
};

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

// A category chip of the filter bar; selection is set by its owner.
class CategoryChip : public QAbstractButton {
    Q_OBJECT
public:
    CategoryChip(const QString &label, char32_t icon, const QColor &color, bool isAll, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    char32_t m_icon;
    QColor m_color;
    bool m_all;
    bool m_selected = false;
};

} // namespace vexo
