/*
 * Joins the journal's editor, statistics, month view and earlier entries into one screen and keeps
 * them in step with the database. The binding loads a snapshot for m_shownMonth and hands it to
 * apply(), which fills the editor only when nothing is unsaved; refresh() then redraws the rest
 * from the snapshot, m_day and m_shownMonth. m_dirty is set by the editor's edited() and cleared
 * by a successful save(), and it holds off ordinary reloads in between. m_entry decides whether a
 * save changes a stored entry or makes a new one. relayout() moves the same widgets between one
 * and two columns as the window's width changes.
 */
#include "ui/journal/journal_screen.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/tracking_ops.h"
#include "services/error_log.h"
#include "ui/journal/journal_data.h"
#include "ui/journal/journal_earlier.h"
#include "ui/journal/journal_editor.h"
#include "ui/journal/journal_month.h"
#include "ui/kit/day_watch.h"
#include "ui/kit/exit_steps.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/shaped_label.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Alone, it shows today's month.
const LoaderRegistrationOf kJournal("journal", // lint: not a table (the section's name)
                                    &journalLoader, [](const LoaderAlone &a) {
                                        return journalLoader([day = a.today] { return day; });
                                    });

// Hands the figure's label back through value, so that the caller can fill it in later; until then
// it shows a dash.
QWidget *statTile(const QString &caption, QLabel *&value)
{
    auto *tile = vCard();
    auto *col = new QVBoxLayout(tile);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(2);
    value = shapedLabel(QStringLiteral("—"));
    setCssFont(value, vFont(20, QFont::ExtraBold));
    value->setAlignment(Qt::AlignCenter);
    auto *cap = shapedLabel(caption, TextRole::muted);
    setCssFont(cap, vFont(11));
    cap->setAlignment(Qt::AlignCenter);
    col->addWidget(value);
    col->addWidget(cap);
    return tile;
}

} // namespace

JournalScreen::JournalScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("journalScreen"));
    // Returns only when the dialog is closed, with an empty string if it was cancelled, which
    // pickPhoto takes as nothing chosen.
    pickFile = [](QWidget *parent) {
        return pickFor(parent, [&](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, QStringLiteral("Add photo"), QString(),
                                                QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
        });
    };
    const QDate today = Clock::current().date();
    m_day = today;
    // Kept as the first of the month, because it is compared with the snapshot's month and stepped
    // with addMonths, which shortens late days: 31 January plus one month would be the last day of
    // February.
    m_shownMonth = QDate(today.year(), today.month(), 1);
    auto *col = new QVBoxLayout(this);
    col->setSpacing(12);
    m_title = shapedLabel(QStringLiteral("Journal"), TextRole::headlineSmall);
    m_chip = new QLabel;
    m_chip->setObjectName(QStringLiteral("journalStreakChip"));
    m_chip->hide();
    onTheme(m_chip, [this] {
        QColor fill = Vexo::purpleDeep, border = Vexo::purpleHi;
        fill.setAlphaF(0.3);
        border.setAlphaF(0.5);
        m_chip->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:12px;"
                                             "padding:4px 10px;color:%3;font-weight:600;}")
                                  .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb), Vexo::text.name()));
    });
    col->addWidget(vHeader({m_title, vSpacer(), m_chip}));

    m_editor = new JournalEditor;
    m_earlier = new JournalEarlier;
    m_earlier->setObjectName(QStringLiteral("earlier"));
    m_month = new JournalMonthView;
    m_month->setObjectName(QStringLiteral("monthView"));
    m_status = vLabel(QStringLiteral("Loading your journal…"), TextRole::faint);
    m_status->setWordWrap(true);
    m_statsRow = new QWidget;
    auto *stats = new QHBoxLayout(m_statsRow);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(8);
    // The order matters: refresh() fills these labels by index, 0 for entries, 1 for the average
    // mood and 2 for the streak.
    for (const char *caption : {"entries", "avg mood", "streak"}) {
        QLabel *value = nullptr;
        stats->addWidget(statTile(QString::fromLatin1(caption), value), 1);
        m_stats << value;
    }

    auto *left = new QWidget;
    m_leftCol = new QVBoxLayout(left);
    m_leftCol->setContentsMargins(0, 0, 4, 0);
    m_leftCol->setSpacing(14);
    auto *right = new QWidget;
    m_rightCol = new QVBoxLayout(right);
    m_rightCol->setContentsMargins(0, 0, 4, 0);
    m_rightCol->setSpacing(14);
    // Both columns are still empty here. relayout() puts the widgets in, since their place depends
    // on the width.
    m_leftScroll = kit::scrollArea(left, nullptr, true);
    m_rightScroll = kit::scrollArea(right, nullptr, true);
    m_rightScroll->setFixedWidth(320);
    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(m_leftScroll, 1);
    body->addWidget(m_rightScroll);
    col->addLayout(body, 1);

    connect(m_editor, &JournalEditor::edited, this, [this] { m_dirty = true; });
    connect(m_editor, &JournalEditor::save, this, [this] { runLogged(save()); });
    connect(m_editor, &JournalEditor::pickPhoto, this, [this] { runLogged(pickPhoto()); });
    connect(m_month, &JournalMonthView::step, this, [this](int months) { showMonth(m_shownMonth.addMonths(months)); });
    connect(m_earlier, &JournalEarlier::removeEntry, this, [this](qint64 id) {
        // The lambda captures nothing and takes the screen and the id as parameters, because a
        // coroutine keeps copies of its parameters, while captures would vanish with the lambda
        // object at the first wait. The QPointer shows afterwards whether the screen still exists.
        runLogged([](QPointer<JournalScreen> self, qint64 id) -> QCoro::Task<> {
            // Arguments made before the wait: g++ 12 destroys a conditional's temporary in a
            // co_await twice.
            QString day;
            if (self)
                day = self->m_earlier->dayOf(id);
            auto deleting = deleteWithUndo(self, QStringLiteral("Couldn't delete the entry"),
                                           ops::deleteJournal(AppDb::instance(), id), QStringLiteral("day"), day);
            co_await std::move(deleting);
            // The deleted day leaves the lists at once, also while today's unsaved text holds off
            // other reloads; the editor keeps that text (apply fills it only when not dirty).
            if (self)
                self->m_binding->reloadNow();
        }(this, id));
    });

    m_narrow = !vMobile(this); // forces the first layout
    relayout();
    refresh();
    // The month is given as a function, not a value, so that showMonth() only has to change
    // m_shownMonth and ask for a reload.
    m_binding = bindScreen(this, kJournal.make([this] { return m_shownMonth; }),
                           [this](JournalSnapshotPtr s) { apply(std::move(s)); },
                           {QStringLiteral("Loading your journal…"), QStringLiteral("Couldn't read your journal"),
                            [this](const QString &text) {
                                m_status->setText(text);
                                m_status->show();
                            }});
    // Unsaved typing holds off reloads; "Save today" reloads.
    m_binding->holdWhile([this] { return m_dirty; });
    // The date line follows the day while text waits unsaved too (the binding's reload of the
    // new day is held until the save).
    DayWatch &watch = DayWatch::instance();
    watch.check();
    connect(&watch, &DayWatch::dayChanged, this, [this](const QDate &day) {
        // A stored entry being edited stays that entry's, under its own day.
        if (m_dirty && m_entry)
            return;
        // Reached also with unsaved text for a new entry, so from here on save() files that text
        // under the new day, and the date line and the month grid move with it.
        m_day = day;
        refresh();
    });
    // Leaving the section keeps today's text; Exit and the window's close ask about it.
    ExitSteps::keepUnsaved(
        this, QStringLiteral("today's journal entry"), [this] { return dirty(); }, [this] { return save(); });
}

