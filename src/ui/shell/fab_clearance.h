// Keeps the last rows of a list readable under the assistant's button: a scroll area whose lower
// part lies under the button gets room below its last row (the theme's bottom padding for the
// property "vfabRoom"), so scrolled to its end the last row stands above the button. It looks
// again whenever a scroll area of the window is shown, moved or resized, and when the button is.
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
    // The room a scroll area was given: 0 none, else the key of the theme's padding.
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
