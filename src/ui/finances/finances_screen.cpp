/*
 * Shows the finances section: a header with month, tabs and filters, the figures below it, and a
 * body that switches between loading text, entry list, empty text and debts. A finished load
 * enters through apply, which keeps it as an unchanging snapshot; recompute derives m_view from it
 * and the current selection and refreshes list and figures. A changed selection runs recompute and
 * then rebuildTop, which replaces the header whole. Only a month the snapshot does not hold makes
 * the screen ask for a new read itself. Dialogs, export and storing the book run as coroutines,
 * and those that use the screen after waiting check that it still exists.
 */
#include "ui/finances/finances_screen.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/finances/budget_bars.h"
#include "ui/finances/budgets_dialog.h"
#include "ui/finances/debt_editor.h"
#include "ui/finances/debts_tab.h"
#include "ui/finances/entry_editor.h"
#include "ui/finances/entry_list.h"
#include "ui/finances/finance_csv.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/finances_platform.h"
#include "ui/finances/profile_bar.h"
#include "ui/finances/profile_editor.h"
#include "ui/finances/savings_dialog.h"
#include "ui/finances/stats_row.h"
#include "ui/finances/trend_chart.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/menu_button.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/mini_add_button.h"
#include "ui/widgets/mobile_filters.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/pager_title.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Alone, it shows today's month.
const LoaderRegistrationOf kFinances("finances", &financesLoader, [](const LoaderAlone &a) {
    // The day is captured by value, so this loader needs no screen to ask for its month.
    return financesLoader([day = a.today] { return day; });
});

// One shared locale keeps month names English, like the section's other texts, whatever language
// the system uses.
const QLocale &english()
{
    static const QLocale l(QLocale::English);
    return l;
}

// A month is held as its first day, so two dates of one month compare equal; setMonth relies on
// this when it compares m_month with the snapshot's month.
QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }

// The round month button: a panel-filled circle with a chevron.
class RoundButton : public QToolButton {
public:
    RoundButton(const QString &glyph, const QString &tip, int size, QWidget *parent)
        : QToolButton(parent), m_glyph(glyph)
    {
        setFixedSize(size, size);
        setToolTip(tip);
        // The button draws only a glyph, so the tip also serves as the name screen readers
        // announce.
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        // With auto-raise on, QToolButton repaints when the pointer enters or leaves, which the
        // hover fill in paintEvent depends on.
        setAutoRaise(true);
    }

protected:
    // Replaces the base painting entirely, so neither the style's frame nor a button text is
    // drawn.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Vexo::line, 1));
        p.setBrush(underMouse() ? Vexo::panel2 : Vexo::panel);
        // Half a pixel in on each side keeps the one-pixel outline inside the widget: a button of
        // 34 gets an ellipse 33 wide, and the pen's outer edge meets the border.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setFont(iconFont(19));
        p.setPen(Vexo::muted);
        p.drawText(rect(), Qt::AlignCenter, glyphText(m_glyph));
    }

private:
    QString m_glyph;
};
} // namespace