void JournalScreen::apply(JournalSnapshotPtr snapshot)
{
    // The snapshot is taken over even while text is unsaved, so the lists, the statistics and the
    // streak are renewed; only the editor, m_day and m_entry wait.
    m_snap = std::move(snapshot);
    m_status->hide();
    if (!m_dirty) {
        m_day = m_snap->today; // the day the editor is filled from
        const std::optional<JournalEntry> &today = m_snap->todayEntry;
        // Only an entry with an id counts as stored. With any other, m_entry stays empty and
        // save() makes a new entry, though the editor below still shows its values.
        m_entry = today && today->id ? today : std::nullopt;
        // Without an entry the editor is emptied, which also clears what it showed for the day
        // before. fill() emits nothing, so m_dirty stays false.
        m_editor->fill(today ? today->mood : 0, today ? today->text : QString(), today ? today->photoPath : QString());
    }
    refresh();
    // Counted before the signal, so that a listener reading applied() sees the new number.
    ++m_applied;
    Q_EMIT snapshotApplied();
}

// Zero until the first snapshot arrives, which keeps the streak chip hidden.
int JournalScreen::streak() const { return m_snap ? m_snap->streak : 0; }

// Shows the month at once, with no entries if the snapshot holds another one, and fills it when
// the reload arrives. The reload is asked for directly, so that unsaved text does not stop the
// browsing; apply() leaves that text alone. Before the first snapshot nothing is asked for here.
void JournalScreen::showMonth(const QDate &month)
{
    m_shownMonth = QDate(month.year(), month.month(), 1);
    refresh();
    // The snapshot holds one month's entries: another month is read.
    if (m_snap && m_snap->month != m_shownMonth)
        m_binding->reloadNow();
}

