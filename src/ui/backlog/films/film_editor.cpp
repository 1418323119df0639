/*
 * A dialog that adds or edits one film or series. Typed text stays in its input fields until an
 * action reads it, while kind, status, rating, seasons and the season log live in members. The
 * small handlers change those members and call refresh(), which redraws the controls from them, so
 * no control holds state of its own that matters. m_saved keeps the item as it was loaded: save()
 * compares against it, and deleting or choosing a poster works on it. Writes go through the
 * frame's commit calls, and runFilmEditor() opens the dialog and reports whether a poster was
 * stored.
 */
#include "ui/backlog/films/film_editor.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/ops/collection_ops.h"
#include "core/ops/media_ops.h"
#include "services/error_log.h"
#include "services/media_art.h"
#include "ui/backlog/films/films_data.h"
#include "ui/backlog/films/films_tile.h"
#include "ui/backlog/films/poster_picker_dialog.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/kit/us_locale.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/row_page.h"
#include "ui/widgets/show_snack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

QLineEdit *denseField(const QString &text, const QString &hint)
{
    auto *e = new QLineEdit(text);
    e->setPlaceholderText(hint);
    e->setFont(vFont(13));
    return e;
}

// A field with its label above it.
QToolButton *stepButton(const QString &sign)
{
    auto *b = new QToolButton;
    b->setText(sign);
    b->setFixedSize(26, 26);
    b->setCursor(Qt::PointingHandCursor);
    // The colours are part of the style sheet text, so it is built again for each theme.
    onTheme(b, [b] {
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; "
                                        "color: %3; font-size: 15px; font-weight: 600; padding: 0; }")
                             .arg(cssColor(Vexo::panel), cssColor(Vexo::line), cssColor(Vexo::muted)));
    });
    return b;
}

// The record's word in the failure lines, by kind.
QString kindWord(const QString &kind)
{
    // Anything but exactly "Series" counts as a movie, an empty kind included.
    return kind == QLatin1String("Series") ? QStringLiteral("series") : QStringLiteral("movie");
}

// Fetches the chosen poster and stores its path on the row alone, so an edit saved meanwhile
// stays; `stored` tells whether a poster was kept.
QCoro::Task<> keepPoster(MediaItem m, QString url, std::shared_ptr<bool> stored)
{
    // The parameters are taken by value because this coroutine outlives the call that starts it.
    auto get = MediaArt::setCoverFromUrl(m.type, m.name, url);
    const QString path = co_await std::move(get);
    // With no file, or an item without an id, there is no path to store or no row to store it on.
    // This ends without an exception, so the flag staying false is the only sign that no poster
    // was kept.
    if (path.isEmpty() || !m.id)
        co_return;
    auto write = ops::storeMediaImagePath(AppDb::instance(), *m.id, path);
    // The flag is set after the write has finished, so a write that throws leaves it false.
    co_await std::move(write);
    *stored = true;
}

} // namespace

// Returns a reference to one function object shared by all editors, so assigning to it replaces
// the picker for each later choosePoster(). It starts as showPosterPicker.
std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString, QString)> &FilmEditor::posterPicker()
{
    static std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString, QString)> pick = showPosterPicker;
    return pick;
}

