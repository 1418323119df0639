// The one-line row with an icon, a text and a trailing figure.
#pragma once

#include "ui/kit/tint.h"

#include <QWidget>
#include <functional>

namespace vexo::kit {

// One line: icon in a colour, the text elided, and a short trailing text in the colour, semi-bold.
class MiniRow : public QWidget {
    Q_OBJECT
public:
    MiniRow(const QString &icon, Tint color, const QString &text, const QString &trailing, std::function<void()> onTap,
            QWidget *parent = nullptr);
    QString label() const { return m_text; }
    QString trailing() const { return m_trailing; }
    QSize sizeHint() const override { return {200, 26}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString m_icon;
    Tint m_color;
    QString m_text;
    QString m_trailing;
    std::function<void()> m_onTap;
    bool m_hover = false;
};

} // namespace vexo::kit
