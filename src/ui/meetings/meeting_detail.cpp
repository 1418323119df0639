/*
 * Shows one meeting and turns clicks into signals that carry its id; the records themselves are
 * left to whoever receives them. The constructor builds the widgets once, and showMeeting then
 * fills, shows and hides them to suit the meeting's state. m_id joins the two: it is empty until
 * the first showMeeting, and the click handlers stay silent without it. The remembered transcript,
 * project entries and muted colour let a repeated call with the same data leave the text and the
 * picker's entries alone.
 */
#include "ui/meetings/meeting_detail.h"

#include "ui/kit/elide_label.h"
#include "ui/kit/spinner.h"
#include "ui/meetings/meeting_glyphs.h"
#include "ui/meetings/meeting_transcript.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/role_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

QToolButton *iconButton(char32_t code, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(meetglyph::icon(code, VColor::muted));
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; border-radius: 8px; }"));
    return b;
}

} // namespace

MeetingDetail::MeetingDetail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("meetingDetail"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    m_title = new ElideLabel(QString());
    setTextRole(m_title, TextRole::headlineSmall);
    m_title->setObjectName(QStringLiteral("meetingTitle"));
    m_title->setFont(vFont(22, QFont::ExtraBold, true));
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_rename = iconButton(meetglyph::kEdit, QStringLiteral("Rename"));
    m_rename->setObjectName(QStringLiteral("meetingRename"));
    m_delete = iconButton(meetglyph::kDelete, QStringLiteral("Delete"));
    m_delete->setObjectName(QStringLiteral("meetingDelete"));
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_rename);
    titleRow->addWidget(m_delete);
    col->addLayout(titleRow);

    auto *meta = new QWidget;
    auto *flow = new FlowLayout(14, 6, false, meta);
    m_when = vLabel(QString(), TextRole::muted);
    m_length = vLabel(QString(), TextRole::muted);
    m_project = new QComboBox;
    m_project->setObjectName(QStringLiteral("meetingProject"));
    m_project->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_project->setMaximumWidth(260);
    m_project->setCursor(Qt::PointingHandCursor);
    flow->addWidget(m_when);
    flow->addWidget(m_length);
    flow->addWidget(m_project);
    col->addWidget(meta);

    // The action row wraps, so the pane beside the list fits from the narrow-window width up.
    auto *actionBox = new QWidget;
    auto *actions = new FlowLayout(10, 8, false, actionBox);
    m_spinner = new Spinner(18, nullptr, Spinner::Look::Ring);
    m_transcribe = new QPushButton;
    m_transcribe->setObjectName(QStringLiteral("meetingTranscribe"));
    setButtonKind(m_transcribe, ButtonKind::outlined);
    m_draft =
        new QPushButton(meetglyph::icon(meetglyph::kSparkle, VColor::bg), QStringLiteral("Draft tasks from this"));
    m_draft->setObjectName(QStringLiteral("meetingDraft"));
    for (QPushButton *b : {m_transcribe, m_draft}) {
        b->setCursor(Qt::PointingHandCursor);
        // Inside a dialog an auto-default button would answer the Enter key, and both of these ask
        // for work on the meeting.
        b->setAutoDefault(false);
    }
    actions->addWidget(m_spinner);
    actions->addWidget(m_transcribe);
    actions->addWidget(m_draft);
    col->addWidget(actionBox);

    m_caption = vLabel(QStringLiteral("TRANSCRIPT"), TextRole::muted);
    QFont cap = vFont(10.5, QFont::ExtraBold);
    cap.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    m_caption->setFont(cap);
    col->addWidget(m_caption);

    m_text = new MeetingTranscript;
    m_text->setObjectName(QStringLiteral("meetingTranscript"));
    m_text->setOpenLinks(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->document()->setDocumentMargin(14);
    col->addWidget(m_text, 1);

    m_placeholder = vLabel(QString(), TextRole::muted);
    m_placeholder->setObjectName(QStringLiteral("meetingPlaceholder"));
    m_placeholder->setWordWrap(true);
    m_placeholder->setContentsMargins(16, 14, 16, 14);
    col->addWidget(m_placeholder);
    // With the transcript hidden this spacer takes the spare height, so the widgets above stay at
    // the top; when the transcript is visible, its stretch of 1 claims that height instead.
    col->addStretch(0);

    // A style sheet holds its colours as text, so these have to be put together again when the
    // palette changes.
    onTheme(this, [this] {
        m_text->setStyleSheet(QStringLiteral("QTextBrowser { background: %1; border-radius: 12px; color: %2; }")
                                  .arg(cssColor(withAlphaF(Vexo::panel, 0.5)), cssColor(Vexo::text)));
        m_placeholder->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; color: %2; }")
                                         .arg(cssColor(withAlphaF(Vexo::panel, 0.4)), cssColor(Vexo::muted)));
        m_project->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; color: %1; "
                                                "padding: 2px 4px; }")
                                     .arg(cssColor(Vexo::text)));
    });

    connect(m_rename, &QToolButton::clicked, this, [this] {
        if (m_id)
            Q_EMIT renameAsked(*m_id);
    });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (m_id)
            Q_EMIT deleteAsked(*m_id);
    });
    connect(m_transcribe, &QPushButton::clicked, this, [this] {
        if (m_id)
            Q_EMIT transcribeAsked(*m_id);
    });
    connect(m_draft, &QPushButton::clicked, this, [this] {
        if (m_id)
            Q_EMIT draftAsked(*m_id);
    });
    // The activated signal comes from a choice by the user, not from setCurrentIndex; m_filling
    // also shuts out anything raised while showMeeting refills the box.
    connect(m_project, &QComboBox::activated, this, [this](int i) {
        if (m_filling || !m_id)
            return;
        // Entry 0 was added without data, so its QVariant is invalid and the signal carries
        // nullopt; the other entries carry their project's id.
        const QVariant v = m_project->itemData(i);
        Q_EMIT projectPicked(*m_id, v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt);
    });
}

