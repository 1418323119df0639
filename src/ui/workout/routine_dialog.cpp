/*
 * Adds an exercise to the routine or edits the sets of an item already there, depending on whether
 * m_existing is set. m_exercises is the dialog's own copy of the screen's list, m_chosen the id
 * picked from it, and m_rows the text of each set. Whether counts are seconds or reps is not
 * stored: timed() asks the chosen exercise each time. refreshChosen(), rebuildList() and
 * rebuildRows() bring the widgets in line after a change. save() turns the text into plan sets and
 * stops at the first entry that is no number.
 */
#include "ui/workout/routine_dialog.h"

#include "core/app_db.h"
#include "core/ops/workout_ops.h"
#include "core/text_lists.h"
#include "core/units.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/elide_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/keyed_rows.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/styled_button.h"
#include "ui/workout/exercise_frames.h"
#include "ui/workout/heading_label.h"
#include "ui/workout/routine_row.h"
#include "ui/workout/segment_choice.h"
#include "ui/workout/set_rows.h"
#include "ui/workout/text_label.h"
#include "ui/workout/workout_rules.h"
#include "ui/workout/workout_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace vexo {

using namespace workout_kit;

namespace {

QString mutedList(const QStringList &keys)
{
    QStringList labels;
    for (const QString &k : keys)
        labels << muscleLabel(k);
    return labels.join(QStringLiteral(" · "));
}

// Takes the place of a missing picture with the same side and corner radius, so the texts beside
// it don't shift.
QWidget *fitnessSquare(int side, int radius)
{
    auto *box = new QFrame;
    box->setFixedSize(side, side);
    box->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;").arg(Vexo::panel2.name()).arg(radius));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new VIcon(QStringLiteral("fitness_center"), side / 2, VColor::faint), 0, Qt::AlignCenter);
    return box;
}

// One exercise of the list; a press chooses it.
class ExerciseEntry : public QWidget {
public:
    // The chosen look is fixed for the entry's life. rebuildList() puts the choice into the row's
    // key, so a new choice leads to a new entry.
    ExerciseEntry(const Exercise &e, bool chosen, std::function<void()> onPick)
        : m_chosen(chosen), m_onPick(std::move(onPick))
    {
        setObjectName(QStringLiteral("exerciseEntry"));
        setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(8, 4, 8, 4);
        h->setSpacing(10);
        // The options in order: size 34, no width of its own, cover, moving only when chosen, 900
        // ms a picture and a corner radius of 6. The other entries stay still, so a long list
        // doesn't flicker all over.
        if (!e.asset.isEmpty())
            h->addWidget(new ExerciseFrames(e.asset, {34, {}, ExerciseFrames::Fit::cover, chosen, 900, 6}));
        else
            h->addWidget(fitnessSquare(34, 6));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new ElideLabel(e.name);
        name->setFont(vFont(13, chosen ? QFont::Bold : QFont::Normal));
        texts->addWidget(name);
        auto *muscles = new ElideLabel(mutedList(e.muscles));
        muscles->setFont(vFont(11));
        muscles->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::faint.name()));
        texts->addWidget(muscles);
        h->addLayout(texts, 1);
        if (chosen)
            h->addWidget(new VIcon(QStringLiteral("check"), 18, VColor::ok));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acts on the release and only inside the entry, so a press can still be called off by
        // dragging away.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onPick)
            m_onPick();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_chosen)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(Vexo::purpleDeep, 0.35));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    bool m_chosen;
    std::function<void()> m_onPick;
};

} // namespace

