// The scratch pad: free text, or strokes drawn with the pointer, each kept in one setting and
// saved 600 ms after the last change.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

class QPlainTextEdit;
class QStackedLayout;
class QHBoxLayout;

namespace vexo {

using InkStroke = QList<QPointF>;

// The stored form: [[[x, y], …], …]; anything else reads as no drawing.
QString encodeInk(const QList<InkStroke> &strokes);
QList<InkStroke> decodeInk(const QString &text);

class InkPad : public QWidget {
    Q_OBJECT
public:
    explicit InkPad(QWidget *parent = nullptr);
    QList<InkStroke> strokes;

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;

private:
    void add(const QPointF &pos, bool newStroke);
};

class StickyBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit StickyBlock(QWidget *parent = nullptr);
    // Fills the pad from the first pass only: later passes follow its own saves, and what is
    // being typed stays.
    void apply(const SnapshotPtr &s) override;
    bool drawing() const { return m_drawing; }
    void setDrawing(bool drawing);
    void undo();
    void clearDrawing();
    bool savePending() const { return m_saveTimer.isActive(); }

private:
    void queueSave();
    void persist();
    void rebuildButtons();

    bool m_drawing = false;
    bool m_filled = false;
    QPlainTextEdit *m_text;
    InkPad *m_pad;
    QStackedLayout *m_faces;
    QHBoxLayout *m_buttons;
    QTimer m_saveTimer;
};

} // namespace vexo
