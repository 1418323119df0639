// The area right of the sidebar: one stack that keeps every visited view alive (a placeholder
// until first visited), the short transition that moves a newly shown view in, and the room the
// floating elements sit in.
#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QStackedWidget;

namespace vexo {

class FadeVeil;

class ContentHost : public QWidget {
public:
    explicit ContentHost(QWidget *parent = nullptr);

    // Makes the view at a view index (0..16 a section, 17 Settings) if it is still a placeholder.
    void ensureView(int index);
    QWidget *viewAt(int index) const; // the created view, or null while only a placeholder
    QWidget *shownView() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    // The shown view starts low and faint and settles in place.
    void startTransition();

    // Called after every resize, so the shell can place its floating elements.
    std::function<void()> onResized;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutStack();

    QStackedWidget *m_stack;
    FadeVeil *m_veil;
    QVariantAnimation m_transition;
    double m_offset = 0;
};

} // namespace vexo