RoutineDialog::RoutineDialog(WorkoutScreen *screen, std::optional<RoutineItem> existing)
    : EditorFrame(screen, QString(), 460 + 44), m_screen(screen), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("routineDialog"));
    // A copy: changeExercise() updates it in place, and it is fetched again after the exercise
    // editor closes.
    m_exercises = screen->snapshot().reads.exercises;
    m_perDay = screen->perDay();
    m_weekday = screen->selectedWeekday();
    // An id of 0 counts as no choice: refreshChosen() then disables the save button, and save()
    // returns at once.
    if (m_existing)
        m_chosen = m_existing->exerciseId;
    else if (!m_exercises.isEmpty() && m_exercises.first().id)
        m_chosen = *m_exercises.first().id;
    // timed() looks up m_chosen in m_exercises, so both must be set before this line.
    const QList<PlanSet> plan = m_existing ? m_existing->effectivePlan(timed()) : newItemPlan();
    for (const PlanSet &p : plan)
        m_rows << rowFrom(p);

    QVBoxLayout *col = content();

    m_previewBox = new QWidget;
    auto *previewLayout = new QHBoxLayout(m_previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_previewBox);

    // An existing item keeps its exercise, so the search, the list and the button for a new
    // exercise are made only when adding.
    if (!m_existing) {
        auto *searchRow = new QHBoxLayout;
        searchRow->setSpacing(8);
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("exerciseSearch"));
        m_search->setProperty("vexoFilter", true);
        m_search->setPlaceholderText(QStringLiteral("Search exercises or muscles…"));
        m_search->setClearButtonEnabled(true);
        m_search->addAction(glyphIcon(QStringLiteral("search"), VColor::faint), QLineEdit::LeadingPosition);
        connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildList(); });
        searchRow->addWidget(m_search, 1);
        auto *fresh = kit::button(QStringLiteral("New…"), ButtonKind::outlined);
        fresh->setObjectName(QStringLiteral("newExercise"));
        connect(fresh, &QPushButton::clicked, this, [this] { runLogged(newExercise()); });
        searchRow->addWidget(fresh);
        col->addLayout(searchRow);
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("listFrame"));
        frame->setFixedHeight(240);
        // The rule names the frame because labels and scroll areas are QFrames too and would each
        // get a border of their own.
        frame->setStyleSheet(
            QStringLiteral("QFrame#listFrame{border:1px solid %1;border-radius:10px;}").arg(Vexo::line.name()));
        auto *fl = new QVBoxLayout(frame);
        fl->setContentsMargins(4, 4, 4, 4);
        m_listHost = new QWidget;
        m_listHost->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
        auto *list = new QVBoxLayout(m_listHost);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(2);
        list->addStretch(1);
        m_entries = new kit::KeyedRows(list, this);
        QScrollArea *scroll = kit::scrollArea(m_listHost);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        fl->addWidget(scroll);
        m_noMatch = text(QString(), 12, VColor::faint);
        m_noMatch->setObjectName(QStringLiteral("noMatch"));
        m_noMatch->setAlignment(Qt::AlignCenter);
        m_noMatch->setWordWrap(true);
        fl->addWidget(m_noMatch);
        col->addWidget(frame);
        m_search->setFocus();
    }

    m_choices = new QWidget;
    auto *cc = new QVBoxLayout(m_choices);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(6);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(8);
    choiceRow->addWidget(text(QStringLiteral("Measured in"), 12, VColor::muted));
    // The 0 is only a start value; refreshChosen() sets the index that fits the chosen exercise.
    m_measure = segments({QStringLiteral("Reps"), QStringLiteral("Seconds")}, 0,
                         [this](int i) { runLogged(setMeasure(i == 1)); });
    choiceRow->addWidget(m_measure);
    choiceRow->addSpacing(10);
    choiceRow->addWidget(text(QStringLiteral("Weight"), 12, VColor::muted));
    m_weight = segments({QStringLiteral("Main load"), QStringLiteral("Added +")}, 0,
                        [this](int i) { runLogged(setBodyweight(i == 1)); });
    choiceRow->addWidget(m_weight);
    choiceRow->addStretch(1);
    cc->addLayout(choiceRow);
    m_hint = text(QString(), 11, VColor::faint);
    m_hint->setWordWrap(true);
    cc->addWidget(m_hint);
    col->addWidget(m_choices);

    col->addWidget(heading(QStringLiteral("SETS — ONE ROW PER SET")));
    m_rowHost = new QWidget;
    m_rowHost->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    m_rowBox = new QVBoxLayout(m_rowHost);
    m_rowBox->setContentsMargins(0, 0, 0, 0);
    m_rowBox->setSpacing(6);
    QScrollArea *rowScroll = kit::scrollArea();
    rowScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    rowScroll->setWidget(m_rowHost);
    rowScroll->setMaximumHeight(190);
    col->addWidget(rowScroll);
    m_addSet = kit::button(QStringLiteral("Add set"), ButtonKind::text, QStringLiteral("add"));
    connect(m_addSet, &QPushButton::clicked, this, [this] {
        QList<PlanSet> current;
        for (const PlanRow &r : m_rows) {
            PlanSet p = r.base;
            // A count that is empty or no number is passed over without an error here: the set
            // keeps the value of its base, and the complaint waits for save().
            const TypedNumber n = readCount(r.count);
            if (n.ok && n.value)
                (timed() ? p.s : p.r) = int(*n.value);
            current << p;
        }
        PlanRow next = rowFrom(nextPlanRow(current, timed()));
        // The weight is taken over as text together with its edited flag. With the flag set,
        // save() reads that text for the new set just as it does for the one above.
        if (!m_rows.isEmpty()) {
            next.kg = m_rows.last().kg;
            next.kgEdited = m_rows.last().kgEdited;
        }
        m_rows << next;
        rebuildRows();
    });
    col->addWidget(m_addSet, 0, Qt::AlignLeft);
    // The doubled && shows as a single &, which on its own would mark a shortcut key.
    auto *imageBtn =
        kit::button(QStringLiteral("Exercise image && muscles…"), ButtonKind::text, QStringLiteral("image"));
    imageBtn->setObjectName(QStringLiteral("editChosen"));
    connect(imageBtn, &QPushButton::clicked, this, [this] { runLogged(editChosen()); });
    col->addWidget(imageBtn, 0, Qt::AlignLeft);

    addCancelAction();
    m_save = addPrimaryAction(m_existing ? QStringLiteral("Save") : QStringLiteral("Add"));
    m_save->setObjectName(QStringLiteral("saveItem"));
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });

    // These calls use the save button, the switches and the hint, so they can't run before all of
    // those are made. The height is fitted last, when the contents are in place.
    refreshChosen();
    rebuildList();
    rebuildRows();
    fitContent();
}

