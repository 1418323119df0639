/*
 * The dialog that adds, changes or deletes one subscription. The cycle, the dates and the
 * not-renew choice live in members: each control changes them through a setter, and refresh() then
 * redraws those controls from the members. The texts, price and status stay in their widgets until
 * save() reads them. m_sub keeps the subscription as loaded or last saved, and an id on the one
 * passed in decides between editing and adding. Opening links and picking dates go through
 * subsPlatform().
 */
#include "ui/subscriptions/sub_editor.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "services/error_log.h"
#include "ui/editors/pickers.h"
#include "ui/kit/theme.h"
#include "ui/kit/us_locale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// The range both date pickers offer; setStartDate() and setEndDate() don't check it themselves.
const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);
const QStringList kStatuses{QStringLiteral("Active"), QStringLiteral("Paused"), QStringLiteral("Cancelled")};

QColor statusColor(const QString &s)
{
    if (s == QLatin1String("Active"))
        return Vexo::ok;
    // Any status other than these two, an unknown one included, takes the error colour.
    return s == QLatin1String("Paused") ? Vexo::warn : Vexo::err;
}
} // namespace

// Hands out a reference to one shared object, so its functions can be replaced. The editor asks
// for them at each use, and a replacement counts from the next click.
SubsPlatform &subsPlatform()
{
    static SubsPlatform p{
        [](const QUrl &url) { return QDesktopServices::openUrl(url); },
        [](QWidget *parent, QDate initial, QDate first, QDate last) { return pickDate(parent, initial, first, last); }};
    return p;
}

// Accepts web addresses with a host. The scheme is compared in lower case, so "HTTPS" passes,
// while a bare host name without a scheme or a "mailto:" address does not. Strict mode refuses
// malformed text that QUrl would otherwise try to repair.
bool subsOpenableUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Fills a throwaway Subscription with just the cycle and start, so the proposal follows the same
// payment rule as real ones. Today stands in for a missing start, and also for the result when
// there is no next payment.
QDate proposedEndDate(const QString &cycle, std::optional<QDate> start, const QDate &today)
{
    Subscription s;
    s.cycle = cycle;
    s.startDate = (start ? *start : today).startOfDay();
    return s.nextPaymentOn(today).value_or(today);
}