// The title is read from the item before the item is moved into m_saved, because the base class is
// initialised ahead of the members.
FilmEditor::FilmEditor(QWidget *parent, std::optional<MediaItem> item)
    : EditorFrame(parent, item ? item->name : QStringLiteral("Add title"), 548), m_saved(std::move(item))
{
    setObjectName(QStringLiteral("filmEditor"));
    const bool edit = m_saved.has_value();
    // The handlers work on these copies and leave m_saved as loaded. A new title skips this and
    // keeps the members' defaults.
    if (edit) {
        m_kind = m_saved->type;
        m_status = m_saved->status;
        m_rating = m_saved->rating;
        m_current = m_saved->currentSeason;
        m_total = m_saved->totalSeasons;
        m_tmdbId = m_saved->tmdbId;
        m_log = m_saved->seasonLog;
    }

    // A name containing markup, such as "<b>", is shown as typed and not rendered.
    titleLabel()->setTextFormat(Qt::PlainText);
    // The rows keep their own spacing.
    QVBoxLayout *col = content();
    col->setSpacing(0);

    m_name = denseField(edit ? m_saved->name : QString(), QString());
    m_name->setObjectName(QStringLiteral("filmName"));
    col->addWidget(labelled(QStringLiteral("Name"), m_name));
    col->addSpacing(10);

    auto *three = new QHBoxLayout;
    three->setSpacing(10);
    m_platform = denseField(edit ? m_saved->platform : QString(), QStringLiteral("Netflix / Plex / Cinema\u2026"));
    m_platform->setObjectName(QStringLiteral("filmPlatform"));
    m_genre = denseField(edit ? m_saved->genre : QString(), QStringLiteral("Action / Comedy\u2026"));
    m_genre->setObjectName(QStringLiteral("filmGenre"));
    m_year = denseField(edit ? m_saved->yearWatched : QString(), QStringLiteral("2026"));
    m_year->setObjectName(QStringLiteral("filmYear"));
    three->addWidget(labelled(QStringLiteral("Platform"), m_platform), 1);
    three->addWidget(labelled(QStringLiteral("Genre"), m_genre), 1);
    three->addWidget(labelled(QStringLiteral("Year watched"), m_year), 1);
    col->addLayout(three);
    col->addSpacing(12);

    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(0);
    // The values are the same strings that m_kind holds; "Series" is the one tested for elsewhere.
    m_switch =
        new SegmentedControl({{QStringLiteral("Movie"), QStringLiteral("Movie"), QStringLiteral("local_movies")},
                              {QStringLiteral("Series"), QStringLiteral("Series"), QStringLiteral("tv")}},
                             SegmentedControl::Look{.height = 34, .radius = 8, .fontPx = 12.5, .sharedEdges = true});
    m_switch->setObjectName(QStringLiteral("filmKind"));
    connect(m_switch, &SegmentedControl::chosen, this, &FilmEditor::setKind);
    kindRow->addWidget(m_switch);
    kindRow->addSpacing(14);
    QList<Choice> statuses;
    for (const QString &s : filmStatuses())
        statuses.append({s, s});
    m_statusBox = choiceRow(kindRow, QString(), statuses, {}, LabelAt::beside);
    m_statusBox->setObjectName(QStringLiteral("filmStatus"));
    m_statusBox->setFixedHeight(34);
    m_statusBox->setMinimumWidth(120);
    m_statusBox->setPlaceholderText(QStringLiteral("Status"));
    m_statusBox->setCurrentIndex(-1); // refresh picks the film's
    // activated comes only from a choice by the user, so setCurrentIndex() in refresh() does not
    // call back into setStatus().
    connect(m_statusBox, &QComboBox::activated, this,
            [this](int i) { setStatus(m_statusBox->itemData(i).toString()); });
    kindRow->addStretch(1);
    // Buttons count from 0 and ratings from 1: the third button has i = 2, is named filmStar3 and
    // calls tapStar(3).
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("filmStar%1").arg(i + 1));
        b->setAutoRaise(true);
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
        connect(b, &QToolButton::clicked, this, [this, i] { tapStar(i + 1); });
        m_stars[i] = b;
        kindRow->addWidget(b);
    }
    col->addLayout(kindRow);

    // ---- season panel ----
    m_panel = new QFrame;
    m_panel->setObjectName(QStringLiteral("filmSeasonPanel"));
    // The selector names the panel because QLabel is a QFrame as well; a bare QFrame rule would
    // draw the border around the labels inside.
    onTheme(m_panel, [this] {
        m_panel->setStyleSheet(QStringLiteral("QFrame#filmSeasonPanel { background: %1; border: 1px solid %2; "
                                              "border-radius: 10px; }")
                                   .arg(cssColor(Vexo::bg2), cssColor(Vexo::line)));
    });
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(12, 10, 12, 10);
    panel->setSpacing(0);
    auto *seasonRow = new QHBoxLayout;
    seasonRow->setSpacing(8);
    seasonRow->addWidget(new VIcon(QStringLiteral("tv"), 18, VColor::purpleHi));
    seasonRow->addWidget(vLabel(QStringLiteral("Season you're on")));
    m_minus = stepButton(QStringLiteral("\u2212"));
    m_minus->setObjectName(QStringLiteral("filmSeasonMinus"));
    connect(m_minus, &QToolButton::clicked, this, &FilmEditor::stepDown);
    m_seasonText = vLabel(QString());
    m_seasonText->setObjectName(QStringLiteral("filmSeasonNow"));
    setCssFont(m_seasonText, vFont(14, QFont::Bold));
    // A fixed width keeps the plus button in place when the text changes, say from S9 to S10.
    m_seasonText->setFixedWidth(46);
    m_seasonText->setAlignment(Qt::AlignCenter);
    m_plus = stepButton(QStringLiteral("+"));
    m_plus->setObjectName(QStringLiteral("filmSeasonPlus"));
    connect(m_plus, &QToolButton::clicked, this, &FilmEditor::stepUp);
    seasonRow->addWidget(m_minus);
    seasonRow->addWidget(m_seasonText);
    seasonRow->addWidget(m_plus);
    seasonRow->addStretch(1);
    m_totalText = vLabel(QString(), TextRole::muted);
    m_totalText->setObjectName(QStringLiteral("filmSeasonTotal"));
    setCssFont(m_totalText, vFont(12.5));
    seasonRow->addWidget(m_totalText);
    m_checkSpin = new Spinner(14);
    m_check = new QPushButton(QStringLiteral("Check"));
    m_check->setObjectName(QStringLiteral("filmSeasonCheck"));
    m_check->setCursor(Qt::PointingHandCursor);
    setButtonKind(m_check, ButtonKind::outlined);
    connect(m_check, &QPushButton::clicked, this, [this] { runLogged(checkSeasons()); });
    seasonRow->addWidget(m_checkSpin);
    seasonRow->addWidget(m_check);
    panel->addLayout(seasonRow);

    // The season message has its own host widget, so hiding it also removes the 8 pixels of margin
    // above it.
    m_lineRow = new QWidget;
    auto *line = new QHBoxLayout(m_lineRow);
    line->setContentsMargins(0, 8, 0, 0);
    line->setSpacing(6);
    m_lineIcon = new VIcon(QStringLiteral("new_releases"), 15, VColor::warn);
    m_lineText = vLabel(QString());
    m_lineText->setObjectName(QStringLiteral("filmSeasonLine"));
    m_lineText->setWordWrap(true);
    line->addWidget(m_lineIcon, 0, Qt::AlignTop);
    line->addWidget(m_lineText, 1);
    panel->addWidget(m_lineRow);

    m_watched = new QWidget;
    auto *watched = new QVBoxLayout(m_watched);
    watched->setContentsMargins(0, 10, 0, 0);
    watched->setSpacing(0);
    watched->addWidget(vDivider());
    watched->addSpacing(8);
    auto *watchedLabel = vLabel(QStringLiteral("WATCHED"), TextRole::faint);
    QFont wf = vFont(9.5, QFont::Bold);
    wf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setCssFont(watchedLabel, wf);
    watched->addWidget(watchedLabel);
    watched->addSpacing(6);
    m_chipHost = new QWidget;
    m_chipFlow = new FlowLayout(6, 6, false, m_chipHost);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    watched->addWidget(m_chipHost);
    panel->addWidget(m_watched);

    col->addSpacing(12);
    col->addWidget(m_panel);
    col->addSpacing(10);
    m_notes = new QPlainTextEdit(edit ? m_saved->notes : QString());
    m_notes->setObjectName(QStringLiteral("filmNotes"));
    m_notes->setFont(vFont(13));
    // Room for two lines of text plus 18 pixels: with a line spacing of 17 the field is 17 * 2 +
    // 18 = 52 high.
    m_notes->setFixedHeight(QFontMetrics(vFont(13)).lineSpacing() * 2 + 18);
    col->addWidget(labelled(QStringLiteral("Notes"), m_notes));

    // Deleting and choosing a poster need a stored item, so a new title does not offer them.
    if (edit) {
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
        m_poster = addAction(QStringLiteral("Choose poster\u2026"), ButtonKind::text);
        m_poster->setIcon(glyphIcon(QStringLiteral("image_search"), VColor::purpleHi));
        m_poster->setObjectName(QStringLiteral("filmChoosePoster"));
        connect(m_poster, &QPushButton::clicked, this, [this] { runLogged(choosePoster()); });
    }
    addCancelAction();
    connect(addPrimaryAction(edit ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();
    // Registered last because refresh() uses the controls made above. A theme change needs the
    // full redraw, since the stars, chips and status colours are set from the theme there.
    onTheme(this, [this] { refresh(); });
}

// Redraws the controls from the members and must follow every change to them. It does not touch
// the typed fields, so unsaved text survives.
void FilmEditor::refresh()
{
    m_switch->setValue(m_kind);
    // A status that is not in the list gives -1; the box then shows its placeholder, in the muted
    // colour chosen below.
    const int idx = int(filmStatuses().indexOf(m_status));
    m_statusBox->setCurrentIndex(idx);
    // Rows were added in the order of filmStatuses(), so row i and status i are the same. With
    // another kind of model the colouring is skipped.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_statusBox->model()))
        for (int i = 0; i < model->rowCount(); ++i)
            model->item(i)->setForeground(filmStatusColor(filmStatuses()[i]));
    m_statusBox->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; font-size: 12.5px; } "
                       "QComboBox QAbstractItemView { background: %2; }")
            .arg(cssColor(idx >= 0 ? filmStatusColor(m_status) : Vexo::muted), cssColor(Vexo::panel2)));
    for (int i = 0; i < 5; ++i)
        m_stars[i]->setIcon(m_rating >= i + 1 ? glyphIcon(QStringLiteral("star"), VColor::warn)
                                              : glyphIcon(QStringLiteral("star_border"), VColor::faint));

    // Hides the panel only; the season values stay in the members while the kind is Movie.
    m_panel->setVisible(m_kind == QLatin1String("Series"));
    // Season 0 means none started and shows a dash; 4 shows as S4. A total of 0 is treated as
    // unknown, and its text is hidden below.
    m_seasonText->setText(m_current == 0 ? QStringLiteral("\u2014") : QStringLiteral("S%1").arg(m_current));
    m_totalText->setText(QStringLiteral("of %1").arg(m_total));
    m_totalText->setVisible(m_total > 0);
    // While a check runs, the button is disabled and the spinner stands in for its icon.
    m_check->setEnabled(!m_checking);
    m_check->setIcon(m_checking ? QIcon() : glyphIcon(QStringLiteral("refresh"), VColor::purpleHi));
    m_checkSpin->setVisible(m_checking);

    // No value means there is nothing to say about these two numbers, and the row is hidden.
    // Otherwise icon, colour and weight all follow the same behind flag.
    const auto line = seasonStatusLine(m_current, m_total);
    m_lineRow->setVisible(line.has_value());
    if (line) {
        m_lineIcon->setGlyph(line->behind ? QStringLiteral("new_releases") : QStringLiteral("check_circle"));
        m_lineIcon->setColor(line->behind ? VColor::warn : VColor::ok);
        m_lineText->setText(line->text);
        setCssFont(m_lineText, vFont(11.5, line->behind ? QFont::DemiBold : QFont::Normal));
        setCssColor(m_lineText, line->behind ? Vexo::warn : Vexo::ok);
    }

    // The chips are rebuilt from the log on each call. The old ones are discarded before the list
    // is cleared, since the list is what finds them.
    for (QLabel *c : std::as_const(m_chips))
        kit::discardWidget(c);
    m_chips.clear();
    // A bounded page of the log, its newest seasons last; a count stands for the earlier ones.
    const qsizetype skipped = std::max<qsizetype>(0, m_log.size() - kRowPage);
    // For a log three entries longer than kRowPage, skipped is 3 and this line stands for the
    // three lowest seasons. It joins m_chips so that the next refresh discards it with the rest.
    if (QLabel *more = moreRowsLine(skipped)) {
        more->setText(countText(skipped, QStringLiteral("earlier season"), QStringLiteral("earlier seasons")));
        m_chipFlow->addWidget(more);
        m_chips << more;
    }
    // The map is ordered by season number, so stepping over the first entries leaves the highest
    // seasons. skipped is at most the size of the log, which keeps the iterator in range.
    for (auto it = std::next(m_log.cbegin(), skipped); it != m_log.cend(); ++it) {
        auto *chip = new QLabel;
        chip->setObjectName(QStringLiteral("filmWatchedChip"));
        chip->setTextFormat(Qt::RichText);
        chip->setText(QStringLiteral("<span style=\"color:%1; font-size:11px; font-weight:700;\">S%2</span>"
                                     "&nbsp;&nbsp;<span style=\"color:%3; font-size:10.5px;\">%4</span>")
                          .arg(cssColor(Vexo::purpleHi))
                          .arg(it.key())
                          .arg(cssColor(Vexo::muted), dayText(it.value().date())));
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 6px; "
                                           "padding: 3px 8px; }")
                                .arg(cssColor(Vexo::panel), cssColor(Vexo::line)));
        m_chipFlow->addWidget(chip);
        m_chips << chip;
    }
    // With an empty log the divider and the heading disappear along with the chips.
    m_watched->setVisible(!m_log.isEmpty());
    // The season panel comes and goes: the card follows the content.
    refitContent();
}