std::optional<Exercise> RoutineDialog::chosenExercise() const { return exerciseById(m_exercises, m_chosen); }

// False when nothing is chosen, so the counts are then taken as reps.
bool RoutineDialog::timed() const
{
    const auto e = chosenExercise();
    return e && e->timed();
}

QString RoutineDialog::titleText() const { return titleLabel()->text(); }

// A set that holds only the other kind of number lends it: for a timed exercise without s, an r of
// 12 shows as 12. With neither, the row starts at 30 seconds or 10 reps. The set itself stays in
// base, from which save() takes whatever was not typed over.
RoutineDialog::PlanRow RoutineDialog::rowFrom(const PlanSet &p) const
{
    PlanRow r;
    r.base = p;
    const bool t = timed();
    const std::optional<int> v = t ? (p.s ? p.s : p.r) : (p.r ? p.r : p.s);
    r.count = QString::number(v.value_or(t ? 30 : 10));
    // No weight shows as an empty field, and save() reads an emptied field as 0 again.
    r.kg = p.k == 0 ? QString() : Units::fmtWeight(p.k, false);
    return r;
}

// m_rows is left alone: the sets keep their numbers when the exercise changes, and rebuildRows()
// only gives them the labels that fit the new one.
void RoutineDialog::choose(qint64 id)
{
    if (id == m_chosen)
        return;
    m_chosen = id;
    refreshChosen();
    rebuildList();
    rebuildRows();
}

// Brings the title, the preview, the two switches, the hint and the save button in line with the
// chosen exercise. Without one the preview and the switches are hidden.
void RoutineDialog::refreshChosen()
{
    const std::optional<Exercise> e = chosenExercise();
    setTitle(m_existing ? QStringLiteral("Edit sets & ") + (timed() ? QStringLiteral("time") : QStringLiteral("reps"))
                        : QStringLiteral("Add to routine"));
    QLayout *pl = m_previewBox->layout();
    // The preview is built anew each time, so the old one has to go first or the two would stand
    // side by side.
    kit::clearLayout(pl);
    m_previewBox->setVisible(e.has_value());
    if (e) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("preview"));
        box->setStyleSheet(QStringLiteral("QFrame#preview{background:%1;border:1px solid %2;border-radius:10px;}")
                               .arg(Vexo::bg2.name(), Vexo::line.name()));
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(10, 10, 10, 10);
        h->setSpacing(12);
        QWidget *pic = makeExercisePicture(*e, 76, 9, true);
        h->addWidget(pic ? pic : fitnessSquare(76, 9));
        auto *texts = new QVBoxLayout;
        auto *name = new ElideLabel(e->name);
        name->setFont(vFont(14, QFont::Bold));
        texts->addWidget(name);
        auto *muscles = text(mutedList(e->muscles), 11.5, VColor::faint);
        muscles->setWordWrap(true);
        texts->addWidget(muscles);
        texts->addStretch(1);
        h->addLayout(texts, 1);
        pl->addWidget(box);
    }
    m_choices->setVisible(e.has_value());
    if (e) {
        m_measure->setIndex(e->timed() ? 1 : 0);
        m_weight->setIndex(e->bodyweight ? 1 : 0);
        m_hint->setText(e->bodyweight ? QStringLiteral("Log any added weight in ") + Units::suffix() +
                                            QStringLiteral(" (vest, belt). Switch kg/lb in Settings → Appearance.")
                                      : QStringLiteral("Weights are in ") + Units::suffix() +
                                            QStringLiteral(" — switch kg/lb in Settings → Appearance."));
    }
    m_save->setEnabled(m_chosen != 0);
}