FinancesScreen::FinancesScreen(QWidget *parent) : QWidget(parent)
{
    // Set before the binding is made, because its loader asks for m_month.
    m_month = firstOfMonth(Clock::current().date());
    m_root = new QVBoxLayout(this);
    m_root->setSpacing(12);

    m_body = new QStackedWidget(this);
    m_list = new FinEntryList(m_body);
    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("finEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(vFont(13));
    m_loading = new QLabel(QStringLiteral("Loading\u2026"), m_body);
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setFont(vFont(13));
    m_debts = new FinDebtsTab;
    m_debts->onEdit = [this](std::optional<DebtItem> d) { runLogged(editDebt(std::move(d))); };
    m_body->addWidget(m_loading);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_debts);
    m_root->addWidget(m_body, 1);
    m_stripCol = new QVBoxLayout;
    m_stripCol->setContentsMargins(0, 0, 0, 0);
    m_root->addLayout(m_stripCol);

    connect(m_list->entryDelegate(), &FinEntryDelegate::openEntry, this,
            [this](const QModelIndex &i) { runLogged(editEntry(m_list->entryModel()->entryAt(i.row()))); });
    // The path is looked up from the row at the moment of the click, so it comes from the entries
    // the model holds then.
    connect(m_list->entryDelegate(), &FinEntryDelegate::openInvoice, this, [this](const QModelIndex &i) {
        runLogged(openFinInvoice(this, m_list->entryModel()->entryAt(i.row()).invoicePath));
    });
    connect(&Money::changed(), &ObservableInt::valueChanged, this, [this] {
        // A new currency changes every amount text; a new hiding changes the house tooltip.
        m_list->viewport()->update();
        rebuildFigures(true);
        if (m_snap)
            m_debts->setDebts(m_snap->debts, Clock::current().date());
    });
    onTheme(this, [this] {
        const QString faint = QStringLiteral("color: %1;").arg(Vexo::faint.name());
        m_empty->setStyleSheet(faint);
        m_loading->setStyleSheet(faint);
        // The test leaves the first build of the header to the constructor, should this callback
        // run before it.
        if (m_top)
            rebuildTop();
        if (m_snap) // the cards set their colours when built
            m_debts->setDebts(m_snap->debts, Clock::current().date());
        m_list->viewport()->update();
    });

    // Header and body are in place before the binding exists, since its callbacks write to
    // m_loading, switch the body and rebuild parts of the frame.
    rebuildTop();
    showBody();
    m_binding = bindScreen(
        this, kFinances.make([this] { return m_month; }), [this](FinSnapshot s) { apply(std::move(s)); },
        {QStringLiteral("Loading\u2026"), QStringLiteral("Finances could not be loaded"), [this](const QString &text) {
             m_loading->setText(text);
             showBody();
         }});
}

bool FinancesScreen::loading() const { return m_binding->busy(); }

void FinancesScreen::apply(FinSnapshot s)
{
    // Rebuilding the header deletes its widgets, the tools menu among them, so a load that changes
    // only amounts or entries leaves it alone. It counts as changed when the selected book differs
    // or a profile differs in id, name, colour or position. The test for a missing snapshot has to
    // stay first, as the later ones dereference m_snap, and the size test keeps the loop inside
    // both lists.
    const bool frameChanged = !m_snap || s.profileId != m_snap->profileId ||
                              s.profiles.size() != m_snap->profiles.size() ||
                              [&] {
                                  for (qsizetype i = 0; i < s.profiles.size(); ++i) {
                                      const FinProfile &a = s.profiles.at(i), &b = m_snap->profiles.at(i);
                                      if (a.id != b.id || a.name != b.name || a.colorValue != b.colorValue)
                                          return true;
                                  }
                                  return false;
                              }() ||
                              s.profileId != m_profileId;
    // The stored book replaces the local choice. This comes after the comparison above, which
    // needs the old m_profileId, and before s is moved away.
    m_profileId = s.profileId;
    m_snap = std::make_shared<const FinSnapshot>(std::move(s));
    // The view is derived before the header is rebuilt, because rebuildTop fills the new header's
    // figures from m_view.
    recompute();
    if (frameChanged)
        rebuildTop();
    // Counted before the signal, so a listener already sees the new number.
    ++m_applied;
    Q_EMIT snapshotApplied();
}

// Derives m_view again and passes it to the list, the empty text, the body and the figures.
// Without a snapshot it does nothing, so the selection can change before the first load has
// finished; apply then derives the view from the selection of that moment.
void FinancesScreen::recompute()
{
    if (!m_snap)
        return;
    m_view = deriveFinView(*m_snap, m_profileId, m_month, m_kindFilter);
    m_debts->setDebts(m_snap->debts, Clock::current().date());
    m_list->entryModel()->setEntries(m_view.month);
    m_empty->setText(QStringLiteral("No entries in ") + english().toString(m_month, QStringLiteral("MMMM")) +
                     QStringLiteral(" \u2014 add revenue, expenses or investments."));
    // Has to follow the new m_view, whose entries decide between the list and the empty text.
    showBody();
    rebuildFigures();
}

