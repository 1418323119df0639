/*
 * Runs the search dialog: each edit of the field starts an asynchronous search, and choosing a hit
 * opens its record's editor or goes to its section. refilter() raises a shared query number and
 * starts search(), which drops its result if that number has moved on, and otherwise passes the
 * matches to showHits(). The list model and the delegate read m_shownHits in place, so that list
 * is changed only together with a model reset. choose() copies what it needs, closes the palette
 * and leaves the rest to openChosen(), which does not depend on the palette.
 */
#include "ui/shell/search_palette.h"

#include "core/app_db.h"
#include "core/ops/search_ops.h"
#include "services/error_log.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/todo_dialog.h"
#include "ui/events/event_dialog.h"
#include "ui/kit/icons.h"
#include "ui/kit/vexo_modal.h"
#include "ui/reminders/reminder_dialog.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vexo {

// One table for the whole program, built with the default editors on the first call. It is
// returned by reference, so a caller can replace or clear an entry, and later choices use the
// change.
PaletteOpeners &paletteOpeners()
{
    static PaletteOpeners openers{
        [](QWidget *shell, const Todo &t) { runLogged(showTodoDialog(shell, t)); },
        [](QWidget *shell, const Note &n) { runLogged(showNoteDialog(shell, n)); },
        [](QWidget *shell, const EventItem &e) { runLogged(showEventDialog(shell, e)); },
        [](QWidget *shell, const Reminder &r) { runLogged(showReminderDialog(shell, r)); },
    };
    return openers;
}

// The shown hits only: rows are painted on demand by the delegate.
class PaletteModel : public QAbstractListModel {
public:
    // Holds a pointer to the palette's own list, not a copy, so that list must outlive the model.
    // The class sits outside the unnamed namespace because the header declares it.
    PaletteModel(const QList<SearchHit> *shown, QObject *parent) : QAbstractListModel(parent), m_shown(shown) {}
    // Rows have no children, so a valid parent gets 0, as Qt expects of a flat list.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_shown->size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_shown->size())
            return {};
        const SearchHit &h = hit(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return h.title;
        return {};
    }
    // Unchecked: the row must be within the shown hits.
    const SearchHit &hit(int row) const { return (*m_shown)[row]; }
    // Call it right after the list behind m_shown has been replaced. The begin and end calls
    // enclose nothing because the data has already changed; the views then discard their old
    // indexes and selection.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const QList<SearchHit> *m_shown;
};

namespace {

class HitDelegate : public QStyledItemDelegate {
public:
    HitDelegate(PaletteModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The width is the card's less its 12-pixel margins on both sides: 560 - 24 = 536. The
        // size is the same for every row, which setUniformItemSizes relies on.
        return {SearchPalette::kWidth - 24, SearchPalette::kRowHeight};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const SearchHit &h = m_model->hit(index.row());
        // The view uses one painter for all rows, so the pen, brush and font set here are put back
        // at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = opt.rect;
        if (opt.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            QColor wash = Vexo::purple;
            wash.setAlphaF(0.14f);
            p->setPen(Qt::NoPen);
            p->setBrush(wash);
            p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
        }
        p->setFont(iconFont(18));
        p->setPen(Vexo::purpleHi);
        p->drawText(QRect(r.left() + 10, r.top(), 22, r.height()), Qt::AlignCenter, glyphText(h.glyph));
        p->setFont(iconFont(13));
        p->setPen(Vexo::faint);
        p->drawText(QRect(r.right() - 28, r.top(), 20, r.height()), Qt::AlignCenter,
                    glyphText(QStringLiteral("north_east_rounded")));

        const int x = r.left() + 42;
        // The text runs from after the leading glyph to before the arrow. In a row from 0 to 535,
        // x is 42 and w is 535 - 34 - 42 = 459, so the text ends at 501 and the arrow's box starts
        // at 507.
        const int w = r.right() - 34 - x;
        QFont titleFont = vFont(13);
        p->setFont(titleFont);
        p->setPen(Vexo::text);
        // One line: a journal entry's line breaks become blanks.
        QString title = h.title;
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The title takes pixels 6 to 25 of the 46-pixel row and the line under it 25 to 40, so
        // the two never overlap.
        p->drawText(QRect(x, r.top() + 6, w, 19), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, w));
        QFont sub = vFont(10.5);
        p->setFont(sub);
        p->setPen(Vexo::faint);
        p->drawText(
            QRect(x, r.top() + 25, w, 15), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(sub).elidedText(h.kind + QStringLiteral(" · ") + sectionLabel(h.section), Qt::ElideRight, w));
        p->restore();
    }

private:
    PaletteModel *m_model;
};

} // namespace

