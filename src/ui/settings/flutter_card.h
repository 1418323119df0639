// The Flutter SDK card: where the user's own `flutter` tool lives, for a project's Simulate
// button. Typed and saved, or found in the usual places; blank lets the runner search itself.
#pragma once

#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class SettingsScreen;

inline const QString kFlutterSaved = QStringLiteral("Flutter path saved");
inline const QString kFlutterNotFound = QStringLiteral("Could not auto-detect Flutter \u2014 enter the path manually.");

// The card's help line and the field's example, for the platform the runner works on.
QString flutterHelpText(bool windows);
QString flutterFieldHint(bool windows);
// What Save stores: the trimmed text, with a leading "~" made the home folder off Windows (the
// runner checks the file as given, and a shell never sees it).
QString flutterPathToStore(const QString &typed, bool windows, const QString &home);

class FlutterCard : public QWidget {
    Q_OBJECT
public:
    explicit FlutterCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    QCoro::Task<> save();
    QCoro::Task<> detect();

    QPushButton *saveButton() const { return m_save; }

private:
    SettingsScreen *m_page;
    QLabel *m_help;
    QLineEdit *m_field;
    QPushButton *m_detect;
    QPushButton *m_save;
    bool m_detecting = false;
};

} // namespace vexo
