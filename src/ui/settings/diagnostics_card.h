// The Diagnostics card: a report of this installation and its recent errors copied to the
// clipboard, and the recent log lines shown (and cleared) on demand. Nothing is sent anywhere.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace vexo {

class SettingsScreen;

inline const QString kDiagnosticsCopied = QStringLiteral("Diagnostics copied to the clipboard.");

class DiagnosticsCard : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticsCard(SettingsScreen *page);

    QCoro::Task<> copyDiagnostics();
    // Completes when the log dialog closes.
    QCoro::Task<> viewLog();

    QPushButton *copyButton() const { return m_copy; }
    QPushButton *viewButton() const { return m_view; }

private:
    SettingsScreen *m_page;
    QPushButton *m_copy;
    QPushButton *m_view;
};

} // namespace vexo
