// The placeholder of an empty list or block: an icon disc, a short text and an optional action,
// dropping the icon and the action when its place is too low for them.
#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace vexo {

class VIcon;

class VEmptyState : public QWidget {
    Q_OBJECT
public:
    VEmptyState(const QString &text, const QString &icon, const QString &action = {}, std::function<void()> onTap = {},
                QWidget *parent = nullptr);

    static constexpr int kIconMinHeight = 118;
    static constexpr int kActionMinHeight = 62;

    bool iconShown() const;
    bool actionShown() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();

    QWidget *m_content;
    QWidget *m_disc;
    QWidget *m_gap;
    QWidget *m_text;
    QWidget *m_actionGap = nullptr;
    QPushButton *m_action = nullptr;
};

} // namespace vexo
