/*
 * Shows the tags of one kind at a time and lets the user add, rename and delete them. The lists it
 * shows come through reloadTags, which reads the chosen kind from the database and hands it to the
 * chip view; the card works from the view's list and keeps no second one. Its own edits write
 * first and then reload, while writes made elsewhere arrive through the database's change signal
 * or the page's snapshot signal. Reloads may overlap, and a generation counter lets only the
 * latest one show its result.
 */
#include "ui/settings/tags_card.h"

#include "core/app_db.h"
#include "core/ops/tag_ops.h"
#include "core/store_changes.h"
#include "core/tables.h"
#include "services/error_log.h"
#include "ui/editors/text_prompt.h"
#include "ui/kit/section_loader.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/tag_chips_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

// Built on the first call and shared afterwards. The kind is the key the tags are read by; the
// label is only what the box shows.
const QList<TagKindInfo> &tagKinds()
{
    static const QList<TagKindInfo> kinds = {
        {"project_category", "Project categories"}, {"project_platform", "Project platforms"},
        {"game_status", "Game statuses"},           {"game_genre", "Game genres"},
        {"game_platform", "Game platforms"},        {"media_status", "Movie & series statuses"},
        {"media_genre", "Movie & series genres"},   {"inventory_category", "Inventory categories"},
    };
    return kinds;
}

QString tagDeleteText(int n)
{
    if (n <= 0)
        return QStringLiteral("Nothing is using it.");
    return QStringLiteral("%1 record%2 still use this. They keep the value and carry on showing it \u2014 they just "
                          "will not have a colour or a place in the filter list.")
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"));
}

TagsCard::TagsCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("tagsCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(cardHeading(QStringLiteral("sell"), QStringLiteral("CATEGORIES & TAGS")));
    col->addSpacing(8);
    col->addWidget(cardHelp(QStringLiteral("The options offered by filters and dropdowns. Renaming one leaves "
                                           "everything already tagged with it alone.")));
    col->addSpacing(10);
    auto *kindRow = new QHBoxLayout;
    m_kindBox = new QComboBox;
    m_kindBox->setObjectName(QStringLiteral("tagKindBox"));
    for (const TagKindInfo &k : tagKinds())
        m_kindBox->addItem(QString::fromUtf8(k.label), QString::fromLatin1(k.kind));
    kindRow->addWidget(m_kindBox);
    kindRow->addStretch(1);
    col->addLayout(kindRow);
    col->addSpacing(12);

    m_wait = new QWidget;
    m_wait->setFixedHeight(40);
    col->addWidget(m_wait);
    m_empty = cardHelp(kNoTagsText);
    setTextRole(m_empty, TextRole::faint);
    col->addWidget(m_empty);
    m_chips = new TagChipsView;
    col->addWidget(m_chips);
    col->addSpacing(12);

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    m_new = new QLineEdit;
    m_new->setObjectName(QStringLiteral("newTagField"));
    m_new->setPlaceholderText(QStringLiteral("Add an option"));
    m_new->setMinimumWidth(80);
    addRow->addWidget(m_new, 1);
    m_add = cardButton(QStringLiteral("Add"), QStringLiteral("add"), ButtonKind::filled);
    addRow->addWidget(m_add);
    col->addLayout(addRow);

    // Qt emits activated only for a choice by the user, so setKind can move the box itself without
    // being called again from here.
    connect(m_kindBox, &QComboBox::activated, this, [this](int i) {
        const QString kind = m_kindBox->itemData(i).toString();
        if (!kind.isEmpty())
            setKind(kind);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(addTag()); });
    connect(m_new, &QLineEdit::returnPressed, this, [this] { runLogged(addTag()); });
    connect(m_chips, &TagChipsView::renameRequested, this, [this](int i) {
        // The chip view sends a bare index, so it is checked against the list before use. The
        // coroutine takes its tag by value, because a reload may replace the list while a dialog
        // is open.
        if (i >= 0 && i < m_chips->tags().size())
            runLogged(renameTag(m_chips->tags().at(i)));
    });
    connect(m_chips, &TagChipsView::deleteRequested, this, [this](int i) {
        if (i >= 0 && i < m_chips->tags().size())
            runLogged(deleteTag(m_chips->tags().at(i)));
    });
    // A write that named the tags (a whole-store write reloads the page, which hands the card
    // its snapshot).
    connect(&AppDb::instance().changed, &ObservableInt::valueChanged, this, [this] {
        const QStringList &touched = lastTouchedTables();
        if (!touched.isEmpty() && touchesTables(touched, {table::kTags}))
            runLogged(reloadTags());
    });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
    showState();
}

// The snapshot's content is not used: its arrival is only the sign to read the tags again.
void TagsCard::apply(const SettingsSnapshot &) { runLogged(reloadTags()); }

