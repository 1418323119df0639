/*
 * Shows the most recent meeting: title, start time, length and the beginning of its transcript, or
 * an empty state that leads to the meetings section. apply() passes the snapshot's meeting to
 * show(), which stores it for rebuild() to draw from. If there is a transcript, a button sends it
 * to the assistant with a request to pull out tasks, worded by draftPrompt().
 */
#include "ui/dashboard/blocks/latest_meeting_block.h"

#include "core/app_db.h"
#include "core/ops/dashboard_ops.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

LatestMeetingBlock::LatestMeetingBlock(QWidget *parent) : ColumnBlock(parent) {}

void LatestMeetingBlock::show(std::optional<Meeting> m)
{
    m_meeting = std::move(m);
    rebuild();
}

// Puts the instruction first and the full transcript after it, not just the lines visible in the
// block. It uses nothing but its argument, so the button can call it without the block.
QString LatestMeetingBlock::draftPrompt(const Meeting &m)
{
    return QStringLiteral("Here are the notes from \"") + m.displayTitle() +
           QStringLiteral(
               "\". Pull out the actions, the decisions worth keeping, and anything with a date on it.\n\n") +
           m.transcript;
}

void LatestMeetingBlock::rebuild()
{
    clearLayout(m_col);
    if (!m_meeting) {
        m_col->addWidget(new VEmptyState(QStringLiteral("No meetings recorded."), QStringLiteral("mic_none_rounded"),
                                         QStringLiteral("Record one"),
                                         [] { dashlinks::openSection(PortalSection::meetings); }));
        return;
    }
    const Meeting &m = *m_meeting;
    auto *title = text(m.displayTitle(), 13, VColor::text, QFont::Bold);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_col->addWidget(title);
    QString when = m.startedAt.toString(QStringLiteral("d MMM · HH:mm"));
    // The separator is added only together with a length, so a meeting without one does not end in
    // a stray dot.
    if (!m.lengthLabel().isEmpty())
        when += QStringLiteral(" · ") + m.lengthLabel();
    m_col->addWidget(text(when, 11.5, VColor::faint));
    m_col->addSpacing(6);
    // A transcript of nothing but blanks counts as missing: the placeholder is shown and the draft
    // button is left out.
    const bool has = !m.transcript.trimmed().isEmpty();
    auto *body = text(has ? m.transcript : QStringLiteral("Not transcribed yet."), 12, VColor::muted);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Room for six lines and a small margin: a line spacing of 15 gives 15 * 6 + 4 = 94 pixels.
    // Longer text is cut off there.
    body->setMaximumHeight(QFontMetrics(body->font()).lineSpacing() * 6 + 4);
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_col->addWidget(body, 1);
    if (has) {
        // m refers to the stored meeting, which show() replaces. The button keeps its own copy, so
        // it sends the transcript it was shown with.
        const Meeting copy = m;
        auto *draft = button(QStringLiteral("Draft tasks"), QStringLiteral("auto_awesome_rounded"), ButtonKind::text,
                             [copy] { dashlinks::askAssistant(draftPrompt(copy)); });
        m_col->addWidget(draft, 0, Qt::AlignLeft);
    }
}

void LatestMeetingBlock::apply(const SnapshotPtr &s) { show(s->latestMeeting); }

} // namespace vexo