// Tries to put the new figures into the widgets already on screen. False means that their set or
// shape no longer fits and the caller has to build them anew. It dereferences m_snap, so a
// snapshot must exist.
bool FinancesScreen::updateFigures()
{
    // A wide window has the stats row and the trend; a narrow one has the strip, and the trend
    // only while its chip is on. Budgets appear in both as soon as there are some. These
    // conditions have to match those in rebuildFigures, or the figures would be rebuilt on every
    // load.
    const bool stats = !m_narrow, trend = !m_narrow || m_showTrend, budgets = !m_snap->budgets.isEmpty();
    if (bool(m_stats) != stats || bool(m_trend) != trend || bool(m_budgets) != budgets || bool(m_strip) != m_narrow)
        return false;
    // Each part says whether it can show the new figures before it changes anything.
    if (m_stats && !updateFinStatsRow(m_stats, *m_snap, m_view))
        return false;
    // A refusal here can follow a stats row that has already taken the new figures. The mix does
    // not stay on screen, because rebuildFigures then replaces all parts together.
    if (m_trend && !m_trend->setMonths(m_view.trend))
        return false;
    if (m_strip && !updateFinCompactStats(m_strip, *m_snap, m_view))
        return false;
    if (m_budgets)
        m_budgets->setRows(finBudgetRows(m_snap->budgets, m_view.spendByCategory), m_month);
    return true;
}