void TagsCard::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_kindBox->setCurrentIndex(m_kindBox->findData(kind));
    // The old chips go at once, so none of them can be renamed or deleted under the new kind's
    // name while the read runs. The flag also makes reloadTags show whatever it reads without
    // comparing it first.
    m_loading = true;
    m_chips->setTags({});
    showState();
    runLogged(reloadTags());
}

// Exactly one of the three is visible: the blank spacer while loading, the help text for an empty
// list, or the chips. Call it after each change of m_loading or of the chips.
void TagsCard::showState()
{
    const bool none = !m_loading && m_chips->tags().isEmpty();
    m_wait->setVisible(m_loading);
    m_empty->setVisible(none);
    m_chips->setVisible(!m_loading && !none);
}

QCoro::Task<> TagsCard::reloadTags()
{
    QPointer<TagsCard> self(this);
    // If the kind is switched while a read is under way, that read holds, say, 4 while the counter
    // is now 5, and its result is dropped. Without this a slow read of the old kind could
    // overwrite the new one's chips.
    const int generation = ++m_generation;
    const QString kind = m_kind;
    QList<Tag> tags = co_await ops::tags(AppDb::instance(), kind);
    if (!self || generation != m_generation)
        co_return;
    // Thousands of tags read again unchanged (after a whole-store write that did not touch them)
    // are compared off the interface thread and the new copy freed there too.
    if (!m_loading && !tags.isEmpty()) {
        auto comparing = changedOffUiThread(m_chips->tags(), std::move(tags));
        std::optional<QList<Tag>> changed = co_await std::move(comparing);
        // No value means that the list is unchanged, and the chips stay as they are. The
        // generation is tested again because another reload may have started during the
        // comparison.
        if (!self || generation != m_generation || !changed)
            co_return;
        tags = std::move(*changed);
    }
    m_loading = false;
    m_chips->setTags(tags);
    showState();
}

QCoro::Task<> TagsCard::addTag()
{
    // Blank input is ignored without a message, and spaces around the text are not stored.
    const QString text = m_new->text().trimmed();
    if (text.isEmpty())
        co_return;
    QPointer<TagsCard> self(this);
    // The page is guarded apart from the card, so that a failure can still be reported when only
    // the card has gone.
    QPointer<SettingsScreen> page(m_page);
    try {
        co_await ops::addTag(AppDb::instance(), m_kind, text);
    } catch (const std::exception &e) {
        // What was typed stays for another try.
        if (page)
            page->say(QStringLiteral("Could not add the option: ") + QString::fromUtf8(e.what()), true);
        co_return;
    }
    if (!self)
        co_return;
    // Reached only after a successful write, so the field is not emptied on a failure.
    m_new->clear();
    co_await reloadTags();
}

QCoro::Task<> TagsCard::renameTag(Tag tag)
{
    QPointer<TagsCard> self(this);
    // The id is dereferenced below for the write, which an empty optional does not allow.
    if (!tag.id)
        co_return;
    TextPromptSetup setup;
    setup.title = QStringLiteral("Rename");
    setup.text = tag.label;
    setup.note = QStringLiteral("Only the label changes. Everything filed under it stays filed under it.");
    setup.failure = QStringLiteral("Could not rename the option");
    setup.name = QStringLiteral("tagRename");
    setup.width = 400;
    // The prompt is handed the write itself, with the id captured by value, and awaits the user.
    // The text it returns serves here only as the sign that the chips need reading again.
    auto asking = promptText(
        this, setup, [id = *tag.id](QString label) { return ops::renameTag(AppDb::instance(), id, std::move(label)); });
    const std::optional<QString> text = co_await std::move(asking);
    if (self && text)
        co_await reloadTags();
}

QCoro::Task<> TagsCard::deleteTag(Tag tag)
{
    QPointer<TagsCard> self(this);
    QPointer<SettingsScreen> page(m_page);
    // Counted before the question, since the number is part of its text. A tag that carries no
    // kind is counted under the kind the card shows now.
    const int n = co_await ops::tagUsageCount(AppDb::instance(), tag.kind.isEmpty() ? m_kind : tag.kind, tag.value);
    if (!self)
        co_return;
    const bool yes = co_await settingsPlatform().confirm(this, QStringLiteral("Delete \"%1\"?").arg(tag.label),
                                                         tagDeleteText(n), QStringLiteral("Delete"));
    // The card can be destroyed while the question is open, so it is tested again after this wait,
    // as after the count.
    if (!self || !yes || !tag.id)
        co_return;
    try {
        co_await ops::deleteTag(AppDb::instance(), *tag.id);
    } catch (const std::exception &e) {
        // The true argument lets the message appear even if the user has left the page during the
        // delete.
        if (page)
            page->say(QStringLiteral("Could not delete the option: ") + QString::fromUtf8(e.what()), true);
        co_return;
    }
    if (self)
        co_await reloadTags();
}

} // namespace vexo
