#include "ui/settings/importing_card.h"

#include "core/count_text.h"
#include "services/backup.h"
#include "services/error_log.h"
#include "services/importers.h"
#include "ui/kit/spinner.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/flow_layout.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vexo {

namespace {
// The file's text, read off the interface thread; a file that is not UTF-8 is refused.
QCoro::Task<QString> readUtf8(QString path)
{
    // The future goes into a local first: g++ 12 destroys a lambda written in an awaited operand twice.
    auto reading = QtConcurrent::run([path] { return BackupService::readWhole(path); });
    const std::optional<QByteArray> bytes = co_await reading;
    if (!bytes)
        throw std::runtime_error("Could not read the file.");
    std::optional<QString> text = Importers::decodeUtf8(*bytes);
    if (!text)
        throw std::runtime_error("The file is not UTF-8 text.");
    co_return std::move(*text);
}

QString files(int n) { return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n); }
} // namespace

QString markdownImportMessage(const Importers::FolderImport &r)
{
    QStringList parts;
    if (r.made > 0) {
        const QString notes =
            countText(r.made, QStringLiteral("note"), QStringLiteral("notes")); // lint: not a table (plural)
        parts << QStringLiteral("Imported ") + notes + QLatin1Char('.');
    }
    if (r.notUtf8 > 0)
        parts << files(r.notUtf8) + QStringLiteral(" skipped: not UTF-8 text.");
    if (r.unreadable > 0)
        parts << files(r.unreadable) + QStringLiteral(" skipped: could not be read.");
    if (r.made == 0 && !parts.isEmpty())
        parts.prepend(QStringLiteral("No notes imported."));
    return parts.isEmpty() ? kNoMarkdownMessage : parts.join(QLatin1Char(' '));
}

ImportingCard::ImportingCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("importingCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("download_rounded"), QStringLiteral("IMPORT FROM ELSEWHERE")));
    col->addSpacing(8);
    col->addWidget(cardHelp(QStringLiteral("Notion and Excel export CSV; Obsidian and Bear are folders of Markdown. "
                                           "Imported items are added \u2014 nothing already here is touched.")));
    col->addSpacing(10);
    auto *row = new QWidget;
    auto *flow = new FlowLayout(10, 8, false, row);
    flow->setContentsMargins(0, 0, 0, 0);
    m_todos = cardButton(QStringLiteral("To-dos from CSV"), QStringLiteral("checklist"), ButtonKind::outlined);
    m_todos->setObjectName(QStringLiteral("todosButton"));
    m_notes = cardButton(QStringLiteral("Notes from CSV"), QStringLiteral("sticky_note_2"), ButtonKind::outlined);
    m_notes->setObjectName(QStringLiteral("notesButton"));
    m_folder =
        cardButton(QStringLiteral("Notes from a Markdown folder"), QStringLiteral("folder_open"), ButtonKind::outlined);
    m_spinner = new Spinner(16);
    m_spinner->hide();
    for (QWidget *w : {static_cast<QWidget *>(m_todos), static_cast<QWidget *>(m_notes),
                       static_cast<QWidget *>(m_folder), static_cast<QWidget *>(m_spinner)})
        flow->addWidget(w);
    col->addWidget(row);
    connect(m_todos, &QPushButton::clicked, this, [this] { runLogged(importCsv(true)); });
    connect(m_notes, &QPushButton::clicked, this, [this] { runLogged(importCsv(false)); });
    connect(m_folder, &QPushButton::clicked, this, [this] { runLogged(importMarkdown()); });
}

void ImportingCard::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *b : {m_todos, m_notes, m_folder})
        b->setEnabled(!busy);
    m_spinner->setVisible(busy);
}

QCoro::Task<> ImportingCard::importCsv(bool todos)
{
    if (m_busy)
        co_return;
    QPointer<ImportingCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    setBusy(true);
    const QString path = settingsPlatform().openFile(this, QString(), QStringLiteral("CSV (*.csv *.txt)"));
    if (!path.isEmpty()) {
        QString message;
        try {
            const QString text = co_await readUtf8(path);
            int n = 0; // co_await stays out of ?: (g++ 12 miscompiles it there)
            if (todos)
                n = co_await Importers::todosFromCsv(text);
            else
                n = co_await Importers::notesFromCsv(text);
            message = n > 0 ? QStringLiteral("Imported %1 %2.")
                                  .arg(n)
                                  .arg(todos ? QStringLiteral("to-dos")
                                             : QStringLiteral("notes")) // lint: not a table (plural word)
                            : kNoColumnMessage;
        } catch (const std::exception &e) {
            message = QStringLiteral("Import failed: ") + QString::fromUtf8(e.what());
        }
        if (page)
            page->say(message);
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> ImportingCard::importMarkdown()
{
    if (m_busy)
        co_return;
    QPointer<ImportingCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    setBusy(true);
    const QString folder = settingsPlatform().pickFolder(this, QStringLiteral("Pick a folder of Markdown notes"));
    if (!folder.isEmpty()) {
        QString message;
        try {
            message = markdownImportMessage(co_await Importers::notesFromMarkdownFolder(folder));
        } catch (const std::exception &e) {
            message = QStringLiteral("Import failed: ") + QString::fromUtf8(e.what());
        }
        if (page)
            page->say(message);
    }
    if (self)
        setBusy(false);
}

} // namespace vexo