void FinancesScreen::rebuildFigures(bool anew)
{
    // The figures follow every load and selection; the header around them stays.
    if (!m_figuresCol)
        return;
    // Either part is enough: a narrow window without trend and budgets has a strip but no figures
    // box.
    const bool shown = m_figures || m_strip;
    // The order matters, as updateFigures may only run with a snapshot. With anew set, the update
    // in place is skipped and everything is built again.
    if (!anew && shown && m_snap && m_tab == QLatin1String("flow") && updateFigures())
        return;
    // Swaps one widget in a column; old is a reference to the member, so the member follows. The
    // old widget is hidden at once because deleteLater removes it only when control is back in the
    // event loop, and both would show until then. A null new widget just empties the place.
    auto replace = [](QVBoxLayout *col, QWidget *&old, QWidget *now) {
        if (old) {
            col->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        old = now;
        if (now)
            col->addWidget(now);
    };
    const bool flow = m_tab == QLatin1String("flow");
    QWidget *figures = nullptr;
    QWidget *strip = nullptr;
    QWidget *stats = nullptr;
    FinTrendBox *trend = nullptr;
    FinBudgetBars *budgets = nullptr;
    // On the debts tab and before the first load both results stay null, so the calls to replace
    // below remove whatever was shown.
    if (m_snap && flow) {
        const FinStatActions actions{[this] { runLogged(editSavings()); }, [this] { runLogged(editHouse()); }};
        figures = new QWidget;
        figures->setObjectName(QStringLiteral("finFigures"));
        auto *col = new QVBoxLayout(figures);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        if (!m_narrow)
            col->addWidget(stats = buildFinStatsRow(*m_snap, m_view, actions));
        if (!m_narrow || m_showTrend)
            col->addWidget(trend = new FinTrendBox(m_view.trend));
        if (!m_snap->budgets.isEmpty()) {
            budgets = new FinBudgetBars(finBudgetRows(m_snap->budgets, m_view.spendByCategory), m_month);
            budgets->setObjectName(QStringLiteral("finBudgets"));
            col->addWidget(budgets);
        }
        if (m_narrow)
            strip = buildFinCompactStats(*m_snap, m_view, actions);
        // A narrow window with the trend off and no budgets leaves the box empty, and an empty box
        // would still take part in the layout. It was never shown and holds no trend or budgets,
        // so it can be deleted directly and the pointers set below do not refer into it.
        if (col->count() == 0) {
            delete figures;
            figures = nullptr;
        }
    }
    // The figures sit in the header's column, the strip in the one below the body.
    replace(m_figuresCol, m_figures, figures);
    replace(m_stripCol, m_strip, strip);
    // These point to children of m_figures and have to change with it; a pointer left from the old
    // box would dangle once that box is deleted.
    m_stats = stats;
    m_trend = trend;
    m_budgets = budgets;
}

// Chooses the body page from the tab, the snapshot and the view. The debts tab comes first, so it
// is shown even while nothing is loaded and the loading text appears only on the cash-flow tab.
void FinancesScreen::showBody()
{
    if (m_tab == QLatin1String("debts")) // lint: not a table (tab)
        m_body->setCurrentWidget(m_debts);
    else if (!m_snap)
        m_body->setCurrentWidget(m_loading);
    else
        m_body->setCurrentWidget(m_view.month.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
}

// Shows the new month at once and reads it afterwards. Until that read arrives the held snapshot
// has no entries or sums for the month, so the list is empty and the month's figures are zero,
// while the trend, which runs up to today, stays as it was.
void FinancesScreen::setMonth(const QDate &month)
{
    m_month = firstOfMonth(month);
    recompute();
    rebuildTop();
    // The snapshot holds one month's entries: another month is read.
    if (m_snap && m_snap->month != m_month)
        m_binding->reloadNow();
}

// m_month is a first day, so addMonths never has to shorten the date: from 1 January one step
// leads to 1 February, and -1 to 1 December of the year before.
void FinancesScreen::stepMonth(int delta) { setMonth(m_month.addMonths(delta)); }

// The view does not depend on the tab, so nothing is derived again. The header is rebuilt because
// the add button, the book bar, the chips and the figures differ between the tabs.
void FinancesScreen::setTab(const QString &tab)
{
    m_tab = tab;
    showBody();
    rebuildTop();
}

// Narrows only the entry list; the month's sums, the trend and the budgets ignore the kind. No
// value means all kinds.
void FinancesScreen::setKindFilter(std::optional<QString> kind)
{
    m_kindFilter = std::move(kind);
    recompute();
    rebuildTop();
}

// The screen switches at once and the choice is stored behind it. The earlier book is noted first,
// so that storeProfile can go back to it when the write fails.
void FinancesScreen::selectProfile(std::optional<qint64> id)
{
    const std::optional<qint64> before = m_profileId;
    showProfile(id);
    runLogged(storeProfile(before, id));
}

// Changes the selection without storing it. storeProfile uses it to go back, and a write from here
// would start another round.
void FinancesScreen::showProfile(std::optional<qint64> id)
{
    m_profileId = id;
    recompute();
    rebuildTop();
}

QCoro::Task<> FinancesScreen::storeProfile(std::optional<qint64> before, std::optional<qint64> id)
{
    QPointer<FinancesScreen> self(this);
    try {
        auto write = settings::set(fin::kProfile, id ? QString::number(*id) : QString());
        co_await std::move(write);
    } catch (const std::exception &e) {
        // The screen may have been closed during the write. Going back happens only if the failed
        // choice is still selected: when the switch from book 3 to 5 fails after the user has
        // moved on to 7, the screen stays on 7 and only the message appears.
        if (!self)
            co_return;
        // The choice did not stick: the bar goes back to the stored book and says why.
        if (m_profileId == id)
            showProfile(before);
        showSnack(this, QStringLiteral("Could not switch the book: ") + QString::fromUtf8(e.what()), 4000);
    }
}

// No entry means a new one. The editor also opens before the first load, then with an empty list
// of profiles.
QCoro::Task<> FinancesScreen::editEntry(std::optional<FinEntry> entry)
{
    const QList<FinProfile> profiles = m_snap ? m_snap->profiles : QList<FinProfile>();
    auto job = editFinEntry(this, std::move(entry), m_profileId, profiles);
    co_await std::move(job);
}

QCoro::Task<> FinancesScreen::editProfile(std::optional<FinProfile> profile)
{
    auto job = editFinProfile(this, std::move(profile), m_profileId);
    co_await std::move(job);
}

QCoro::Task<> FinancesScreen::editSavings()
{
    // The dialog starts from the stored amount, so without a snapshot it does not open; otherwise
    // it would offer 0 as the current savings.
    if (!m_snap)
        co_return;
    auto job = editFinSavings(this, m_snap->savings);
    co_await std::move(job);
}

QCoro::Task<> FinancesScreen::editDebt(std::optional<DebtItem> debt)
{
    auto job = editFinDebt(this, std::move(debt));
    co_await std::move(job);
}

QCoro::Task<> FinancesScreen::editBudgets()
{
    if (!m_snap)
        co_return;
    QPointer<FinancesScreen> self(this);
    const QStringList categories = co_await ops::expenseCategories(AppDb::instance());
    // Both are tested again after the wait, in which the screen may have been closed. The budgets
    // are taken from m_snap only now, so a load finished in the meantime counts.
    if (!self || !m_snap)
        co_return;
    auto job = editFinBudgets(this, m_snap->budgets, categories);
    co_await std::move(job);
}

QCoro::Task<> FinancesScreen::editHouse()
{
    if (!m_snap)
        co_return;
    auto job = editFinHouse(this, m_snap->houseBought, m_snap->housePaid, m_snap->houseWorth);
    co_await std::move(job);
}

// Answers the number of entries written, or none when there is no snapshot, the dialog was
// cancelled, or reading or writing failed. The whole text is gathered in memory and written once
// at the end, so a failed read leaves the chosen file untouched.
QCoro::Task<std::optional<int>> FinancesScreen::exportCsv(bool all)
{
    if (!m_snap)
        co_return std::nullopt;
    const QString name = finCsvFileName(m_view.profileName, m_month, all);
    const QString path =
        finPlatform().savePath ? finPlatform().savePath(this, QStringLiteral("Export finances CSV"), name) : QString();
    if (path.isEmpty())
        co_return std::nullopt;
    // Shared, because the callback for each entry keeps its own hold on the buffer, which then
    // lives as long as the callback does.
    auto bytes = std::make_shared<QByteArray>(kFinCsvHeader.toUtf8());
    qsizetype count = 0;
    if (all) {
        // The section holds one month: every entry of the book goes to the file as it is read,
        // without a list of them all (100k entries would take tens of megabytes twice over).
        QPointer<FinancesScreen> self(this);
        auto writing = ops::eachFinEntryOfProfile(
            AppDb::instance(), m_profileId, [bytes](const FinEntry &e) { bytes->append(finCsvLine(e).toUtf8()); });
        QString failure;
        try {
            count = co_await std::move(writing);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // The read may outlast the screen, and the messages below need it. So this test comes
        // before the failure is reported, and no file is written once the screen is gone.
        if (!self)
            co_return std::nullopt;
        if (!failure.isEmpty()) {
            showSnack(this, QStringLiteral("Export failed: ") + failure);
            co_return std::nullopt;
        }
    } else {
        // Goes through the whole book and not m_view.month, so the kind filter on screen does not
        // thin out the file.
        for (qsizetype i : m_view.prof) {
            const FinEntry &e = m_snap->entries.at(i);
            // Keeps entries of the earlier month out while the snapshot does not yet hold the
            // month on show.
            if (sameMonth(e.date, QDateTime(m_month, QTime(0, 0)))) {
                bytes->append(finCsvLine(e).toUtf8());
                ++count;
            }
        }
    }
    if (!writeWholeFile(path, *bytes)) {
        showSnack(this, QStringLiteral("Export failed: could not write ") + pathFileName(path) + QLatin1Char('.'));
        co_return std::nullopt;
    }
    showSnack(this,
              QStringLiteral("Exported %1.").arg(countText(count, QStringLiteral("entry"), QStringLiteral("entries"))));
    co_return int(count);
}

void FinancesScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Only crossing the limit between wide and narrow rebuilds the header. rebuildTop stores the
    // new m_narrow, so further resizes on the same side do nothing here.
    if (vMobile(this) != m_narrow)
        rebuildTop();
}

// ---- the frame ----

QWidget *FinancesScreen::buildMonthButton(int delta)
{
    auto *b = new RoundButton(delta < 0 ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                              delta < 0 ? QStringLiteral("Previous month") : QStringLiteral("Next month"),
                              m_narrow ? 30 : 34, nullptr);
    connect(b, &QToolButton::clicked, this, [this, delta] { stepMonth(delta); });
    return b;
}

QWidget *FinancesScreen::buildTabs()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("finTabs"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QList<std::pair<QString, QString>> tabs{
        {QStringLiteral("Cashflow"), QStringLiteral("flow")},
        {QStringLiteral("Debts"), QStringLiteral("debts")}}; // lint: not a table (tab)
    for (int i = 0; i < tabs.size(); ++i) {
        auto *b = new QPushButton(tabs[i].first, box);
        b->setCheckable(true);
        // A click toggles a checkable button by itself, even the one already on. setTab rebuilds
        // the header right after, so the state shown comes from m_tab.
        b->setChecked(m_tab == tabs[i].second);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        const bool on = b->isChecked();
        // The choice between first and other fits exactly two tabs; a third would give the middle
        // one rounded right corners.
        const QString radius = i == 0
                                   ? QStringLiteral("border-top-left-radius: 15px; border-bottom-left-radius: 15px;")
                                   : QStringLiteral("border-top-right-radius: 15px; border-bottom-right-radius: 15px;");
        // All six values go in with one arg call, which fills the places in a single pass and
        // takes only texts; hence the sizes are texts too.
        b->setStyleSheet(QStringLiteral("QPushButton { min-height: %5px; padding: 0 %6px; border: 1px solid %1; %2 "
                                        "background: %3; color: %4; font-weight: 600; }")
                             .arg(Vexo::line.name(), radius, on ? Vexo::purpleDeep.name() : Vexo::bg2.name(),
                                  on ? Vexo::text.name() : Vexo::muted.name(),
                                  m_narrow ? QStringLiteral("26") : QStringLiteral("28"),
                                  m_narrow ? QStringLiteral("9") : QStringLiteral("14")));
        if (m_narrow)
            b->setFont(vFont(12, QFont::DemiBold));
        connect(b, &QPushButton::clicked, this, [this, v = tabs[i].second] { setTab(v); });
        row->addWidget(b);
    }
    return box;
}

QWidget *FinancesScreen::buildTools()
{
    auto *b = vIconButton(QStringLiteral("more_vert"), 20, QStringLiteral("Tools"), VColor::muted);
    b->setObjectName(QStringLiteral("finTools"));
    auto *menu = new QMenu(b);
    menu->setObjectName(QStringLiteral("finToolsMenu"));
    QAction *budgets = menu->addAction(QStringLiteral("Monthly budgets\u2026"));
    budgets->setData(QStringLiteral("budgets"));
    QAction *month = menu->addAction(QStringLiteral("Export this month (CSV)"));
    month->setData(QStringLiteral("csv_month"));
    QAction *all = menu->addAction(QStringLiteral("Export everything (CSV)"));
    all->setData(QStringLiteral("csv_all"));
    // Queued: an export's file picker runs a loop of its own, and a reload in that loop rebuilds
    // this header, deleting the menu; run from inside the menu's click, the menu's code would go
    // on in freed memory once the picker returned.
    connect(
        budgets, &QAction::triggered, this, [this] { runLogged(editBudgets()); }, Qt::QueuedConnection);
    connect(
        month, &QAction::triggered, this, [this] { runLogged(exportCsv(false)); }, Qt::QueuedConnection);
    connect(
        all, &QAction::triggered, this, [this] { runLogged(exportCsv(true)); }, Qt::QueuedConnection);
    openMenuOnClick(b, menu);
    return b;
}

QWidget *FinancesScreen::buildKindChips()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("finKindChips"));
    auto *flow = new FlowLayout(6, 6, false, box);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(vFilterChip(
        Vexo::purpleHi, QStringLiteral("All"), [this] { setKindFilter(std::nullopt); }, !m_kindFilter, box));
    // A click on the chip that is on clears the filter, so Expense twice leads back to All. The
    // kind is captured by value because the loop's list is gone by the time of the click.
    for (const QString &k : {fin::kIncome, fin::kExpense, fin::kInvestment}) {
        flow->addWidget(vFilterChip(
            toneQColor(FinEntry::kindColor(k)), k,
            [this, k] { setKindFilter(m_kindFilter == k ? std::nullopt : std::optional<QString>(k)); },
            m_kindFilter == k, box));
    }
    return box;
}