// Lists the exercises that match the search, leaving out those without an id because they couldn't
// be chosen. When an existing item is edited there is no list and nothing to do.
void RoutineDialog::rebuildList()
{
    if (!m_entries)
        return;
    QList<Exercise> listed;
    for (const Exercise &e : filterExercises(m_exercises, m_search->text()))
        if (e.id)
            listed << e;
    QStringList keys;
    m_listed.clear();
    for (const Exercise &e : std::as_const(listed)) {
        m_listed << e.name;
        // The mark makes the key of an entry change when it gains or loses the choice, so its look
        // is built again. The literal is split because \x1f would otherwise take the c of "chosen"
        // as one more hex digit.
        keys << exerciseRowKey(e) + (*e.id == m_chosen ? QStringLiteral("\x1f"
                                                                        "chosen")
                                                       : QString());
    }
    // The list and the choice go in by value, so each entry is built from the state that its key
    // was made of.
    m_entries->setKeys(keys, [this, listed, chosen = m_chosen](int i) {
        const qint64 id = *listed.at(i).id;
        return new ExerciseEntry(listed.at(i), id == chosen, [this, id] {
            // Choosing rebuilds the entry that was pressed: do it after the event.
            QMetaObject::invokeMethod(
                this, [this, id] { choose(id); }, Qt::QueuedConnection);
        });
    });
    m_noMatch->setText(QStringLiteral("No exercise matches “") + m_search->text() + QStringLiteral("”."));
    m_noMatch->setVisible(listed.isEmpty());
    // The host's parent is the viewport and the next one up the scroll area itself, so the whole
    // list makes way for the message.
    m_listHost->parentWidget()->parentWidget()->setVisible(!listed.isEmpty());
}

QStringList RoutineDialog::listedNames() const { return m_listed; }

void RoutineDialog::rebuildRows()
{
    kit::clearLayout(m_rowBox);
    const bool bodyweight = chosenExercise() && chosenExercise()->bodyweight;
    // A bodyweight exercise gets a plus before the unit, such as +kg, to show that the number is
    // added weight.
    const SetRowLook look{timed() ? QStringLiteral("Sec") : QStringLiteral("Reps"), 84,
                          (bodyweight ? QStringLiteral("+") : QString()) + Units::suffix(),
                          QStringLiteral("Copy set below")};
    // The callback lets the rows ask for a new build after they have changed m_rows.
    fillSetRows(m_rowBox, m_rows, look, this, [this] { rebuildRows(); });
}

// Changes the exercise itself and not just this plan: it is written at once and stays changed even
// if the dialog is cancelled afterwards. Nothing happens without a choice or while the dialog is
// busy.
QCoro::Task<> RoutineDialog::setMeasure(bool timedNow)
{
    std::optional<Exercise> e = chosenExercise();
    if (!e || m_busy)
        co_return;
    e->measure = timedNow ? QStringLiteral("time") : QStringLiteral("reps");
    // The undo step reads the exercise from m_exercises, which a failed save leaves as it was, so
    // the switch goes back to the stored measure.
    auto job = changeExercise(*e, [this] { m_measure->setIndex(timed() ? 1 : 0); });
    co_await std::move(job);
}

QCoro::Task<> RoutineDialog::setBodyweight(bool added)
{
    std::optional<Exercise> e = chosenExercise();
    if (!e || m_busy)
        co_return;
    e->bodyweight = added;
    auto job =
        changeExercise(*e, [this] { m_weight->setIndex(chosenExercise() && chosenExercise()->bodyweight ? 1 : 0); });
    co_await std::move(job);
}

