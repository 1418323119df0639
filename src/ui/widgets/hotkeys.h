// The cheat sheet of keyboard shortcuts: a list view (also used inside Settings) and a dialog.
#pragma once

#include "ui/kit/vexo_modal.h"
#include <QFont>
#include <QWidget>

namespace vexo {

// Draws one key text as key caps ("Ctrl+/" → Ctrl, /).
class KeyCaps : public QWidget {
    Q_OBJECT
public:
    explicit KeyCaps(const QString &keys, QWidget *parent = nullptr);
    QStringList caps() const { return m_caps; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QRect> layoutCaps(int width) const;
    QStringList m_caps;
    // The last height asked for, and the width and font it was measured at.
    mutable int m_heightFor = -1;
    mutable int m_height = 0;
    mutable QFont m_heightFont;
};

class HotkeyList : public QWidget {
    Q_OBJECT
public:
    // scrolling: a scrolling list (dialog) or a plain column of natural height (Settings).
    explicit HotkeyList(bool scrolling, QWidget *parent = nullptr);
};

class HotkeySheet : public VexoModal {
    Q_OBJECT
public:
    explicit HotkeySheet(QWidget *parent);
};

// Opens the cheat sheet over `context`; returns at once.
HotkeySheet *showHotkeys(QWidget *context);

} // namespace vexo