QWidget *FinancesScreen::buildWideHeader()
{
    auto *title = vLabel(QStringLiteral("Finances"), TextRole::headlineMedium);
    auto *monthLabel = vLabel(english().toString(m_month, QStringLiteral("MMMM yyyy")));
    monthLabel->setObjectName(QStringLiteral("finMonth"));
    monthLabel->setFont(vFont(14.5, QFont::Bold));
    // The formatter repeats the format of the label's text above; the two have to change together.
    holdMonthTitleWidth(monthLabel, [](const QDate &m) { return english().toString(m, QStringLiteral("MMMM yyyy")); });
    monthLabel->setAlignment(Qt::AlignCenter);
    auto *add = new QPushButton(m_tab == QLatin1String("debts") ? QStringLiteral("Add debt") // lint: not a table (tab)
                                                                : QStringLiteral("Add entry"));
    add->setObjectName(QStringLiteral("finAdd"));
    add->setIcon(glyphIcon(QStringLiteral("add"), VColor::text));
    add->setCursor(Qt::PointingHandCursor);
    add->setAutoDefault(false);
    // The handler is chosen while building. It stays right because setTab builds a new header for
    // the other tab.
    if (m_tab == QLatin1String("debts")) // lint: not a table (tab)
        connect(add, &QPushButton::clicked, this, [this] { runLogged(editDebt(std::nullopt)); });
    else
        connect(add, &QPushButton::clicked, this, [this] { runLogged(editEntry(std::nullopt)); });
    return vHeader({title, new MoneyHideButton, buildMonthButton(-1), monthLabel, buildMonthButton(1), buildTabs(),
                    vSpacer(), buildTools(), add});
}

