// Small pieces the project page's panels share: the framed panel box, a panel's head caption,
// a glyph-only button and a painted chip.
#pragma once

#include "core/records/projects.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <functional>

namespace vexo {

// More glyphs of the page, by meaning.
namespace pageglyph {
inline constexpr char32_t note = 0xF1FC, rocket = 0xEB9B, checkOutline = 0xE92D, checkFilled = 0xE86C, eye = 0xE8F4,
                          eyeOff = 0xE8F5, list = 0xE896, board = 0xEB7F, bell = 0xE7F7, add = 0xE145, star = 0xE838,
                          refresh = 0xE5D5, inbox = 0xE156, bolt = 0xEA0B, clock = 0xE8B5, close = 0xE5CD,
                          addToList = 0xE03B, done = 0xE876, circle = 0xE836, edit = 0xE3C9, back = 0xE5C4;
}

// The panels' box: panel colour at 55 %, a 1 px border in `accent` at 22 %, rounded corners.
class PanelBox : public QFrame {
public:
    explicit PanelBox(int radius, QWidget *parent = nullptr);
    void setAccent(const QColor &c);
    QColor accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_radius;
    QColor m_accent;
};

// "NOTES", "TO-DO", …: 11 px, bold, letter spacing 1.4, muted.
QLabel *panelCaption(const QString &text);
// A label in `px` at `weight` whose colour follows the palette.
QLabel *pageText(const QString &text, double px, int weight, std::function<QColor()> color);
void setTextColor(QLabel *l, std::function<QColor()> color);

// A button that shows one glyph; its colour and tooltip can change.
class PageGlyphButton : public QAbstractButton {
public:
    PageGlyphButton(char32_t glyph, double size, const QColor &color, const QString &tooltip,
                    QWidget *parent = nullptr);
    void setGlyph(char32_t glyph, const QColor &color);
    char32_t glyph() const { return m_glyph; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    char32_t m_glyph;
    double m_size;
    QColor m_color;
    bool m_hover = false;
};

// A glyph drawn at a fixed size (an icon beside a caption).
class GlyphView : public QWidget {
public:
    GlyphView(char32_t glyph, double size, const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    char32_t m_glyph;
    double m_size;
    QColor m_color;
};

// One painted chip (paintChip) or the project status badge.
class ChipView : public QWidget {
public:
    ChipView(QWidget *parent = nullptr);
    void setChip(const QString &label, const QColor &color, double fontSize, char32_t icon = 0);
    void setStatus(ProjectStatus s);
    QString label() const { return m_label; }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_status = false;
    ProjectStatus m_statusValue = ProjectStatus::dev;
    QString m_label;
    QColor m_color;
    double m_font = 10.5;
    char32_t m_icon = 0;
    QSize m_size;
};

} // namespace vexo
