// Layout helpers and small shared views that give every section the same padding, header row,
// narrow-window rule, filter chips, empty and filter placeholders.
#pragma once

#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace vexo {

class VIcon;

// Narrow-window rule: the window holding `w` is narrower than 640 logical pixels.
bool vMobile(const QWidget *w);
bool vMobileWidth(double width);

// Padding of a section page; a narrow window ignores `bottom`.
QMargins vPad(const QWidget *w, int bottom = 16);
QMargins vPadFor(bool mobile, int bottom = 16);

// vHeader takes its children in order; a spacer marker (vSpacer(), a null entry) splits them
// into groups. No group: an empty box; one group: one wrapping row; more: the groups spread
// over the width and wrapping under each other when narrow.
inline QWidget *vSpacer() { return nullptr; }
QWidget *vHeader(const QList<QWidget *> &children, QWidget *parent = nullptr);

QLabel *vLabel(const QString &text, TextRole role = TextRole::body, QWidget *parent = nullptr);
QFrame *vCard(QWidget *parent = nullptr);
QFrame *vDivider(QWidget *parent = nullptr);

// A compact filter chip. It never changes its own selection: the caller sets it.
class VFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    VFilterChip(const QColor &accent, const QString &label, bool selected, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setAccent(const QColor &accent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_accent;
    bool m_selected;
};

VFilterChip *vFilterChip(const QColor &accent, const QString &label, std::function<void()> onTap, bool selected,
                         QWidget *parent = nullptr);

// The small filled add button at the end of a section's filter bar.
QPushButton *vMiniAdd(std::function<void()> onPressed, const QString &tooltip, QWidget *parent = nullptr);

// A button showing only a glyph; disabled (drawn in `line`) while it has no action.
QToolButton *vIconButton(const QString &glyph, int size, const QString &tooltip, VColor color = VColor::muted,
                         QWidget *parent = nullptr);

// A short message at the bottom of the window that holds `anchor`, gone after a few seconds.
void showSnack(QWidget *anchor, const QString &text, int ms = 3200);

} // namespace vexo
