/*
 * Shows the earlier journal entries as a column of cards, rebuilt only when their visible content
 * changes. setEntries stores the data and build turns it into widgets, unless a list of strings
 * describing the cards equals the last one. A click on a bin deletes nothing here: it notes the
 * card's place and height in m_gone and emits removeEntry, and the card goes when setEntries next
 * comes without that entry. Leaving the widget drops the kept places and builds again.
 */
#include "ui/journal/journal_earlier.h"

#include "core/app_db.h"
#include "ui/journal/journal_data.h"
#include "ui/journal/journal_editor.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/shaped_label.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

JournalEarlier::JournalEarlier(QWidget *parent) : QWidget(parent), m_col(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("journalEarlier"));
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(8);
}

void JournalEarlier::setEntries(const QList<JournalEntry> &entries, const QString &todayKey, const QDate &today)
{
    m_entries = entries;
    m_todayKey = todayKey;
    m_today = today;
    build();
}

void JournalEarlier::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_gone.isEmpty())
        return;
    m_gone.clear();
    build();
}

void JournalEarlier::build()
{
    const QString &todayKey = m_todayKey;
    const QDate &today = m_today;
    // These point into m_entries, which must therefore stay unchanged until build returns.
    QList<const JournalEntry *> shown;
    for (const JournalEntry &e : std::as_const(m_entries))
        if (e.day != todayKey && shown.size() < kShown)
            shown << &e;
    // An entry back (its Undo) needs no place kept for it any more.
    m_gone.removeIf([&](const Gone &g) {
        return std::any_of(shown.cbegin(), shown.cend(), [&](const JournalEntry *e) { return e->id == g.id; });
    });
    // A save of today's entry leaves these cards as they are: rebuilding and laying out thirty
    // wrapped texts again would cost the reload far more than the read.
    QStringList shownKey{todayKey};
    // Whatever a card shows of its entry must be part of this key, or a change to it would not
    // reach the screen. The \x1f separators keep neighbouring fields from running together.
    for (const JournalEntry *e : shown)
        shownKey << QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5")
                        .arg(e->id.value_or(0))
                        .arg(e->day)
                        .arg(e->mood)
                        .arg(e->photoPath, e->text);
    // Kept places count as content too. Without them, clearing m_gone in leaveEvent would give the
    // same key and the empty slots would stay.
    for (const Gone &g : std::as_const(m_gone))
        shownKey << QStringLiteral("gone %1").arg(g.id);
    // Returning here leaves m_cards and m_days valid, since they still describe the cards on
    // screen.
    if (m_built && shownKey == m_shownKey)
        return;
    m_built = true;
    m_shownKey = shownKey;
    kit::clearLayout(m_col);
    m_cards = 0;
    m_days.clear();
    // Kept places alone hold the list open, heading included, after its last card is deleted,
    // until the pointer leaves.
    setVisible(!shown.isEmpty() || !m_gone.isEmpty());
    if (shown.isEmpty() && m_gone.isEmpty())
        return;
    auto *heading = shapedLabel(QStringLiteral("EARLIER"), TextRole::faint);
    QFont hf = vFont(11, QFont::Bold);
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setCssFont(heading, hf);
    m_col->addWidget(heading);
    // Slots placed so far. m_cards + gone is the next position in the column, counting cards and
    // slots alike. With A, B and C shown and B deleted, A takes 0, the slot 1, and C stays at 2.
    qsizetype gone = 0;
    const auto keepGonePlaces = [&](int index) {
        for (const Gone &g : std::as_const(m_gone))
            if (g.index == index) {
                auto *slot = new QWidget;
                slot->setObjectName(QStringLiteral("journalGoneSlot"));
                slot->setFixedHeight(g.height);
                m_col->addWidget(slot);
                ++gone;
            }
    };
    for (const JournalEntry *e : shown) {
        keepGonePlaces(int(m_cards + gone));
        auto *card = vCard();
        card->setObjectName(QStringLiteral("journalEntryCard"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 8, 12);
        row->setSpacing(12);
        auto *emoji = new ShapedLabel(journalMoodEmoji(e->mood));
        setCssFont(emoji, vFont(20));
        emoji->setAlignment(Qt::AlignTop);
        row->addWidget(emoji);
        auto *mid = new QVBoxLayout;
        mid->setSpacing(4);
        const QDate day = QDate::fromString(e->day, QStringLiteral("yyyy-MM-dd"));
        const QString dayText = QLocale().toString(day.isValid() ? day : today, QStringLiteral("dddd d MMMM"));
        // Stored as shown, so dayOf gives the same words as the card.
        m_days.insert(e->id.value_or(0), dayText);
        auto *date = shapedLabel(dayText);
        setCssFont(date, vFont(13, QFont::DemiBold));
        mid->addWidget(date);
        if (!e->text.isEmpty()) {
            auto *text = vLabel(e->text, TextRole::muted);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            mid->addWidget(text);
        }
        if (!e->photoPath.isEmpty()) {
            // A null picture adds no label, so the card closes up around the text.
            const QPixmap pic = roundedCrop(AppDb::resolveAsset(e->photoPath), {240, 90}, 10);
            if (!pic.isNull()) {
                auto *photo = new QLabel;
                photo->setPixmap(pic);
                mid->addWidget(photo);
            }
        }
        row->addLayout(mid, 1);
        auto *bin = vIconButton(QStringLiteral("delete"), 18, QStringLiteral("Delete entry"));
        const qint64 id = e->id.value_or(0);
        // Fixed now, because m_cards and gone move on before any click. With a card, a slot and
        // another card above, this is 3.
        const int index = int(m_cards + gone);
        connect(bin, &QToolButton::clicked, this, [this, id, index, card] {
            // Noted before the signal, since a handler may call setEntries at once and so replace
            // this card. Its height can't be read after that, and nothing here may use the card
            // once the signal is out.
            m_gone.append({id, index, card->height()});
            Q_EMIT removeEntry(id);
        });
        row->addWidget(bin, 0, Qt::AlignTop);
        m_col->addWidget(card);
        ++m_cards;
    }
    // Places after the last card are not reached by the loop above. If C of A, B and C was
    // deleted, m_cards is 2 and this runs once, for position 2.
    for (int i = int(m_cards + gone); gone < m_gone.size() && i < int(m_cards + m_gone.size()); ++i)
        keepGonePlaces(i);
}

} // namespace vexo
