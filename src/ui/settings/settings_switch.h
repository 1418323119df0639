// The on/off switch of the Settings cards.
#pragma once

#include <QAbstractButton>

namespace vexo {

// An on/off switch; a click flips it (checkable button).
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vexo
