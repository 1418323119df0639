// The Lock the portal card: the lock switch, asking for a new passcode to turn it on and the
// current one to turn it off, and how long the portal may sit in the background before it
// locks again. The passcode itself is the lock service's business and is never kept here.
#pragma once

#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;

namespace vexo {

class SettingsScreen;
class SettingsSwitch;

inline const QString kLockTooShort = QStringLiteral("That passcode is too short.");
inline const QString kLockNoMatch = QStringLiteral("That code does not match.");
// What a forgotten passcode means, said on the card before one is chosen.
inline const QString kLockForgotten = QStringLiteral(
    "There is no reset: forget the passcode and the portal stays locked, to you as well, because nothing "
    "leaves this device.");

struct RelockChoice {
    const char *label;
    int minutes;
};
// "immediately", "1 minute", "5 minutes", "15 minutes", "1 hour".
const QList<RelockChoice> &relockChoices();

class LockCard : public QWidget {
    Q_OBJECT
public:
    explicit LockCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    bool lockOn() const { return m_on; }
    int timeoutMinutes() const { return m_timeout; }

    QCoro::Task<> turnLockOn();
    QCoro::Task<> turnLockOff();
    QCoro::Task<> setTimeout(int minutes);

    QLabel *textLabel() const { return m_text; }

private:
    void refresh();

    SettingsScreen *m_page;
    bool m_on = false;
    int m_timeout = 5;
    bool m_asking = false;
    SettingsSwitch *m_switch;
    QLabel *m_text;
    QLabel *m_forgotten;
    QWidget *m_relockRow;
    QComboBox *m_relock;
};

} // namespace vexo
