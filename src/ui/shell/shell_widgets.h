// Small painted controls of the shell: glyph buttons, the bell with its badge, the logo tile.
#pragma once

#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QWidget>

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

// The product's mark: a rounded tile with a purple gradient and a white "V".
class LogoTile : public QWidget {
    Q_OBJECT
public:
    LogoTile(int size, int radius, int letterSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_radius;
    int m_letter;
};

// A one-pixel line in the palette's line colour.
class LineRule : public QWidget {
    Q_OBJECT
public:
    explicit LineRule(Qt::Orientation o, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vexo
