// One section on the Sections card: icon, title, whether it is available right now, its switch,
// and its daily window with the button that picks it and "Clear window".
#pragma once

#include "core/records/sections.h"

#include <QFrame>
#include <QTime>

class QLabel;
class QPushButton;

namespace vexo {

class SettingsSwitch;

inline const QString kAvailableNow = QStringLiteral("available now");
inline const QString kHiddenNow = QStringLiteral("hidden right now");
inline const QString kAlwaysAvailable = QStringLiteral("Always available");

class SectionRow : public QFrame {
    Q_OBJECT
public:
    explicit SectionRow(PortalSection section, QWidget *parent = nullptr);
    PortalSection section() const { return m_section; }
    // Draws the rule as it stands at `now`.
    void showRule(const SectionRule &rule, const QTime &now);
    void setNarrow(bool narrow);

    QLabel *availability() const { return m_available; }
    SettingsSwitch *enabledSwitch() const { return m_switch; }
    QPushButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void switched(bool on);
    void windowPressed();
    void clearPressed();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    PortalSection m_section;
    QLabel *m_available;
    SettingsSwitch *m_switch;
    QPushButton *m_window;
    QPushButton *m_clear;
    QLabel *m_hint = nullptr;
    bool m_availableNow = false;
};

} // namespace vexo
