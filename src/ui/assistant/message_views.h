// The transcript as a list view with painted bubbles: only the rows on screen are laid out and
// drawn. A bubble fades and slides in once, the newest reply reveals word by word, reasoning
// folds under a one-line toggle, and the thinking row pulses three dots beside the current step.
// Hovering a bubble puts a read-only text field exactly over its text, so it can be selected and
// copied like any text.
#pragma once

#include "ui/kit/painted_list.h"
#include <QStyledItemDelegate>
#include <QTimer>

class QTextDocument;
class QVariantAnimation;

namespace vexo {

class TranscriptModel;
struct TranscriptRow;

// Where the parts of one bubble stand, for a row of a given width.
struct BubbleGeometry {
    QRect bubble;    // the bubble itself, within the row
    QRect reasoning; // the toggle row (empty when there is no reasoning)
    QRect thought;   // the unfolded reasoning (empty while folded)
    QRect text;      // the reply text (empty when blank)
    int height = 0;  // the row's height with the gap below it
};

class BubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxBubble = 560;
    static constexpr int kGap = 10;

    explicit BubbleDelegate(QObject *parent = nullptr);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override;
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    BubbleGeometry geometry(const TranscriptRow &row, int width) const;
    // Forgets cached heights (after a palette switch or a font change).
    void clearCache() { m_heights.clear(); }

    static std::unique_ptr<QTextDocument> replyDocument(const QString &text, int width);
    static std::unique_ptr<QTextDocument> reasoningDocument(const QString &text, int width);

private:
    void paintThinking(QPainter *p, const QRect &rect, const TranscriptModel &m, const TranscriptRow &row) const;
    mutable QHash<QString, int> m_heights;
    mutable QString m_label, m_oldLabel;
    mutable qint64 m_labelAt = -1;
};

class TranscriptView : public PaintedList {
    Q_OBJECT
public:
    explicit TranscriptView(TranscriptModel *model, QWidget *parent = nullptr);
    TranscriptModel *transcript() const { return m_model; }
    BubbleDelegate *bubbles() const { return m_delegate; }
    // Animates to the end in 220 ms.
    void toBottom();

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void tick();
    void openTextAt(const QModelIndex &index);
    TranscriptModel *m_model;
    BubbleDelegate *m_delegate;
    QTimer m_frames;
    QPersistentModelIndex m_editing;
    QVariantAnimation *m_scroll = nullptr;
};

} // namespace vexo
