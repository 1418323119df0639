// The two shared views of amounts: MoneyText shows an already formatted amount and blurs it
// while amounts are hidden; MoneyHideButton switches the hiding. Lists that paint their rows
// draw amounts through paintMoneyText for the same look.
#pragma once

#include <QLabel>
#include <QToolButton>

class QPainter;

namespace vexo {

class MoneyText : public QLabel {
    Q_OBJECT
public:
    explicit MoneyText(const QString &text = {}, QWidget *parent = nullptr);
    bool blurred() const { return m_blurred; }

private:
    void follow();
    bool m_blurred = false;
};

class MoneyHideButton : public QToolButton {
    Q_OBJECT
public:
    explicit MoneyHideButton(QWidget *parent = nullptr);

private:
    void follow();
};

// Draws `text` in `rect` like MoneyText: plain, or blurred beyond reading while amounts are hidden.
void paintMoneyText(QPainter *p, const QRect &rect, const QString &text, int flags);

} // namespace vexo
