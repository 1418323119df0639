// The options of one vocabulary as pill chips in a wrapping row, painted in one view so a long
// list costs one widget. Each chip: the label in the tag's colour, then a pencil and a cross.
#pragma once

#include "core/records/launchers.h"

#include <QWidget>

namespace vexo {

class TagChipsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChipHeight = 30;
    static constexpr int kGap = 8;

    explicit TagChipsView(QWidget *parent = nullptr);
    void setTags(const QList<Tag> &tags);
    const QList<Tag> &tags() const { return m_tags; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, m_tags.isEmpty() ? 0 : kChipHeight}; }

    // Where chip `i` and its two buttons sit at the current width (tests).
    QRect chipRect(int i) const;
    QRect pencilRect(int i) const;
    QRect crossRect(int i) const;

Q_SIGNALS:
    void renameRequested(int index);
    void deleteRequested(int index);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;

private:
    enum Part { none, pencil, cross };
    QList<QRect> layoutFor(int width) const;
    void measure();
    std::pair<int, Part> hit(const QPoint &p) const;

    QList<Tag> m_tags;
    QList<int> m_natural; // each chip's width with its whole label
    QList<QRect> m_rects;
    mutable std::pair<int, int> m_hfw{-1, 0}; // the last width asked and its height
    std::pair<int, Part> m_hover{-1, none};
};

} // namespace vexo
