// Small pieces the workout section's views and dialogs share: headings, buttons, number fields,
// two-way choices, an eliding label, the failure line of a dialog, and the platform services
// (URL opener, image picker) that tests replace.
#pragma once

#include "ui/kit/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <functional>

class QHBoxLayout;

namespace vexo {
class SegmentedControl;
}

namespace vexo::workout_kit {

// The opener and picker the section uses; tests swap them for recording fakes.
struct Platform {
    std::function<void(const QUrl &)> openUrl;
    std::function<QString(QWidget *)> pickImage; // empty when nothing was picked
};
Platform &platform();

QLabel *heading(const QString &text); // 9.5 bold, spaced, faint
QLabel *text(const QString &text, double px, VColor color, int weight = QFont::Normal);
QPushButton *button(const QString &label, ButtonKind kind, const QString &glyph = {});
// A single-line number field with its label shown as placeholder and tooltip.
QLineEdit *numField(const QString &label, int width, const QString &value);

// Two segments, one selected (index 0 or 1); `onPick` gets the index chosen, the owner sets it.
SegmentedControl *segments(const QStringList &labels, int selected, std::function<void(int)> onPick);

// A chip that can be on or off: purple at 45 % with a purpleHi border when on.
class ToggleChip : public QPushButton {
    Q_OBJECT
public:
    ToggleChip(const QString &label, bool on, double px = 11, QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    void setTodayMark(bool today);

private:
    void restyle();
    bool m_on;
    bool m_today = false;
};

// A label that elides its text at the right end instead of growing.
class ElideLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElideLabel(const QString &text, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void refit();
    QString m_full;
};

} // namespace vexo::workout_kit
