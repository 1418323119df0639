// A glyph in a small round-cornered tap area of the shell, with an optional count badge.
#pragma once

#include "ui/kit/theme.h"

#include <QAbstractButton>

namespace vexo {

// A glyph in a small round-cornered tap area; drawn dim and inert without an action.
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(const QString &glyph, int glyphSize, int pad, int radius, QWidget *parent = nullptr);
    void setGlyph(const QString &glyph);
    QString glyph() const { return m_glyph; }
    void setGlyphColor(VColor c);
    QSize sizeHint() const override;
    // A count drawn as a red badge over the top right corner; 0 hides it.
    void setBadge(int count);
    int badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString m_glyph;
    int m_size;
    int m_pad;
    int m_radius;
    VColor m_color = VColor::muted;
    bool m_hover = false;
    int m_badge = 0;
};

} // namespace vexo