SearchPalette::Finder SearchPalette::storeFinder()
{
    // The result is limited to kMaxShown, and the superseded check is passed on to the gathering
    // itself.
    return [](QString query, std::function<bool()> superseded) {
        return SearchIndex::gather(std::move(query), SearchIndex::kMaxShown, std::move(superseded));
    };
}

SearchPalette::SearchPalette(Finder finder, std::function<void(PortalSection)> onSection, QWidget *shellContext)
    : VexoModal(shellContext), m_finder(std::move(finder)), m_onSection(std::move(onSection)), m_shell(shellContext)
{
    setWindowTitle(QStringLiteral("Search"));
    setCardWidth(kWidth);
    setCardMaxHeight(kMaxHeight);
    setVerticalAlignment(-0.6);

    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(0);

    m_field = new QLineEdit;
    m_field->setFont(vFont(14));
    m_field->setPlaceholderText(QStringLiteral("Search everything — projects, games, events, notes…"));
    m_field->addAction(glyphIcon(QStringLiteral("search_rounded"), VColor::muted), QLineEdit::LeadingPosition);
    col->addWidget(m_field);
    // This gap and the column's margins are counted again in showHits() when it works out the room
    // for the list; change them together.
    col->addSpacing(8);

    m_message = new QLabel;
    m_message->setFont(vFont(12.5));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setContentsMargins(18, 18, 18, 18);
    onTheme(m_message, [l = m_message] { l->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint))); });
    col->addWidget(m_message);

    m_model = new PaletteModel(&m_shownHits, this);
    m_list = new QListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(new HitDelegate(m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    col->addWidget(m_list);

    connect(m_field, &QLineEdit::textChanged, this, [this] { refilter(); });
    // Enter during a search is remembered and acted on when the hits arrive, so a fast typist
    // never opens a row of the previous query. Otherwise it takes the first row, or does nothing
    // if there is none.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_searching)
            m_chooseWhenShown = true;
        else if (!m_shownHits.isEmpty())
            choose(0);
    });
    // Sets the opening state with its prompt. It must come after the field, message, model and
    // list are made, since showHits() uses all of them.
    refilter();
    m_field->setFocus();
}

SearchPalette::~SearchPalette()
{
    ++*m_latest; // what is still being read for it is moot
}

// Goes through textChanged, so setting the text the field already holds starts no new search.
void SearchPalette::setQuery(const QString &query) { m_field->setText(query); }

void SearchPalette::refilter()
{
    // Raised even when the field was emptied, so that a search still running cannot fill the list
    // afterwards.
    const quint64 generation = ++*m_latest;
    // An Enter pressed for the previous text does not carry over to the new one.
    m_chooseWhenShown = false;
    const QString query = m_field->text();
    // Trimming only decides whether there is anything to search for; the query itself is passed on
    // as typed.
    if (query.trimmed().isEmpty()) {
        m_searching = false;
        showHits({}, QStringLiteral("Type to search across every section."));
        return;
    }
    m_searching = true;
    runLogged(search(query, generation));
}

QCoro::Task<> SearchPalette::search(QString query, quint64 generation)
{
    QPointer<SearchPalette> self(this);
    // A shared copy of the counter, so it can still be read after the palette is gone. The
    // superseded check captures only this and the number, never the palette.
    const std::shared_ptr<std::atomic<quint64>> latest = m_latest;
    QString failure;
    SearchHits hits;
    try {
        // Held in a local: g++ 12 frees a lambda written inside the awaited expression twice.
        auto found = m_finder(query, [latest, generation] { return latest->load() != generation; });
        hits = co_await found;
    } catch (const std::exception &e) {
        // A failure becomes text for the message line and goes through the same staleness check
        // below, so an outdated query's error is not shown.
        failure = QStringLiteral("Could not search: ") + QString::fromUtf8(e.what());
    }
    if (!self || latest->load() != generation)
        co_return; // closed, or a newer query is on its way
    QList<SearchHit> shown;
    // match() yields positions in hits, and their order becomes the order of the rows.
    for (int i : SearchIndex::match(hits, query))
        shown << hits.at(i);
    m_searching = false;
    showHits(shown, failure.isEmpty() ? QStringLiteral("No matches.") : failure);
    // The flag is cleared as it is read, so one Enter chooses once. This comes last because
    // choosing closes the palette.
    if (std::exchange(m_chooseWhenShown, false) && !m_shownHits.isEmpty())
        choose(0);
}

