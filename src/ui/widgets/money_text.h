// An amount on screen that can be hidden while the screen is shared: drawn blurred in place
// (so the layout does not move) instead of replaced, and a button that switches the hiding.
#pragma once

#include <QFont>
#include <QToolButton>
#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace vexo {

inline constexpr double kMoneyBlurSigma = 7.0;
inline constexpr double kMoneyBlurOpacity = 0.85;
inline constexpr int kMoneyFadeMs = 240;

// Amounts are never elided: `font`, or a smaller size of it at which `text` fits `width`.
QFont moneyFitFont(const QFont &font, const QString &text, int width);

// The text drawn into `rect` plainly, or blurred when `blurred` (for painted delegates), in a
// smaller size when it would not fit. The blurred form is cached per text, font, colour and
// size, so repaints cost one blit. The colour is made legible as MoneyText's is.
void paintMoneyText(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                    Qt::Alignment align, bool blurred);
// The same with the painter's font and pen (its colour made legible too), blurred while amounts
// are hidden.
void paintMoneyText(QPainter *p, const QRect &rect, const QString &text, int flags);

class MoneyText : public QWidget {
    Q_OBJECT
public:
    explicit MoneyText(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setAlignment(Qt::Alignment align);
    // Fixed colour (on the light palette drawn darker where it would not read, see legibleColor);
    // without one the text colour of the palette is used.
    void setColor(const QColor &color);
    // 0 while plain, 1 while fully blurred; in between during the cross-fade.
    double blurMix() const { return m_mix; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    void followHidden(bool animate);

    QString m_text;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
    int m_maxLines = 1;
    QColor m_color;
    double m_mix = 0;
    QVariantAnimation *m_fade = nullptr;
};

class MoneyHideButton : public QToolButton {
    Q_OBJECT
public:
    explicit MoneyHideButton(QWidget *parent = nullptr);

private:
    void refresh();
};

} // namespace vexo
