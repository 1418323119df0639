// The scratch pad: free text, or strokes drawn with the pointer, each kept in one setting and
// saved 600 ms after the last change.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QStackedLayout;
class QHBoxLayout;

namespace vexo {

using InkStroke = QList<QPointF>;

// The stored form: [[[x, y], …], …]; anything else reads as no drawing.
QString encodeInk(const QList<InkStroke> &strokes);
QList<InkStroke> decodeInk(const QString &text);

// A save of the pad over stored text that moved on since the pad last read it (`base`): `mine`
// with what arrived meanwhile (the lines, or strokes, of `stored` that neither `base` nor `mine`
// holds) appended, in their order, so that neither side's words are lost.
QString mergeStickyText(const QString &stored, const QString &base, const QString &mine);
QString mergeInk(const QString &stored, const QString &base, const QString &mine);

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
    // A change that still waits for its save is saved as the block goes.
    ~StickyBlock() override;
    // Follows the stored text and drawing while no change waits for its save; a waiting change
    // is saved first, merged with what arrived meanwhile (mergeStickyText, mergeInk).
    void apply(const SnapshotPtr &s) override;
    bool drawing() const { return m_drawing; }
    void setDrawing(bool drawing);
    void undo();
    void clearDrawing();
    bool savePending() const { return m_saveTimer.isActive() || m_saving; }

private:
    void queueSave();
    QCoro::Task<> persist();
    // Exit's save of a change that waits: a failure says why and keeps it waiting.
    QCoro::Task<> saveForExit();
    QCoro::Task<> readAgain();
    // Shows the stored text and drawing, now the pad's base, without counting as a change.
    void follow(const QString &text, const QString &ink);
    void rebuildButtons();

    bool m_drawing = false;
    bool m_saving = false;
    bool m_missed = false;         // a pass came while a change waited
    QString m_baseText, m_baseInk; // what the store held when the pad last read or wrote it
    QPlainTextEdit *m_text;
    InkPad *m_pad;
    QStackedLayout *m_faces;
    QHBoxLayout *m_buttons;
    QTimer m_saveTimer;
};

} // namespace vexo
