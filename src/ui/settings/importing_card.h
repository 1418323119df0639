// The Importing card: to-dos or notes from a CSV file, notes from a folder of Markdown files;
// one import at a time, items only ever added.
#pragma once

#include "services/importers.h"
#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace vexo {

class SettingsScreen;
class Spinner;

inline const QString kNoColumnMessage =
    QStringLiteral("Couldn't find a column to read \u2014 expected a Name/Task/Title column.");
inline const QString kNoMarkdownMessage = QStringLiteral("No .md files found in that folder.");
// What a Markdown folder import made, and the files it skipped and why.
QString markdownImportMessage(const Importers::FolderImport &result);

class ImportingCard : public QWidget {
    Q_OBJECT
public:
    explicit ImportingCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &) {}

    bool busy() const { return m_busy; }
    QCoro::Task<> importCsv(bool todos);
    QCoro::Task<> importMarkdown();

    Spinner *spinner() const { return m_spinner; }

private:
    void setBusy(bool busy);

    SettingsScreen *m_page;
    bool m_busy = false;
    QPushButton *m_todos;
    QPushButton *m_notes;
    QPushButton *m_folder;
    Spinner *m_spinner;
};

} // namespace vexo
