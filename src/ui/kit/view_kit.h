// Small views the screens share: palette-following labels, the one-line mini row, thin progress
// bars and tap areas. A store write nobody waits for goes through `runLogged` (services/error_log.h).
#pragma once

#include "services/error_log.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QBoxLayout;
class QPushButton;

namespace vexo::kit {

// A palette entry or a fixed colour, resolved when painting.
struct Tint {
    std::optional<VColor> role;
    QColor fixed;
    Tint(VColor r) : role(r) {}
    Tint(QColor c) : fixed(std::move(c)) {}
    QColor get() const { return role ? Vexo::color(*role) : fixed; }
};

// A label whose colour follows palette switches.
QLabel *text(const QString &s, double px, Tint color, int weight = QFont::Normal, QWidget *parent = nullptr);
void recolor(QLabel *label, Tint color);

// Calls `onTap` on a left click anywhere on `w` (children included unless they eat the click).
void onTap(QWidget *w, std::function<void()> onTap);

// A button in the app's style with an optional glyph.
QPushButton *button(const QString &label, const QString &glyph, ButtonKind kind, std::function<void()> onClick,
                    QWidget *parent = nullptr, bool compact = true);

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

// A thin rounded bar filled to `value` (0..1).
class ThinBar : public QWidget {
public:
    ThinBar(double value, Tint color, int height = 5, QWidget *parent = nullptr);
    void setValue(double v);
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_value;
    Tint m_color;
};

// Removes and deletes every item of a layout (widgets included).
void clearLayout(QBoxLayout *layout);

// The colour of a record's tone (ok, err, …) or its fixed ARGB.
QColor argb(qint64 value);

} // namespace vexo::kit
