/*
 * Offers two buttons that add a movie or a series to the watch list and shows nothing from the
 * snapshot. A button starts quickAdd(), which prompts for a title; the typed text goes through
 * addTitled() to saveMediaCopy(), which stores the item and confirms it.
 */
#include "ui/dashboard/blocks/media_block.h"

#include "core/app_db.h"
#include "core/money.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/blocks/media_copy.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/editors/text_prompt.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

MediaBlock::MediaBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(button(QStringLiteral("+ Movie"), QStringLiteral("local_movies_rounded"), ButtonKind::filled,
                          [this] { runLogged(quickAdd(QStringLiteral("Movie"))); }));
    row->addWidget(button(QStringLiteral("+ Series"), QStringLiteral("tv_rounded"), ButtonKind::outlined,
                          [this] { runLogged(quickAdd(QStringLiteral("Series"))); }));
    row->addStretch();
}

namespace {

// A blank title adds nothing.
QCoro::Task<> addTitled(QString type, QString title, QPointer<QWidget> anchor)
{
    if (title.isEmpty())
        co_return;
    MediaItem m;
    m.name = title;
    m.type = type;
    co_await saveMediaCopy(m, anchor);
}

} // namespace

// `type` serves both as wording in the prompt and as the stored MediaItem::type, so "Movie" gives
// "Add Movie" and "Could not add the movie". Changing the buttons' strings changes the saved data
// too.
QCoro::Task<> MediaBlock::quickAdd(QString type)
{
    TextPromptSetup setup;
    setup.title = QStringLiteral("Add ") + type;
    setup.label = type + QStringLiteral(" title");
    setup.placeholder = QStringLiteral("Lands in your watch list");
    setup.primary = QStringLiteral("Add");
    setup.failure = QStringLiteral("Could not add the ") + type.toLower();
    setup.name = QStringLiteral("mediaQuickAdd");
    setup.enterSubmits = true;
    setup.width = 400;
    // The lambda is no coroutine itself: it hands copies to addTitled(), whose by-value parameters
    // live as long as the save. The QPointer turns null if the block is destroyed meanwhile.
    // Trimming first makes a title of spaces count as blank.
    auto asking = promptText(this, setup, [type, anchor = QPointer<QWidget>(this)](QString typed) -> QCoro::Task<> {
        return addTitled(type, typed.trimmed(), anchor);
    });
    co_await std::move(asking);
}

} // namespace vexo