// Season values are kept when the kind becomes Movie, so switching back before saving brings them
// back. save() is what leaves them out for a movie.
void FilmEditor::setKind(const QString &kind)
{
    m_kind = kind;
    refresh();
}

void FilmEditor::setStatus(const QString &status)
{
    m_status = status;
    refresh();
}

// Tapping the star that equals the rating clears it: at 4, tapping 4 gives 0, while tapping 2
// gives 2.
void FilmEditor::tapStar(int i)
{
    m_rating = m_rating == i ? 0 : i;
    refresh();
}

// Leaving a season also takes it out of the log: from 3, entry 3 is removed and the current season
// becomes 2. The season's date goes with it, so stepping up again records a new one. At 0 nothing
// happens.
void FilmEditor::stepDown()
{
    if (m_current <= 0)
        return;
    // Must come before the decrement, or the entry of the season below would be removed.
    m_log.remove(m_current);
    --m_current;
    refresh();
}

void FilmEditor::stepUp()
{
    ++m_current;
    // A season already in the log keeps its first date; only a missing one is stamped with the
    // current time. m_total does not limit the step, as it may be 0 for unknown.
    if (!m_log.contains(m_current))
        m_log.insert(m_current, Clock::current());
    refresh();
}

// Looks up the season count for the title and puts it in the panel. The result stays in the
// members until save() writes it.
QCoro::Task<> FilmEditor::checkSeasons()
{
    if (m_checking)
        co_return;
    // Set before the wait, so a second press returns at the check above, and the refresh shows the
    // spinner at once.
    m_checking = true;
    refresh();
    QPointer<FilmEditor> self(this);
    // Uses the name as typed now, not the saved one, together with the id if one is known.
    auto look = MediaArt::seasonInfo(m_name->text().trimmed(), m_tmdbId);
    const auto info = co_await std::move(look);
    // The dialog may have been closed during the lookup, so no member is touched before this
    // check.
    if (!self)
        co_return;
    m_checking = false;
    if (info) {
        // The id found is kept, so the next check and the save use it. A failed lookup leaves both
        // the id and the total as they were.
        m_tmdbId = info->tmdbId;
        m_total = info->numberOfSeasons;
    } else {
        showSnack(this, kSeasonCheckFailed, 4000);
    }
    refresh();
}

