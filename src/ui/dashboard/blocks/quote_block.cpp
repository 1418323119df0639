/*
 * Shows one quote, picked by today's date and the number of lines, and opens an editor for the
 * list on a tap. A snapshot's text goes through apply() to show(), which replaces the lines, and
 * rebuild() then lays the column out anew from them. The editor just writes the setting: it leaves
 * m_lines as they are, so new text appears once a later show() brings it in.
 */
#include "ui/dashboard/blocks/quote_block.h"
#include "ui/widgets/clamped_text.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/dashboard/blocks/edit_lines_dialog.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

QuoteBlock::QuoteBlock(QWidget *parent) : ColumnBlock(parent)
{
    onTap(this, [this] { runLogged(edit()); });
    rebuild();
}

void QuoteBlock::show(const QString &stored)
{
    const QStringList lines = dash::quoteLines(stored);
    // Text that yields no lines leaves the current ones in place: at first the built-in quotes,
    // later the last list that had any.
    if (!lines.isEmpty())
        m_lines = lines;
    rebuild();
}

namespace {
constexpr int kCompactBelow = 110; // lower: two lines and no icon
} // namespace

// A height of 109 gives band 1, 110 gives band 0. rebuild() makes the same comparison for its
// compact layout, so the two must change together.
int QuoteBlock::sizeBand() const { return height() < kCompactBelow ? 1 : 0; }

void QuoteBlock::rebuild()
{
    clearLayout(m_col);
    const bool compact = height() < kCompactBelow;
    const dash::Quote q =
        dash::parseQuote(m_lines.value(dash::quoteIndex(Clock::current().date(), int(m_lines.size()))));
    // This stretch and the one at the end share the spare height, which keeps the quote in the
    // middle.
    m_col->addStretch();
    if (!compact) {
        auto *icon = new VIcon(QStringLiteral("format_quote_rounded"), 20, VColor::purpleHi);
        m_col->addWidget(icon, 0, Qt::AlignHCenter);
    }
    // Cut after four lines (two when compact), the last one ending in an ellipsis.
    auto *body = new ClampedLabel(QStringLiteral("“") + q.text + QStringLiteral("”"), compact ? 2 : 4);
    body->setObjectName(QStringLiteral("quoteText"));
    QFont f = vFont(compact ? 12.5 : 13.5);
    f.setItalic(true);
    body->setFont(f);
    body->setLineHeight(1.45);
    body->setAlignment(Qt::AlignHCenter);
    onTheme(body, [body] { body->setColor(Vexo::text); });
    m_col->addWidget(body);
    if (!q.author.isEmpty()) {
        auto *a = text(QStringLiteral("— ") + q.author, 11, VColor::muted);
        a->setAlignment(Qt::AlignCenter);
        m_col->addWidget(a);
    }
    m_col->addStretch();
}

QCoro::Task<> QuoteBlock::edit()
{
    // The dialog is filled from m_lines, so the built-in quotes can be edited as long as nothing
    // has replaced them.
    auto editing =
        editLines(this, QStringLiteral("Quotes"),
                  {QStringLiteral("One per line. Put the author after a | if you want one — a quote a day, in "
                                  "order, so it does not change under you.")},
                  m_lines.join(QLatin1Char('\n')), 12, QStringLiteral("Could not save the quotes"),
                  [](QString text) { return settings::set(dash_settings::kQuotes, std::move(text)); });
    co_await std::move(editing);
}

void QuoteBlock::apply(const SnapshotPtr &s) { show(s->quotes); }

} // namespace vexo