QWidget *FinancesScreen::buildNarrowHeader()
{
    auto *monthLabel = vLabel(english().toString(m_month, QStringLiteral("MMM yyyy")));
    monthLabel->setObjectName(QStringLiteral("finMonth"));
    monthLabel->setFont(vFont(13.5, QFont::Bold));
    holdMonthTitleWidth(monthLabel, [](const QDate &m) { return english().toString(m, QStringLiteral("MMM yyyy")); });
    monthLabel->setAlignment(Qt::AlignCenter);
    const bool debts = m_tab == QLatin1String("debts"); // lint: not a table (tab)
    // The tab is captured as it was at build time, which matches the tip beside it until setTab
    // replaces the button.
    QPushButton *add = vMiniAdd(
        [this, debts] {
            if (debts)
                runLogged(editDebt(std::nullopt));
            else
                runLogged(editEntry(std::nullopt));
        },
        debts ? QStringLiteral("Add debt") : QStringLiteral("Add entry"));
    add->setObjectName(QStringLiteral("finAdd"));
    QList<QWidget *> filters;
    // Book, trend and kind concern the cash flow only, so the debts tab passes an empty filter
    // list.
    if (!debts) {
        auto *bar = new FinProfileBar(m_snap ? m_snap->profiles : QList<FinProfile>(), m_profileId);
        bar->onSelect = [this](std::optional<qint64> id) { selectProfile(id); };
        bar->onEdit = [this](std::optional<FinProfile> p) { runLogged(editProfile(std::move(p))); };
        filters << bar;
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(6, 6, false, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(vFilterChip(
            Vexo::lilac, QStringLiteral("Trend"),
            [this] {
                // The trend is part of m_view whether shown or not, so no recompute is needed;
                // rebuildTop redraws the chip and adds or removes the chart.
                m_showTrend = !m_showTrend;
                rebuildTop();
            },
            m_showTrend, chips));
        flow->addWidget(vFilterChip(
            Vexo::purpleHi, QStringLiteral("All"), [this] { setKindFilter(std::nullopt); }, !m_kindFilter, chips));
        for (const QString &k : {fin::kIncome, fin::kExpense, fin::kInvestment})
            flow->addWidget(vFilterChip(
                toneQColor(FinEntry::kindColor(k)), k,
                [this, k] { setKindFilter(m_kindFilter == k ? std::nullopt : std::optional<QString>(k)); },
                m_kindFilter == k, chips));
        filters << chips;
    }
    return new VMobileFilters(fin::kFiltersOpen,
                              {buildMonthButton(-1), monthLabel, buildMonthButton(1), buildTabs(), buildTools()}, add,
                              filters);
}

// Builds the header for the current tab, month, book and width, puts it in the old one's place and
// fills its figures. Whoever changes the selection has to run recompute first, or the figures
// would come from the old view.
void FinancesScreen::rebuildTop()
{
    // Set before anything is built, because the header, the tabs and the figures all choose their
    // sizes and parts by m_narrow.
    m_narrow = vMobile(this);
    m_root->setContentsMargins(vPad(this));
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("finTop"));
    auto *col = new QVBoxLayout(top);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(m_narrow ? buildNarrowHeader() : buildWideHeader());
    if (m_tab == QLatin1String("flow") && !m_narrow) {
        // The bar gets the profiles as of now; apply rebuilds the header when a load brings
        // different ones.
        auto *bar = new FinProfileBar(m_snap ? m_snap->profiles : QList<FinProfile>(), m_profileId, top);
        bar->setObjectName(QStringLiteral("finProfileBar"));
        bar->onSelect = [this](std::optional<qint64> id) { selectProfile(id); };
        bar->onEdit = [this](std::optional<FinProfile> p) { runLogged(editProfile(std::move(p))); };
        col->addWidget(bar);
    }
    m_figuresCol = new QVBoxLayout;
    m_figuresCol->setContentsMargins(0, 0, 0, 0);
    // The old figures belong to the old header and are deleted with it. Clearing the pointers
    // keeps rebuildFigures from removing them from the new column, where they never were. m_strip
    // is not cleared: it sits below the body, outside the header, and is exchanged by
    // rebuildFigures.
    m_figures = nullptr;
    m_stats = nullptr;
    m_trend = nullptr;
    m_budgets = nullptr;
    col->addLayout(m_figuresCol);
    if (m_tab == QLatin1String("flow") && !m_narrow)
        col->addWidget(buildKindChips());
    if (m_top) {
        m_root->replaceWidget(m_top, top);
        m_top->hide();
        // This often runs from a click on a button in the old header, such as a month arrow, a tab
        // or a chip. Deleting it at once would destroy the button while its click is still being
        // handled.
        m_top->deleteLater();
    } else {
        // The constructor has already added the body and the strip's column, so the first header
        // is inserted above them.
        m_root->insertWidget(0, top);
    }
    m_top = top;
    // The new column is empty and has to be filled, not updated. On a narrow window the strip may
    // still stand, and without the argument that would be enough to try an update in place.
    rebuildFigures(true);
}

} // namespace vexo
