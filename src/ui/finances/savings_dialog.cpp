/*
 * Two modal forms edit amounts kept in the settings: the savings balance, with a history of its
 * changes, and three figures about a house. Each constructor fills its fields from the values
 * passed in, and each save() reads the fields back, stops if one can't be read, and gives commit()
 * a job that writes the settings one after another. The savings history is JSON text holding an
 * array of entries, oldest first, with the time in "d" and the balance in "v". It has to be read
 * before its dialog is built, which editFinSavings() does.
 */
#include "ui/finances/savings_dialog.h"

#include "core/amount.h"
#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/us_locale.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {
constexpr int kHistoryShown = 12;
constexpr int kHistoryRow = 26;

QJsonArray logOf(const QString &text)
{
    // Text that doesn't parse, or whose top level is not an array, gives an empty log. The dialog
    // then shows no history, and the next changed balance starts a new one.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isArray() ? doc.array() : QJsonArray();
}

QWidget *historyRow(const QJsonArray &log, qsizetype i)
{
    // A damaged entry still gets a row: a value that is not an object reads as an empty one, which
    // shows "?" for the date and 0 for the balance.
    const QJsonObject e = log.at(i).toObject();
    auto *row = new QWidget;
    row->setFixedHeight(kHistoryRow);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 4, 0);
    h->setSpacing(0);
    const QDateTime when = parseLocalIso(e.value(QStringLiteral("d")).toString()).value_or(QDateTime());
    auto *date = vLabel(when.isValid() ? dayText(when.date()) : QStringLiteral("?"));
    date->setFont(vFont(11.5));
    date->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::faint.name()));
    h->addWidget(date, 1);
    const double v = e.value(QStringLiteral("v")).toDouble();
    // The change is worked out against the entry before it, so the very first entry has none.
    // Going from 1000 to 1250 shows a plus and 250 in the ok colour, and an equal balance shows no
    // change at all. The function takes the whole log so that the oldest row on display still
    // finds its predecessor.
    if (i > 0) {
        const double before = log.at(i - 1).toObject().value(QStringLiteral("v")).toDouble();
        if (v != before) {
            const bool rise = v > before;
            auto *delta = new MoneyText((rise ? QStringLiteral("+") : QStringLiteral("\u2212")) +
                                        Money::round(std::abs(v - before)) + QStringLiteral("  "));
            delta->setFont(vFont(10.5));
            delta->setColor(rise ? Vexo::ok : Vexo::err);
            h->addWidget(delta);
        }
    }
    auto *value = new MoneyText(Money::fmt(v));
    value->setFont(vFont(12, QFont::Bold));
    h->addWidget(value);
    return row;
}

// Free coroutines, so the values live in their own frames.
QCoro::Task<> writeSavings(double savings, std::optional<QString> log)
{
    // The amount goes first, so if that write throws, the history is not touched. Without a log
    // the stored history stays as it is.
    auto amount = settings::set(fin::kSavings, savings);
    co_await std::move(amount);
    if (log) {
        auto history = settings::set(fin::kSavingsLog, *log);
        co_await std::move(history);
    }
}

QCoro::Task<> writeHouse(double bought, double paid, double worth)
{
    // The three writes run in this order, and one that throws stops those after it. The braced
    // list needs all its pairs to have the same type, so the three settings must share one.
    for (const auto &[setting, value] :
         {std::pair{fin::kHouseBought, bought}, std::pair{fin::kHousePaid, paid}, std::pair{fin::kHouseWorth, worth}}) {
        auto job = settings::set(setting, value);
        co_await std::move(job);
    }
}
} // namespace

