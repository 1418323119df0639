/*
 * Builds the static page shown while there are no meetings: icon, heading, explanation and hint,
 * stacked in a column inside a scroll area. The constructor lays everything out once; after that
 * only the theme callback touches it, to recolour the icon and the explanation.
 */
#include "ui/meetings/meetings_empty.h"

#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/meetings/meeting_glyphs.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

MeetingsEmpty::MeetingsEmpty(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("meetingsEmpty"));
    // A low window scrolls the texts instead of squeezing them over each other.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = kit::scrollArea(nullptr, nullptr, true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);

    // Made without a parent: setWidget() at the end hands it to the scroll area, which then owns
    // it.
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *pcol = new QVBoxLayout(page);
    pcol->setContentsMargins(16, 24, 16, 24);
    pcol->addStretch(1);

    auto *column = new QWidget;
    column->setMaximumWidth(kMaxWidth);
    // The height hint is a lower bound here, so the wrapped texts are not squeezed; the width may
    // grow up to the maximum set above.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto *mic = new QLabel(meetglyph::text(meetglyph::kMicNone));
    mic->setObjectName(QStringLiteral("meetingsEmptyIcon"));
    mic->setFont(iconFont(72));
    mic->setAlignment(Qt::AlignCenter);
    mic->setMinimumHeight(84);
    auto *head = vLabel(QStringLiteral("Nothing recorded yet."), TextRole::muted);
    head->setFont(vFont(16, QFont::Bold));
    auto *body = vLabel(QStringLiteral("Hit Record before a call. When you stop, the audio is transcribed and kept "
                                       "here — and the assistant can turn the transcript into to-dos."));
    auto *hint =
        vLabel(QStringLiteral("Set the transcription service up in Settings → Transcription."), TextRole::faint);
    hint->setFont(vFont(12));
    for (QLabel *l : {head, body, hint}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    col->addWidget(mic);
    col->addSpacing(4);
    col->addWidget(head);
    col->addWidget(body);
    col->addSpacing(4);
    col->addWidget(hint);
    // The colours are written into the style sheet strings, so they have to be built again from
    // the current Vexo::text when the theme changes.
    onTheme(this, [mic, body] {
        mic->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withAlphaF(Vexo::text, 0.22))));
        body->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withAlphaF(Vexo::text, 0.6))));
    });

    // Stretches on both sides: the column takes up to its 440 pixels and stays centred.
    auto *hrow = new QHBoxLayout;
    hrow->addStretch(1);
    // The factors 1:100:1 favour the column until it reaches its maximum: of 608 pixels it takes
    // 440, and each side gets 84.
    hrow->addWidget(column, 100);
    hrow->addStretch(1);
    pcol->addLayout(hrow);
    pcol->addStretch(1);
    scroll->setWidget(page);
    page->setStyleSheet(QStringLiteral("background: transparent;"));
}

} // namespace vexo