// Saves one changed exercise and takes it into the dialog's copy only once that has worked. On an
// error the message is shown and undo puts the switch back, provided the dialog is still open.
QCoro::Task<> RoutineDialog::changeExercise(Exercise e, std::function<void()> undo)
{
    QPointer<RoutineDialog> self(this);
    try {
        // The exercise as the dialog read it: only the switch just flipped is written.
        co_await ops::saveExercise(AppDb::instance(), e, exerciseById(m_exercises, e.id.value_or(0)));
    } catch (const std::exception &ex) {
        if (self) {
            showError(QStringLiteral("Could not change the exercise: ") + QString::fromUtf8(ex.what()));
            undo();
        }
        co_return;
    }
    if (!self)
        co_return;
    // The copy must be updated before the rows are rebuilt, because timed() and the bodyweight
    // test read it. The list can stay: its entries show the name, picture and muscles, none of
    // which the switches change.
    for (Exercise &x : m_exercises)
        if (x.id == e.id)
            x = e;
    refreshChosen();
    rebuildRows();
}

QCoro::Task<> RoutineDialog::newExercise()
{
    QPointer<RoutineDialog> self(this);
    QPointer<WorkoutScreen> screen = m_screen;
    if (!screen)
        co_return;
    const std::optional<Exercise> made = co_await screen->editExercise(std::nullopt);
    // Either may have been deleted while the editor was open. The locals live on in the coroutine,
    // but the members used below do not.
    if (!self || !screen)
        co_return;
    // The list is fetched before the choice is refreshed, as chosenExercise() can find the new id
    // only in there. If the editor returns nothing, the earlier choice stays.
    m_exercises = screen->snapshot().reads.exercises;
    if (made && made->id)
        m_chosen = *made->id;
    refreshChosen();
    rebuildList();
    rebuildRows();
}

QCoro::Task<> RoutineDialog::editChosen()
{
    const std::optional<Exercise> e = chosenExercise();
    QPointer<RoutineDialog> self(this);
    QPointer<WorkoutScreen> screen = m_screen;
    if (!e || !screen)
        co_return;
    co_await screen->editExercise(e);
    if (!self || !screen)
        co_return;
    // The choice is kept by id, so the new name, picture or muscles show up at once. If the id is
    // no longer in the list, the preview and the switches are hidden.
    m_exercises = screen->snapshot().reads.exercises;
    refreshChosen();
    rebuildList();
    rebuildRows();
}

// Reads every set before anything is written, so an entry that is no number leaves the routine
// untouched and the dialog open with an error.
QCoro::Task<> RoutineDialog::save()
{
    if (m_chosen == 0 || m_busy)
        co_return;
    const bool t = timed();
    QList<PlanSet> typed;
    for (const PlanRow &r : m_rows) {
        PlanSet p = r.base;
        const TypedNumber count = readCount(r.count);
        if (!count.ok) {
            showError(notANumber(r.count));
            co_return;
        }
        const std::optional<int> v = count.value ? std::optional<int>(int(*count.value)) : std::nullopt;
        // A set carries one of the two numbers and the other is cleared: 12 gives r = 12 for reps,
        // or s = 12 for a timed exercise. A count without a value clears both.
        p.r = t ? std::nullopt : v;
        p.s = t ? v : std::nullopt;
        // Only an edited weight goes through the text and the unit conversion. An untouched one
        // keeps the kilograms it was loaded with, so saving again can't shift it by rounding.
        if (r.kgEdited) {
            const TypedNumber kg = readDecimal(r.kg);
            if (!kg.ok) {
                showError(notANumber(r.kg));
                co_return;
            }
            p.k = kg.value ? Units::toKg(*kg.value) : 0;
        }
        typed << p;
    }
    // Starts from the loaded item, so fields that this dialog doesn't set are carried over.
    RoutineItem item = m_existing.value_or(RoutineItem());
    // Only a new item gets a day: the selected weekday when the routine goes by day, otherwise 0.
    // An edited one stays on its own.
    if (!m_existing)
        item.day = m_perDay ? m_weekday : 0;
    item.exerciseId = m_chosen;
    applyPlanRows(item, typed, t);
    // The lambda owns copies of the new item and of the one first loaded, so it needs nothing from
    // the dialog when it runs. For a new item the loaded one is empty.
    auto job = commit(
        [item, loaded = m_existing] { return dropResult(ops::saveRoutineItem(AppDb::instance(), item, loaded)); },
        QStringLiteral("Could not save the routine"));
    co_await std::move(job);
}

QCoro::Task<> showRoutineDialog(WorkoutScreen *screen, std::optional<RoutineItem> existing)
{
    co_await runModal(new RoutineDialog(screen, std::move(existing)));
}

} // namespace vexo