FinSavingsDialog::FinSavingsDialog(QWidget *parent, double savings, const QString &log)
    : EditorFrame(parent, QStringLiteral("Savings balance"), 380), m_savings(savings), m_log(logOf(log))
{
    // A balance of zero or less opens as a blank field, so the placeholder shows instead of "0".
    m_amount = numberRow(content(), Money::label(QStringLiteral("Amount")),
                         savings > 0 ? moneyFieldText(savings, 2) : QString(), QStringLiteral("e.g. 12500"));
    m_amount->setObjectName(QStringLiteral("savingsAmount"));
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { runLogged(save()); });
    if (!m_log.isEmpty()) {
        auto *caption = vLabel(QStringLiteral("HISTORY"));
        QFont f = vFont(9.5, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        caption->setFont(f);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::faint.name()));
        content()->addWidget(caption);
        m_history = new QWidget;
        m_history->setObjectName(QStringLiteral("finSavingsHistory"));
        m_history->setAttribute(Qt::WA_TranslucentBackground);
        auto *col = new QVBoxLayout(m_history);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        const qsizetype n = m_log.size();
        // Walks back from the newest entry and stops after kHistoryShown rows: with 20 entries i
        // runs from 19 down to 8, with 3 from 2 down to 0.
        for (qsizetype i = n - 1; i >= 0 && i >= n - kHistoryShown; --i)
            col->addWidget(historyRow(m_log, i));
        QScrollArea *scroll = kit::scrollArea(m_history, nullptr, true);
        // The view grows with the log up to six rows and scrolls beyond that: 3 entries give 78
        // pixels, 12 give 156. This relies on historyRow() fixing each row at kHistoryRow.
        scroll->setFixedHeight(kHistoryRow * int(std::clamp<qsizetype>(n, 1, 6)));
        content()->addWidget(scroll);
    }
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();
    m_amount->setFocus();
}

QCoro::Task<> FinSavingsDialog::save()
{
    if (m_busy)
        co_return;
    showError(QString());
    const std::optional<double> v = readNumber(m_amount);
    if (!v)
        co_return;
    std::optional<QString> logText;
    // Only a balance that differs from the one the dialog opened with adds to the history;
    // otherwise logText stays empty and just the amount is written. The entry goes into a copy of
    // m_log, so trying again after a failed save doesn't add it twice.
    if (*v != m_savings) {
        QJsonArray log = m_log;
        appendFinLog(log, Clock::current(), *v, kSavingsLogCap);
        logText = QString::fromUtf8(QJsonDocument(log).toJson(QJsonDocument::Compact));
    }
    auto job = commit([savings = *v, logText] { return writeSavings(savings, logText); },
                      QStringLiteral("Could not save the savings balance"));
    co_await std::move(job);
}

FinHouseDialog::FinHouseDialog(QWidget *parent, double bought, double paid, double worth)
    : EditorFrame(parent, QStringLiteral("House"), 360)
{
    // Zero or less opens as a blank field here too, and amounts are shown without decimals.
    auto text = [](double v) { return v > 0 ? moneyFieldText(v, 0) : QString(); };
    m_bought = numberRow(content(), Money::label(QStringLiteral("Bought for")), text(bought));
    m_bought->setObjectName(QStringLiteral("boughtEdit"));
    m_paid = numberRow(content(), Money::label(QStringLiteral("Mortgage paid off")), text(paid));
    m_paid->setObjectName(QStringLiteral("paidEdit"));
    m_worth = numberRow(content(), Money::label(QStringLiteral("Worth today (estimate)")), text(worth));
    m_worth->setObjectName(QStringLiteral("worthEdit"));
    addCancelAction();
    connect(addPrimaryAction(QStringLiteral("Save")), &QPushButton::clicked, this, [this] { runLogged(save()); });
    fitContent();
    m_bought->setFocus();
}

QCoro::Task<> FinHouseDialog::save()
{
    if (m_busy)
        co_return;
    showError(QString());
    // The fields are read in turn and the chain ends at the first that fails, so a bad "paid"
    // leaves m_worth unread. A value in `worth` therefore means that all three are present, which
    // makes the dereferences below valid.
    const auto bought = readNumber(m_bought);
    const auto paid = bought ? readNumber(m_paid) : std::nullopt;
    const auto worth = paid ? readNumber(m_worth) : std::nullopt;
    if (!worth)
        co_return;
    auto job = commit([bought = *bought, paid = *paid, worth = *worth] { return writeHouse(bought, paid, worth); },
                      QStringLiteral("Could not save the house"));
    co_await std::move(job);
}

QCoro::Task<> editFinSavings(QWidget *parent, double savings)
{
    // The parent can be destroyed while the log is being read, and the dialog must not be built on
    // it then. A null parent looks the same to this check, so no dialog opens for one.
    QPointer<QWidget> owner(parent);
    auto read = settings::get(fin::kSavingsLog);
    const QString log = co_await std::move(read);
    if (!owner)
        co_return;
    co_await runModal(new FinSavingsDialog(parent, savings, log));
}

QCoro::Task<> editFinHouse(QWidget *parent, double bought, double paid, double worth)
{
    // Nothing is awaited before the dialog is built, so the parent needs no guard like the one in
    // editFinSavings().
    co_await runModal(new FinHouseDialog(parent, bought, paid, worth));
}

} // namespace vexo
