// The assistant over any section: a dimmed layer over the whole window with a panel at the
// bottom right (the whole window when narrow) holding a title bar and a fresh assistant screen.
// The barrier, Esc and the close button close it, and so does the first navigation request, so
// a tool that opens a section shows its result. Drafts are never lost to it: while drafts wait
// for review the section opens behind the panel and the panel stays; while an answer runs, the
// panel stays until it ends and closes then unless it left drafts.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <qcoro/qcorotask.h>

class QFrame;
class QVariantAnimation;

namespace vexo {

class AssistantScreen;

class AssistantOverlay : public QDialog {
    Q_OBJECT
public:
    explicit AssistantOverlay(QWidget *window);
    QFrame *panel() const { return m_panel; }
    AssistantScreen *screen() const { return m_screen; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void place(double progress);
    void onNavigated();
    void onTurnEnded();
    void closeForNavigation();
    void restyle(bool full);
    QFrame *m_panel;
    AssistantScreen *m_screen;
    QPixmap m_backdrop;
    QVariantAnimation *m_motion;
    double m_progress = 0;
    bool m_closing = false; // asked to close because of a navigation
    bool m_leaving = false;
    bool m_closeWhenIdle = false; // a navigation came while an answer ran
    bool m_full = false;
};

// Opens the panel over the window of `anchor`; completes when it has closed.
QCoro::Task<> showAssistantOverlay(QWidget *anchor);

} // namespace vexo