void SearchPalette::showHits(const QList<SearchHit> &hits, const QString &message)
{
    // The hits are replaced before the reset, so that views asking again get the new rows. The
    // message is always set but visible only when there are none.
    m_shownHits = hits;
    m_model->reset();
    const bool none = m_shownHits.isEmpty();
    m_message->setText(message);
    m_message->setVisible(none);
    m_list->setVisible(!none);
    // The list grows with its rows and scrolls once the dialog's height is used up.
    const int room = kMaxHeight - 24 - m_field->sizeHint().height() - 8;
    // With a field 30 high the room is 440 - 24 - 30 - 8 = 378: three hits give 3 * 46 + 2 = 140,
    // while ten would need 462 and are held to 378. The inner maximum keeps space for at least one
    // row.
    m_list->setFixedHeight(std::min(int(m_shownHits.size()) * kRowHeight + 2, std::max(kRowHeight, room)));
}

namespace {

// Reads the chosen hit's record again and opens its editor over the shell; a record that is gone
// by now, or whose editor is not set, leads to its section instead.
QCoro::Task<> openChosen(QPointer<QWidget> shell, SearchHit hit, std::function<void(PortalSection)> onSection)
{
    // The reference stays valid across the awaits below because the table is static.
    const PaletteOpeners &o = paletteOpeners();
    AppDb &db = AppDb::instance();
    const qint64 id = hit.record.id;
    bool opened = false;
    switch (hit.record.kind) {
    case SearchRecord::todo:
        if (o.todo) {
            const std::optional<Todo> t = co_await ops::todoById(db, id);
            // Stays false when the record no longer exists, which sends the hit to its section at
            // the end.
            if ((opened = t.has_value()))
                o.todo(shell.data(), *t);
        }
        break;
    case SearchRecord::note:
        if (o.note) {
            const std::optional<Note> n = co_await ops::noteById(db, id);
            if ((opened = n.has_value()))
                o.note(shell.data(), *n);
        }
        break;
    case SearchRecord::event:
        if (o.event) {
            const std::optional<EventItem> e = co_await ops::eventById(db, id);
            if ((opened = e.has_value()))
                o.event(shell.data(), *e);
        }
        break;
    case SearchRecord::reminder:
        if (o.reminder) {
            const std::optional<Reminder> r = co_await ops::reminderById(db, id);
            if ((opened = r.has_value()))
                o.reminder(shell.data(), *r);
        }
        break;
    // A hit without a record has nothing to read and goes straight to its section.
    case SearchRecord::none:
        break;
    }
    if (!opened && onSection)
        onSection(hit.section);
}

} // namespace

void SearchPalette::choose(int row)
{
    if (row < 0 || row >= m_shownHits.size())
        return;
    // Hit, shell and callback are copied before accept(), since closing may delete the palette and
    // its members with it.
    const SearchHit hit = m_shownHits[row];
    QPointer<QWidget> shell = m_shell;
    const auto onSection = m_onSection;
    accept(); // the palette goes first, so the editor opens over the shell
    runLogged(openChosen(shell, hit, onSection));
}

QCoro::Task<> showSearchPalette(QWidget *shellContext, std::function<void(PortalSection)> onSection)
{
    QPointer<SearchPalette> palette =
        new SearchPalette(SearchPalette::storeFinder(), std::move(onSection), shellContext);
    // Deletion on close is what ends the await below; without it the task would not complete when
    // the palette closes.
    palette->setAttribute(Qt::WA_DeleteOnClose);
    palette->open();
    palette->field()->setFocus();
    co_await untilDestroyed(palette.data());
}

} // namespace vexo
