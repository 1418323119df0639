// Keeps the last rows of a list readable under the assistant's button: a scroll area of the shown
// view whose viewport reaches under the button scrolls that much further, so scrolled to its end
// the last row stands above the button. The room lies inside the scrolled range, after the last
// row: the viewport itself still reaches the content's bottom (a padding of the frame left a dead
// band of 80 to 150 px above the window's bottom). It looks again whenever a scroll area of the
// window is shown, moved or resized, and when the button is.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAbstractScrollArea;

namespace vexo {

class FabClearance : public QObject {
public:
    // `content` holds the views and the button; `shownView` answers the view on show.
    FabClearance(QWidget *content, QWidget *fab, std::function<QWidget *()> shownView);
    ~FabClearance() override;
    // Looks again on the next turn of the event loop (many changes come at once).
    void schedule();
    void apply();
    // The room below the last row a scroll area was given, in pixels; 0 none.
    static int roomOf(const QAbstractScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_fab;
    std::function<QWidget *()> m_shownView;
    QTimer m_timer;
};

} // namespace vexo