QCoro::Task<> FilmEditor::save()
{
    const QString name = m_name->text().trimmed();
    // A name of nothing but spaces counts as empty and the dialog stays open. The busy check stops
    // a second press from starting another save.
    if (name.isEmpty() || isBusy())
        co_return;
    // Starts from the loaded item, so fields this dialog does not show, such as the id, carry
    // over. A new title starts from a blank item.
    MediaItem m = m_saved.value_or(MediaItem{});
    const bool series = m_kind == QLatin1String("Series");
    m.name = name;
    m.type = m_kind;
    m.genre = m_genre->text().trimmed();
    m.platform = m_platform->text().trimmed();
    m.yearWatched = m_year->text().trimmed();
    m.notes = m_notes->toPlainText().trimmed();
    m.status = m_status;
    m.rating = m_rating;
    // Season data is stored for a series only: a title changed from Series to Movie is saved with
    // 0 of 0 and an empty log.
    m.currentSeason = series ? m_current : 0;
    m.totalSeasons = series ? m_total : 0;
    m.tmdbId = m_tmdbId;
    m.seasonLog = series ? m_log : QMap<int, QDateTime>{};
    // Only what was edited here: a poster or a season count that a batch stored while the editor
    // was open stays.
    auto job = commit([loaded = m_saved.value_or(MediaItem{}),
                       m] { return dropResult(ops::saveMediaChanges(AppDb::instance(), loaded, m)); },
                      QStringLiteral("Could not save the ") + kindWord(m_kind));
    // The job holds its own copies of the loaded and the edited item, so what is written does not
    // depend on the fields after this point.
    co_await std::move(job);
}