// A subscription passed without an id counts as new: the title says "Add subscription" and the
// fields start with the defaults, not with its values.
SubEditor::SubEditor(QWidget *parent, std::optional<Subscription> sub)
    : EditorFrame(parent, sub && sub->id ? sub->name : QStringLiteral("Add subscription"), 480),
      m_existing(sub && sub->id)
{
    if (sub)
        m_sub = *sub;
    m_cycle = m_existing ? m_sub.cycle : QStringLiteral("Monthly");
    if (m_existing) {
        m_start = m_sub.startDate ? std::optional<QDate>(m_sub.startDate->date()) : std::nullopt;
        m_end = m_sub.endDate ? std::optional<QDate>(m_sub.endDate->date()) : std::nullopt;
        m_willNotRenew = m_sub.willNotRenew;
    }
    // A long subscription name is cut with an ellipsis at 430 pixels.
    titleLabel()->setText(QFontMetrics(titleLabel()->font()).elidedText(titleLabel()->text(), Qt::ElideRight, 430));

    m_name = textRow(content(), QStringLiteral("Name"), m_existing ? m_sub.name : QString());
    m_name->setObjectName(QStringLiteral("subName"));
    auto *money = new QHBoxLayout;
    money->setSpacing(10);
    m_price = numberRow(money, Money::label(QStringLiteral("Price per cycle")),
                        m_existing ? moneyFieldText(m_sub.price, 2) : QString(), QStringLiteral("18.00"));
    m_price->setObjectName(QStringLiteral("priceEdit"));
    m_category = textRow(money, QStringLiteral("Category"), m_existing ? m_sub.category : QString(),
                         QStringLiteral("Streaming / Utilities\u2026"));
    content()->addLayout(money);

    // Cycle toggle and status.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        const QString c = i == 0 ? QStringLiteral("Monthly") : QStringLiteral("Yearly");
        auto *b = new QPushButton(c);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        // In a dialog, an auto-default button can be pressed by Enter while a text field has the
        // focus, which would change the cycle unasked.
        b->setAutoDefault(false);
        // refresh() reads this back to tell which button stands for m_cycle.
        b->setProperty("cycle", c);
        connect(b, &QPushButton::clicked, this, [this, c] { chooseCycle(c); });
        m_cycles << b;
        row->addWidget(b);
    }
    row->addSpacing(12);
    QList<Choice> statuses;
    for (const QString &st : kStatuses)
        statuses.append({st, st});
    m_status = choiceRow(row, QString(), statuses, {}, LabelAt::beside);
    m_status->setObjectName(QStringLiteral("subStatus"));
    // Rows are matched to kStatuses by index, so this must run while the box holds just those
    // entries, before keepChoice() brings in the stored status.
    for (int i = 0; i < m_status->count(); ++i)
        m_status->setItemData(i, statusColor(kStatuses.at(i)), Qt::ForegroundRole);
    // A status written elsewhere is kept unless another is picked.
    const QString status = m_existing ? m_sub.status : QStringLiteral("Active");
    keepChoice(m_status, status, status);
    auto paintStatus = [this] {
        m_status->setStyleSheet(
            QStringLiteral("QComboBox { color: %1; }").arg(statusColor(m_status->currentData().toString()).name()));
    };
    connect(m_status, &QComboBox::currentIndexChanged, this, paintStatus);
    // The signal was connected after the first choice was made, so the starting colour has to be
    // set by hand.
    paintStatus();
    row->addStretch(1);
    content()->addLayout(row);

    // Start date.
    const DateLine start =
        dateRow(content(), QStringLiteral("calendar_month"), VColor::purpleHi, QString(), QStringLiteral("Clear"));
    m_startText = start.text;
    m_startText->setObjectName(QStringLiteral("startLabel"));
    m_startButton = start.change;
    m_clearStart = start.clear;
    connect(m_startButton, &QPushButton::clicked, this, [this] { runLogged(pickStart()); });
    connect(m_clearStart, &QPushButton::clicked, this, [this] { setStartDate(std::nullopt); });

    // Will not renew.
    m_renew =
        switchRow(content(), QStringLiteral("Set to not renew \u2014 runs until the end date, then stops"), false);
    m_renew->setObjectName(QStringLiteral("renewBox"));
    // clicked comes from the user and not from setChecked(), so refresh() can set the box without
    // running setWillNotRenew() again.
    connect(m_renew, &QCheckBox::clicked, this, [this](bool on) { setWillNotRenew(on); });
    m_renewFrame = qobject_cast<QFrame *>(m_renew->parentWidget());
    // The style rule in refresh() selects this name. A rule for plain QFrame would also draw its
    // border around labels inside, as QLabel is a QFrame.
    m_renewFrame->setObjectName(QStringLiteral("subRenewBox"));
    m_renewFrame->layout()->setContentsMargins(12, 8, 12, 8);

    const DateLine end =
        dateRow(content(), QStringLiteral("event_busy"), VColor::warn, QStringLiteral("Change end date"));
    m_endRow = end.row;
    m_endText = end.text;
    m_endText->setObjectName(QStringLiteral("endLabel"));
    connect(end.change, &QPushButton::clicked, this, [this] { runLogged(pickEnd()); });

    m_url = textRow(content(), QStringLiteral("Manage / cancel URL"), m_existing ? m_sub.url : QString());
    m_url->setObjectName(QStringLiteral("urlEdit"));
    m_notes = textRow(content(), QStringLiteral("Notes"), m_existing ? m_sub.notes : QString());

    if (m_existing) {
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
        // The stored address, not what the field holds now.
        if (!m_sub.url.trimmed().isEmpty()) {
            // The button appears for any stored text that isn't blank; whether it is a web address
            // is checked on the click.
            m_openSite = addAction(QStringLiteral("Open site"), ButtonKind::text);
            m_openSite->setObjectName(QStringLiteral("openSiteButton"));
            connect(m_openSite, &QPushButton::clicked, this, &SubEditor::openSite);
        }
    }
    addCancelAction();
    connect(addPrimaryAction(m_existing ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    // Decides whether the end date row and the Clear button show, so it runs before the content is
    // fitted.
    refresh();
    fitContent(600);
    m_name->setFocus();
}

// Writes the members into the controls and reads nothing back. The text fields, price and status
// are left alone, so a click on a cycle or date keeps what was typed.
void SubEditor::refresh()
{
    for (int i = 0; i < m_cycles.size(); ++i) {
        QPushButton *b = m_cycles.at(i);
        // A click on the button that is already on would switch it off; setting both from m_cycle
        // turns it on again. A stored cycle that is neither of the two lights no button and is
        // saved unchanged unless one is clicked.
        const bool on = b->property("cycle").toString() == m_cycle;
        b->setChecked(on);
        const QString radius = i == 0
                                   ? QStringLiteral("border-top-left-radius: 15px; border-bottom-left-radius: 15px;")
                                   : QStringLiteral("border-top-right-radius: 15px; border-bottom-right-radius: 15px;");
        b->setStyleSheet(QStringLiteral("QPushButton { min-height: 28px; padding: 0 14px; border: 1px solid %1; %2 "
                                        "background: %3; color: %4; font-weight: 600; }")
                             .arg(Vexo::line.name(), radius, on ? Vexo::purpleDeep.name() : Vexo::bg2.name(),
                                  on ? Vexo::text.name() : Vexo::muted.name()));
    }
    m_startText->setText(m_start ? dayText(*m_start) : QStringLiteral("No start date"));
    m_startButton->setText(m_start ? QStringLiteral("Change") : QStringLiteral("Set start date"));
    m_clearStart->setVisible(m_start.has_value());
    m_renew->setChecked(m_willNotRenew);
    QColor tint = Vexo::warn;
    tint.setAlphaF(0.12);
    // HexArgb keeps the tint's alpha, which name() without it would drop, leaving a solid fill.
    m_renewFrame->setStyleSheet(
        QStringLiteral("QFrame#subRenewBox { border: 1px solid %1; border-radius: 10px; background: %2; }")
            .arg(m_willNotRenew ? Vexo::warn.name() : Vexo::line.name(),
                 m_willNotRenew ? tint.name(QColor::HexArgb) : QStringLiteral("transparent")));
    m_endRow->setVisible(m_willNotRenew);
    m_endText->setText(m_end ? QStringLiteral("Runs until ") + dayText(*m_end) : QStringLiteral("Ends: \u2014"));
}

void SubEditor::chooseCycle(const QString &cycle)
{
    m_cycle = cycle;
    refresh();
}

void SubEditor::setStartDate(std::optional<QDate> day)
{
    m_start = day;
    refresh();
}

void SubEditor::setEndDate(std::optional<QDate> day)
{
    m_end = day;
    refresh();
}

// Turning the switch on proposes an end date, and turning it off forgets the date. A second "on"
// keeps a date picked meanwhile, but off and on again gives a new proposal. Later changes of cycle
// or start don't move the date.
void SubEditor::setWillNotRenew(bool on)
{
    if (on && !m_willNotRenew)
        m_end = proposedEndDate(m_cycle, m_start, Clock::current().date());
    else if (!on)
        m_end.reset();
    m_willNotRenew = on;
    refresh();
}

QCoro::Task<> SubEditor::pickStart()
{
    // The editor may be destroyed while the picker is open; the guarded pointer is checked before
    // any member is touched again.
    QPointer<SubEditor> self(this);
    auto job = subsPlatform().pickDate(this, m_start.value_or(Clock::current().date()), kFirstDay, kLastDay);
    const std::optional<QDate> day = co_await std::move(job);
    // No day means no change. Removing the start date is left to the Clear button.
    if (self && day)
        setStartDate(day);
}

QCoro::Task<> SubEditor::pickEnd()
{
    QPointer<SubEditor> self(this);
    // Opens at the current end date, or at today when none is set.
    auto job = subsPlatform().pickDate(this, m_end.value_or(Clock::current().date()), kFirstDay, kLastDay);
    const std::optional<QDate> day = co_await std::move(job);
    if (self && day)
        setEndDate(day);
}

void SubEditor::openSite()
{
    // Works on the stored address, so an edit in the URL field counts here only once it has been
    // saved.
    if (!subsOpenableUrl(m_sub.url)) {
        showError(QStringLiteral("Only web addresses (http or https) can be opened: ") + m_sub.url.trimmed());
        return;
    }
    // Clears the message of an earlier try before the new one.
    showError(QString());
    if (!subsPlatform().openUrl(QUrl(m_sub.url.trimmed(), QUrl::StrictMode)))
        showError(QStringLiteral("The site could not be opened."));
}

QCoro::Task<> SubEditor::save()
{
    // Keeps a second click from starting another save while one is under way.
    if (m_busy)
        co_return;
    showError(QString());
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        co_return;
    const std::optional<double> price = readNumber(m_price);
    if (!price)
        co_return;
    // Starts from the stored copy, so values this form doesn't show survive the save.
    Subscription s = m_existing ? m_sub : Subscription();
    s.name = name;
    s.price = *price;
    s.category = m_category->text().trimmed();
    s.cycle = m_cycle;
    s.status = m_status->currentData().toString();
    s.startDate = m_start ? std::optional<QDateTime>(m_start->startOfDay()) : std::nullopt;
    s.willNotRenew = m_willNotRenew;
    // An end date is stored only together with the not-renew choice; without it the field is
    // written empty.
    s.endDate = m_willNotRenew && m_end ? std::optional<QDateTime>(m_end->startOfDay()) : std::nullopt;
    s.url = m_url->text().trimmed();
    s.notes = m_notes->text().trimmed();
    auto job = commitSave(
        [s, loaded = m_existing ? std::optional<Subscription>(m_sub) : std::nullopt] {
            // Gets the edited values and, for an existing subscription, the copy they were made
            // from. Both are captured by value, so the job doesn't read the editor's members.
            return ops::saveSubscription(AppDb::instance(), s, loaded);
        },
        QStringLiteral("Could not save the subscription"),
        [this, s](qint64 id) mutable {
            s.id = id;
            // What was just stored becomes the base for Open site and, when editing, for the next
            // save.
            m_sub = s;
        });
    co_await std::move(job);
}

QCoro::Task<> SubEditor::remove()
{
    // The id must be tested before it is dereferenced for the job below.
    if (!m_existing || !m_sub.id || m_busy)
        co_return;
    auto job = commitDelete([id = *m_sub.id] { return ops::deleteSubscription(AppDb::instance(), id); },
                            QStringLiteral("Could not delete the subscription"), m_sub.name);
    co_await std::move(job);
}

// Hands back no result, so a caller that shows subscriptions has to learn of a change in some
// other way.
QCoro::Task<> editSubscription(QWidget *parent, std::optional<Subscription> sub)
{
    co_await runModal(new SubEditor(parent, std::move(sub)));
}

} // namespace vexo
