/*
 * Sends a typed question to the assistant and, when the block is tall enough, offers ready-made
 * questions as chips. The field is created once and survives every rebuild(), while the stretches
 * and chips around it are made anew. Enter and the send icon both lead to ask(); a chip sends its
 * own text directly and leaves the field as it is.
 */
#include "ui/dashboard/blocks/quick_ask_block.h"

#include "core/app_db.h"
#include "ui/dashboard/dash_links.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

QuickAskBlock::QuickAskBlock(QWidget *parent) : ColumnBlock(parent)
{
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("quickAsk"));
    m_field->setPlaceholderText(QStringLiteral("Ask about your portal…"));
    m_field->setFont(vFont(13));
    auto *send =
        m_field->addAction(glyphIcon(QStringLiteral("send_rounded"), VColor::purpleHi), QLineEdit::TrailingPosition);
    send->setToolTip(QStringLiteral("Ask"));
    connect(send, &QAction::triggered, this, &QuickAskBlock::ask);
    connect(m_field, &QLineEdit::returnPressed, this, &QuickAskBlock::ask);
    // Needs m_field, so it comes after the field is set up.
    rebuild();
}

void QuickAskBlock::ask()
{
    const QString q = m_field->text().trimmed();
    // A question of spaces only is ignored and stays in the field.
    if (q.isEmpty())
        return;
    dashlinks::askAssistant(q);
    m_field->clear();
}

namespace {
constexpr int kChipsFrom = 118; // this tall: the suggestion chips under the field
} // namespace

// Uses the same limit as rebuild(), so the band changes exactly where the chips come or go: 117
// gives 0, 118 gives 1.
int QuickAskBlock::sizeBand() const { return height() >= kChipsFrom ? 1 : 0; }

void QuickAskBlock::rebuild()
{
    // Detaching the field also takes it out of the layout, so clearLayout() cannot reach it and
    // its text and connections are kept.
    m_field->setParent(nullptr);
    clearLayout(m_col);
    m_col->addStretch();
    m_col->addWidget(m_field);
    if (height() >= kChipsFrom) {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(6, 6, false, chips);
        for (const QString &q : {QStringLiteral("What did I do this week?"), QStringLiteral("What is overdue?"),
                                 QStringLiteral("How much do subscriptions cost?")}) {
            auto *chip = new VFilterChip(Vexo::purpleHi, q, false);
            connect(chip, &QAbstractButton::clicked, this, [q] { dashlinks::askAssistant(q); });
            flow->addWidget(chip);
        }
        m_col->addSpacing(4);
        m_col->addWidget(chips);
    }
    m_col->addStretch();
}

} // namespace vexo