QCoro::Task<> FilmEditor::remove()
{
    // Without an id there is no row to delete.
    if (!m_saved || !m_saved->id)
        co_return;
    // The id is copied into the job, and the message uses the saved kind, because the stored item
    // is what is deleted and not the unsaved edits.
    auto job = commitDelete([id = *m_saved->id] { return ops::deleteMediaItem(AppDb::instance(), id); },
                            QStringLiteral("Could not delete the ") + kindWord(m_saved->type), m_saved->name);
    co_await std::move(job);
}

// Picks a poster and stores it at once, through its own commit and without going through save().
QCoro::Task<> FilmEditor::choosePoster()
{
    if (!m_saved || isBusy())
        co_return;
    QPointer<FilmEditor> self(this);
    // The picker gets the name and kind as they stand in the dialog now, so an unsaved correction
    // to the name already counts here.
    auto pick = posterPicker()(this, m_name->text().trimmed(), m_kind);
    const std::optional<QString> url = co_await std::move(pick);
    // Stops if the dialog has gone in the meantime or the picker returned no choice.
    if (!self || !url)
        co_return;
    // Stored under the saved kind and name: the dialog's unsaved edits are dropped.
    auto stored = std::make_shared<bool>(false);
    // The flag is shared between the job, which sets it, and the callback, which copies it into
    // m_posterChanged; shared ownership keeps it alive for whichever runs last. A job that ends
    // without storing a poster leaves it false.
    auto job = commit([m = *m_saved, url = *url, stored] { return keepPoster(m, url, stored); },
                      QStringLiteral("Could not keep the poster"), [this, stored] { m_posterChanged = *stored; });
    co_await std::move(job);
}

// The result is true only if the dialog was accepted with a poster stored. Cancelling gives false,
// and so does an accepted save without a new poster.
QCoro::Task<bool> runFilmEditor(QWidget *parent, std::optional<MediaItem> item)
{
    auto *dlg = new FilmEditor(parent, std::move(item));
    bool changed = false;
    // The answer is read while the dialog is still there, at the moment it is accepted, so nothing
    // needs the pointer after the wait. Capturing the local by reference works because this
    // coroutine stays suspended until the modal run is over.
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &changed] { changed = dlg->posterChanged(); });
    auto modal = runModal(dlg);
    co_await std::move(modal);
    co_return changed;
}

} // namespace vexo