void JournalScreen::refresh()
{
    const QDate today = m_day;
    m_editor->setDate(today);
    const int s = streak();
    m_chip->setText(journalStreakChip(s));
    m_chip->setVisible(s > 0);
    // Entries of another month would give wrong statistics under the new caption, so they count as
    // none until the right month is read. The streak and the recent entries do not depend on the
    // month shown and are used as they are.
    const QList<JournalEntry> monthEntries =
        m_snap && m_snap->month == m_shownMonth ? m_snap->monthEntries : QList<JournalEntry>{};
    const JournalMonthStats st = journalMonthStats(monthEntries, m_shownMonth);
    m_stats[0]->setText(QString::number(st.entries));
    m_stats[1]->setText(st.avgMood);
    m_stats[2]->setText(QString::number(s));
    m_month->setData(m_shownMonth, today, monthEntries);
    m_earlier->setEntries(m_snap ? m_snap->recent : QList<JournalEntry>{}, journalDayKey(today), today);
}

void JournalScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void JournalScreen::relayout()
{
    // The padding and the title are set on each resize; the costlier move of the widgets below
    // happens only when the width passes from narrow to wide or back.
    layout()->setContentsMargins(vPad(this));
    const bool narrow = vMobile(this);
    m_title->setVisible(!narrow);
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // Takes the widgets out of their columns without deleting them. They have no parent until they
    // are added again, so both branches below have to place all five.
    for (QWidget *w : {static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_editor), m_statsRow,
                       static_cast<QWidget *>(m_month), static_cast<QWidget *>(m_earlier)})
        w->setParent(nullptr);
    // What is left in the columns are the stretches. Without this each change of layout would add
    // another one.
    while (QLayoutItem *item = m_leftCol->takeAt(0))
        delete item;
    while (QLayoutItem *item = m_rightCol->takeAt(0))
        delete item;
    m_leftCol->addWidget(m_status);
    m_leftCol->addWidget(m_editor);
    // In a narrow window the statistics and the month go between the editor and the earlier
    // entries; in a wide one they fill the right column.
    if (narrow) {
        m_leftCol->addWidget(m_statsRow);
        m_leftCol->addWidget(m_month);
    } else {
        m_rightCol->addWidget(m_statsRow);
        m_rightCol->addWidget(m_month);
        m_rightCol->addStretch(1);
    }
    m_leftCol->addWidget(m_earlier);
    m_leftCol->addStretch(1);
    m_rightScroll->setVisible(!narrow);
    m_status->setVisible(!m_snap);
    // setParent(nullptr) hides a widget, so each one has to be shown again. The status line and
    // the earlier entries are set apart, as they show only under a condition.
    for (QWidget *w : {static_cast<QWidget *>(m_editor), m_statsRow, static_cast<QWidget *>(m_month)})
        w->show();
    m_earlier->setVisible(m_earlier->cardCount() > 0);
}

QCoro::Task<> JournalScreen::save()
{
    // The screen can be destroyed while the database works, so after the wait self is checked
    // before a member is touched.
    QPointer<JournalScreen> self(this);
    // An edit of a stored entry goes to that entry whatever the clock says. A new one goes under
    // the day the date line shows: after midnight that is the new day, whatever the clock read
    // when the typing started.
    JournalEntry entry = m_entry.value_or(JournalEntry(journalDayKey(m_day)));
    entry.text = m_editor->text().trimmed();
    entry.mood = m_editor->mood();
    entry.photoPath = m_editor->photoPath();
    // A stored entry keeps the creation time it came with.
    if (!m_entry)
        entry.createdAt = Clock::current();
    try {
        // The entry as it was loaded goes along with the new one; it is empty when the entry is
        // new.
        co_await ops::saveJournal(AppDb::instance(), entry, m_entry);
    } catch (const std::exception &e) {
        // The editor keeps what was typed and stays unsaved.
        if (self)
            showSnack(this, QStringLiteral("Couldn't save today's entry: %1").arg(QString::fromUtf8(e.what())));
        co_return;
    }
    if (!self)
        co_return;
    // Cleared before the reload, because apply() refills the editor and m_entry only when nothing
    // is unsaved. That refill is what gives a new entry its id, so that the next save changes it
    // instead of making another.
    m_dirty = false;
    m_binding->reloadNow();
    showSnack(this, QStringLiteral("Saved 📓"), 1000);
}

QCoro::Task<> JournalScreen::pickPhoto()
{
    const QString picked = pickFile ? pickFile(this) : QString();
    if (picked.isEmpty())
        co_return;
    try {
        const QString folder = AppDb::subDir(QStringLiteral("notes")); // lint: not a table (folder)
        // The file is copied at once, but the entry gets the path only with the next save:
        // setPhotoPath emits edited(), which marks the screen unsaved. If the copy throws, that
        // call is skipped and the former photo stays.
        const QString copy = copyJournalPhoto(picked, folder, journalDayKey(m_day));
        m_editor->setPhotoPath(copy);
    } catch (const std::exception &e) {
        showSnack(this, QStringLiteral("Couldn't add the photo: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace vexo
