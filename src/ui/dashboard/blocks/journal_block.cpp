/*
 * Shows five mood faces for today and a line with the writing streak that opens the journal
 * section. The constructor builds the widgets once, and apply() only updates which face is chosen
 * and the text of the line. A tap saves the mood on top of the entry in the last snapshot, and the
 * highlight moves when a later snapshot brings the stored mood back.
 */
#include "ui/dashboard/blocks/journal_block.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/tracking_ops.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/icons.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/write_or_say.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

namespace {

// A tool button that paints itself, so the chosen and hovered looks and the emoji's size follow
// from its state. The chosen flag is set from outside; a click does not change it.
class FaceButton : public QToolButton {
public:
    FaceButton(const QString &face, QWidget *parent) : QToolButton(parent), m_face(face)
    {
        setFixedSize(40, 36);
        setCursor(Qt::PointingHandCursor);
    }
    void setChosen(bool c)
    {
        // The flag is read only while painting, so a repaint has to be requested.
        m_chosen = c;
        update();
    }
    bool chosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_chosen ? withAlphaF(Vexo::purpleDeep, 0.5)
                            : (underMouse() ? withAlphaF(Vexo::purple, 0.12) : Qt::transparent));
        p.setPen(QPen(m_chosen ? Vexo::purpleHi : withAlphaF(Vexo::line, 0.7), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QFont f = font();
        // The chosen face is drawn larger, 19 pixels against 16, inside the same fixed button
        // size, so the row does not shift.
        f.setPixelSize(m_chosen ? 19 : 16);
        p.setFont(f);
        p.setPen(Vexo::text);
        p.drawText(rect(), Qt::AlignCenter, m_face);
    }

private:
    QString m_face;
    bool m_chosen = false;
};

} // namespace

JournalBlock::JournalBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 6);
    col->addStretch();
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    const QStringList faces{QStringLiteral("😖"), QStringLiteral("😕"), QStringLiteral("😐"), QStringLiteral("🙂"),
                            QStringLiteral("😄")};
    // Moods run from 1 to 5 and the faces from index 0, hence m - 1. Mood 0 is kept for "none".
    for (int m = 1; m <= 5; ++m) {
        auto *b = new FaceButton(faces[m - 1], this);
        b->setObjectName(QStringLiteral("mood%1").arg(m));
        connect(b, &QToolButton::clicked, this, [this, m] {
            // Without a snapshot it is unknown whether today already has an entry, so a tap does
            // nothing yet.
            if (!m_s)
                return;
            const int mood = m_s->todayEntry ? m_s->todayEntry->mood : 0;
            // Only the mood: the entry's text as another device or window left it stays.
            JournalEntry e = m_s->todayEntry.value_or(JournalEntry(dayKey(m_s->now.date()), QString()));
            // Tapping the chosen face again clears the mood: with mood 4 stored, a tap on 4 saves
            // 0 and a tap on 2 saves 2.
            e.mood = m == mood ? 0 : m;
            // The entry as the snapshot had it goes along with the changed one, so the save can
            // tell what this edit started from. It is empty if today had no entry.
            runLogged(writeOrSay(this, dropResult(ops::saveJournal(AppDb::instance(), e, m_s->todayEntry)),
                                 QStringLiteral("Couldn't save today's mood")));
        });
        m_faces << b;
        row->addWidget(b);
    }
    row->addStretch();
    col->addLayout(row);
    m_line = text(QStringLiteral("Tap a mood, or write about today →"), 11.5, VColor::muted);
    onTap(m_line, [] { dashlinks::openSection(PortalSection::journal); });
    col->addWidget(m_line);
    col->addStretch();
}

void JournalBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    // No entry and an entry without a mood both give 0, which matches no face, so all five are
    // shown unchosen.
    const int mood = s->todayEntry ? s->todayEntry->mood : 0;
    // The cast holds because the constructor puts only FaceButton objects into m_faces, in mood
    // order.
    for (int i = 0; i < m_faces.size(); ++i)
        static_cast<FaceButton *>(m_faces[i])->setChosen(mood == i + 1);
    m_line->setText(s->streak < 1 ? QStringLiteral("Tap a mood, or write about today →")
                                  : QStringLiteral("🔥 ") + QString::number(s->streak) +
                                        QStringLiteral("-day streak · write more →"));
}

} // namespace vexo
