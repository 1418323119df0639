// The card of drafts awaiting review: "<n> to review" with "Approve all", then one row per
// pending draft with its kind, summary and detail (and why it cannot be saved, when it cannot), a
// tick that saves it and a cross that discards it. Takes no room when nothing is pending.
#pragma once

#include "ai/ai_proposal.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QScrollArea;

namespace vexo {

class ReviewCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 260;
    explicit ReviewCard(QWidget *parent = nullptr);
    void setDrafts(const QList<AiProposalPtr> &pending);
    // While an approval writes, no approve button takes a click.
    void setWriting(bool writing);
    // Icon and label by kind: "To-do", "Note", "Journal", "Calendar", else "Record".
    static QString kindLabel(const QString &kind);
    static QString kindIcon(const QString &kind);

Q_SIGNALS:
    void approveRequested(AiProposalPtr draft);
    void discardRequested(AiProposalPtr draft);
    void approveAllRequested();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeButton();
    QLabel *m_heading;
    QPushButton *m_all;
    QWidget *m_head;
    QVBoxLayout *m_rows;
    QScrollArea *m_scroll;
    bool m_below = false;
    bool m_writing = false;
};

} // namespace vexo