void MeetingDetail::showMeeting(const Meeting &fromList, const std::optional<Meeting> &full, bool transcribed,
                                const QList<Project> &projects, bool busy)
{
    const Meeting &m = full ? *full : fromList;
    m_id = m.id;
    m_title->setFullText(m.displayTitle());
    m_when->setText(m.startedAt.toString(QStringLiteral("dddd d MMMM, HH:mm")));
    m_length->setText(m.lengthLabel());
    m_length->setVisible(!m.lengthLabel().isEmpty());

    // The picker is filled again only when its entries changed: refilling it sizes the combo box
    // again and lays the pane out anew on every reload.
    QList<std::pair<qint64, QString>> entries;
    // Index 0 is the "No project" entry, so a project's index equals the entry count just after it
    // was appended: the third project with an id makes the size 3 and sits at index 3. A project
    // that is not in the list leaves 0.
    int current = 0;
    for (const Project &p : projects) {
        if (!p.id)
            continue;
        entries.append({*p.id, p.name});
        if (m.projectId == p.id)
            current = int(entries.size());
    }
    m_filling = true;
    // The colour is compared too because entry 0 keeps a fixed brush: with equal entries alone, it
    // would stay in the old muted tone after a theme change.
    if (entries != m_projectEntries || Vexo::muted.rgba() != m_projectMuted) {
        m_project->clear();
        m_project->addItem(QStringLiteral("No project"));
        m_project->setItemData(0, QBrush(Vexo::muted), Qt::ForegroundRole);
        for (const auto &[id, name] : entries)
            m_project->addItem(name, QVariant::fromValue<qint64>(id));
        m_projectEntries = std::move(entries);
        m_projectMuted = Vexo::muted.rgba();
    }
    m_project->setCurrentIndex(current);
    m_filling = false;

    // Once the full record is there, its own transcript decides; the flag from the list counts
    // until then.
    const bool hasText = full ? full->hasTranscript() : transcribed;
    m_spinner->setVisible(busy);
    m_transcribe->setVisible(m.hasAudio());
    m_transcribe->setText(hasText ? QStringLiteral("Transcribe again") : QStringLiteral("Transcribe"));
    m_transcribe->setIcon(meetglyph::icon(meetglyph::kLines, VColor::purpleHi));
    m_transcribe->setEnabled(!busy);
    // Drafting waits for the full record, so the button stays hidden during loading even though
    // hasText is already true.
    m_draft->setVisible(hasText && full.has_value());

    m_caption->setVisible(hasText);
    m_text->setVisible(hasText);
    if (hasText && full) {
        // Setting the text again would lose the reader's place and selection, so an unchanged
        // transcript is left as it is.
        if (m_shownTranscript != full->transcript || m_text->document()->isEmpty()) {
            m_shownTranscript = full->transcript;
            m_text->setPlainText(full->transcript);
            // Line height 1.5 for reading long transcripts.
            QTextCursor c(m_text->document());
            c.select(QTextCursor::Document);
            QTextBlockFormat f;
            f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            // Has to follow setPlainText, which replaces the blocks and so would drop the spacing;
            // the cursor's selection spreads it over all of them.
            c.mergeBlockFormat(f);
        }
    } else if (hasText) {
        // The loading notice has replaced the text, so the remembered copy must go too. Otherwise,
        // if the same transcript came back, the comparison above would find it equal and the
        // notice would stay on screen.
        m_shownTranscript.clear();
        m_text->setPlainText(QStringLiteral("Loading the transcript…"));
    }
    if (hasText) {
        m_placeholder->hide();
    } else {
        m_shownTranscript.clear();
        m_text->clear();
        // During a first transcription neither the transcript nor this label is visible; the
        // spinner and the disabled button tell the state.
        m_placeholder->setVisible(!busy);
        m_placeholder->setText(m.hasAudio() ? QStringLiteral("Not transcribed yet.")
                                            : QStringLiteral("This meeting has no recording attached."));
    }
}

} // namespace vexo
