/*
 * Lists the templates and runs the actions behind each row's buttons. Rows arrive from the page's
 * snapshot through apply() or from a fresh read in loadTemplates(); both pass through
 * showChangedRows(), and showRows() then sets m_rows and the visible list together. Clicks come
 * back as row numbers, are looked up in m_rows and start a coroutine. Since the card can be
 * destroyed while one is suspended, each coroutine checks a QPointer before it touches widgets
 * again.
 */
#include "ui/settings/templates_card.h"

#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "services/error_log.h"
#include "ui/kit/section_loader.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/template_editor_dialog.h"
#include "ui/settings/template_list.h"
#include "ui/widgets/undo_delete.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

TemplatesCard::TemplatesCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("templatesCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->addWidget(cardHeading(QStringLiteral("dashboard_customize"), QStringLiteral("TEMPLATES")), 1);
    m_new = cardButton(QStringLiteral("New"), QStringLiteral("add"), ButtonKind::text);
    m_new->setObjectName(QStringLiteral("newTemplateButton"));
    head->addWidget(m_new);
    col->addLayout(head);
    col->addSpacing(6);
    m_empty = cardHelp(kNoTemplatesText);
    col->addWidget(m_empty);
    m_list = new TemplateListView;
    col->addWidget(m_list);

    connect(m_new, &QPushButton::clicked, this, [this] { runLogged(editTemplate({})); });
    // Works because m_rows and the list are filled together in showRows(); the range check drops a
    // number that matches no current row.
    connect(m_list, &TemplateListView::useRequested, this, [this](int i) {
        if (i >= 0 && i < m_rows.size())
            runLogged(useTemplate(m_rows.at(i)));
    });
    connect(m_list, &TemplateListView::editRequested, this, [this](int i) {
        if (i >= 0 && i < m_rows.size())
            runLogged(editTemplate(m_rows.at(i)));
    });
    connect(m_list, &TemplateListView::deleteRequested, this, [this](int i) {
        if (i >= 0 && i < m_rows.size())
            runLogged(deleteTemplate(m_rows.at(i)));
    });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
    // Puts the card in its empty state until a snapshot brings rows.
    showRows({});
}

void TemplatesCard::apply(const SettingsSnapshot &s) { runLogged(showChangedRows(s.templateRows)); }

QCoro::Task<> TemplatesCard::showChangedRows(QList<TemplateItem> rows)
{
    // A reload that changed no template keeps the list as it is (its scroll and hover too). Thousands
    // of rows are compared off the interface thread, and the copy read again is freed there too.
    // Every call counts, so that a comparison still running never shows rows older than the last.
    QPointer<TemplatesCard> self(this);
    const int generation = ++m_compares;
    // A different count is a change in itself, so going from 3 rows to 4 skips the comparison. Two
    // empty lists skip it too, as showing nothing again costs little.
    if (!rows.isEmpty() && rows.size() == m_rows.size()) {
        auto comparing = changedOffUiThread(m_rows, std::move(rows));
        std::optional<QList<TemplateItem>> changed = co_await std::move(comparing);
        // self comes first, since m_compares belongs to the card. If call 1 is still comparing
        // when call 2 raises the counter to 2, call 1 finds 1 != 2 and drops its rows; no value in
        // `changed` means the shown list stays.
        if (!self || generation != m_compares || !changed)
            co_return;
        rows = std::move(*changed);
    }
    showRows(rows);
}

void TemplatesCard::showRows(const QList<TemplateItem> &rows)
{
    ++m_compares; // a comparison still under way is about an older list
    m_rows = rows;
    m_list->setRows(rows);
    m_empty->setVisible(rows.isEmpty());
    m_list->setVisible(!rows.isEmpty());
}

QCoro::Task<> TemplatesCard::loadTemplates()
{
    QPointer<TemplatesCard> self(this);
    QList<TemplateItem> rows = co_await ops::templateItems(AppDb::instance());
    if (self)
        co_await showChangedRows(std::move(rows));
}

// Takes the item by value: m_rows can be replaced during a wait, and a reference into it would
// then dangle.
QCoro::Task<> TemplatesCard::editTemplate(std::optional<TemplateItem> item)
{
    QPointer<TemplatesCard> self(this);
    QVariantMap row;
    if (item) {
        auto reading = ops::templateRow(AppDb::instance(), item->id);
        std::optional<QVariantMap> whole = co_await std::move(reading);
        if (!self)
            co_return;
        if (!whole) { // deleted meanwhile
            // The list still shows a row that is gone, so it is read again and no editor opens.
            co_await loadTemplates();
            co_return;
        }
        row = std::move(*whole);
    }
    // The editor writes the template itself and stays open when the write fails.
    auto editing = runModal(new TemplateEditorDialog(this, row));
    // self is tested after the dialog has closed, because the wait comes first in the expression.
    // A cancelled edit leaves the list unread.
    if (co_await std::move(editing) == QDialog::Accepted && self)
        co_await loadTemplates();
}

QCoro::Task<> TemplatesCard::useTemplate(TemplateItem item)
{
    // Guards the page and not the card: after the first wait only the page is used, so the outcome
    // is still reported if the card has gone.
    QPointer<SettingsScreen> page(m_page);
    QString message;
    try {
        auto reading = ops::templateRow(AppDb::instance(), item.id);
        const std::optional<QVariantMap> row = co_await std::move(reading);
        // The listed item can outlive its stored row; then there is nothing to apply and the
        // message says so.
        if (row) {
            auto applying = ops::applyTemplate(AppDb::instance(), *row);
            message = co_await std::move(applying);
        } else {
            message = QStringLiteral("That template was deleted.");
        }
    } catch (const std::exception &e) {
        message = QStringLiteral("Could not use the template: ") + QString::fromUtf8(e.what());
    }
    if (page)
        page->say(message, true);
}

QCoro::Task<> TemplatesCard::deleteTemplate(TemplateItem item)
{
    QPointer<TemplatesCard> self(this);
    auto removing = deleteWithUndo(this, QStringLiteral("Could not delete the template"),
                                   ops::deleteTemplate(AppDb::instance(), item.id), {}, item.name);
    co_await std::move(removing);
    // The outcome is not looked at: whatever came of the deletion, the list is read again and
    // shows what is stored.
    if (self)
        co_await loadTemplates();
}

} // namespace vexo
