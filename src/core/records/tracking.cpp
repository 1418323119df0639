/*
 * Builds habits, journal entries, goals, milestones and focus sessions from database rows and
 * writes them back as column maps. Rows are mostly read by constructing the record from its main
 * columns and then overwriting the remaining fields. Moments are stored as local ISO text, and
 * optional values become an invalid QVariant when empty. Beyond storage, the code decides on which
 * weekdays a habit applies and counts the days left in a goal's period.
 */
#include "core/records/tracking.h"

#include "core/clock.h"
#include "core/iso_time.h"

namespace vexo {

namespace {

QVariant idOrNull(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }

// For columns that must hold a moment. Absent text and text that does not parse both fall back to
// the current time, so a record read this way gets a new stamp on each read until it is saved.
QDateTime momentOrNow(const Row &r, QStringView col)
{
    const std::optional<QString> t = r.optText(col);
    if (t)
        if (auto parsed = parseLocalIso(*t))
            return *parsed;
    return Clock::current();
}

// For columns that may be empty: absent or unparsable text gives none instead of the current time,
// so a goal is not given a completion moment it never had.
std::optional<QDateTime> momentOrNone(const Row &r, QStringView col)
{
    const std::optional<QString> t = r.optText(col);
    return t ? parseLocalIso(*t) : std::nullopt;
}

} // namespace

// ---- Habit ----

Habit::Habit(QString name, std::optional<qint64> id, std::optional<QDateTime> createdAt, QList<int> schedule)
    : id(id), name(std::move(name)), createdAt(createdAt ? *createdAt : Clock::current()), schedule(std::move(schedule))
{
}

// An empty schedule is tested first because it means every day; contains alone would make such a
// habit apply on none.
bool Habit::appliesOn(const QDate &date) const { return schedule.isEmpty() || schedule.contains(date.dayOfWeek()); }

QList<int> Habit::parseSchedule(const QString &text)
{
    QList<int> out;
    // Empty text splits into one empty piece, which fails toInt, so the list stays empty and means
    // every day. "3, 1,3,x" gives {3, 1}: blanks are trimmed and the first order is kept. Numbers
    // are not limited to 1..7, so "9" alone gives a schedule that fits no day.
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = piece.trimmed().toInt(&ok);
        if (ok && !out.contains(v))
            out.append(v);
    }
    return out;
}

QVariantMap Habit::toRow() const
{
    // Joined in list order with commas, the form parseSchedule reads; an empty list becomes empty
    // text and reads back as every day.
    QStringList days;
    for (int d : schedule)
        days << QString::number(d);
    return {
        {QStringLiteral("id"), idOrNull(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("createdAt"), localIso(createdAt)},
        {QStringLiteral("schedule"), days.join(QLatin1Char(','))},
    };
}

Habit Habit::fromRow(const Row &r)
{
    return Habit(r.requireText(u"name"), r.optInteger(u"id"), momentOrNow(r, u"createdAt"),
                 parseSchedule(r.text(u"schedule")));
}

// ---- JournalEntry ----

JournalEntry::JournalEntry(QString day, QString text)
    : day(std::move(day)), text(std::move(text)), createdAt(Clock::current())
{
}

QVariantMap JournalEntry::toRow() const
{
    return {
        {QStringLiteral("id"), idOrNull(id)},     {QStringLiteral("day"), day},
        {QStringLiteral("mood"), mood},           {QStringLiteral("text"), text},
        {QStringLiteral("photoPath"), photoPath}, {QStringLiteral("createdAt"), localIso(createdAt)},
    };
}

JournalEntry JournalEntry::fromRow(const Row &r)
{
    // The constructor stamps createdAt with the current time; the stored moment replaces it below.
    JournalEntry e(r.requireText(u"day"), r.text(u"text"));
    e.id = r.optInteger(u"id");
    e.mood = int(r.integer(u"mood"));
    e.photoPath = r.text(u"photoPath");
    e.createdAt = momentOrNow(r, u"createdAt");
    return e;
}

// ---- Goal ----

Goal::Goal(QString title, std::optional<int> year) : title(std::move(title)), createdAt(Clock::current())
{
    // this-> is needed because the parameter hides the field. The default year comes from
    // createdAt, already set by the initialiser list, so both rest on one clock reading, even at
    // the turn of a year.
    this->year = year ? *year : createdAt.date().year();
}

QDateTime Goal::periodEnd() const
{
    // Day 0 of the month after the period's last month, counted from January of `year`, so
    // that quarter 0 ends on 31 December of the year before.
    const int monthsAfter = period == QLatin1String("quarter") ? quarter * 3 : 12;
    // For quarter 1 of 2025, 1 January plus 3 months is 1 April, and one day back gives 31 March.
    // A yearly goal adds 12 months and ends on 31 December. Going back from a first of the month
    // avoids having to know month lengths.
    const QDate last = QDate(year, 1, 1).addMonths(monthsAfter).addDays(-1);
    return QDateTime(last, QTime(0, 0));
}

int Goal::daysLeft() const { return daysLeftAt(Clock::current()); }

int Goal::daysLeftAt(const QDateTime &now) const
{
    // Counted in calendar days rather than in 24-hour spans, so that a daylight-saving change
    // between now and the end neither adds nor loses a day. The result is the same as whole
    // 24-hour spans truncated toward zero on days without a change.
    const QDate end = periodEnd().date();
    const qint64 d = now.date().daysTo(end);
    // The end is a midnight, so once today's midnight has passed, the last span is not a whole
    // day. From 29 March 10:00 to 31 March the dates differ by 2, but only 38 hours remain, so the
    // result is 1; at exactly 0:00 it stays 2.
    if (d > 0 && now.time() > QTime(0, 0))
        return int(d - 1);
    // Zero and negative counts need no correction: on 1 April 10:00 the end of 31 March is 34
    // hours past, which truncates to -1, the same as the date difference.
    return int(d);
}

QVariantMap Goal::toRow() const
{
    return {
        {QStringLiteral("id"), idOrNull(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("why"), why},
        {QStringLiteral("period"), period},
        {QStringLiteral("year"), year},
        {QStringLiteral("quarter"), quarter},
        {QStringLiteral("status"), status},
        {QStringLiteral("projectId"), idOrNull(projectId)},
        {QStringLiteral("habitId"), idOrNull(habitId)},
        {QStringLiteral("colorValue"), colorValue},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("createdAt"), localIso(createdAt)},
        {QStringLiteral("completedAt"), completedAt ? QVariant(localIso(*completedAt)) : QVariant()},
    };
}

Goal Goal::fromRow(const Row &r)
{
    // The constructor has already set the current year, which stays when the row has none.
    Goal g(r.requireText(u"title"));
    g.id = r.optInteger(u"id");
    g.why = r.text(u"why");
    g.period = r.text(u"period", QStringLiteral("year"));
    if (auto y = r.optInteger(u"year"))
        g.year = int(*y);
    g.quarter = int(r.integer(u"quarter"));
    g.status = r.text(u"status", QStringLiteral("active"));
    g.projectId = r.optInteger(u"projectId");
    g.habitId = r.optInteger(u"habitId");
    g.colorValue = r.integer(u"colorValue", kDefaultColor);
    g.sortOrder = int(r.integer(u"sortOrder"));
    g.createdAt = momentOrNow(r, u"createdAt");
    // Read independently of status: done() looks only at status, so a goal can count as done
    // without a completion moment.
    g.completedAt = momentOrNone(r, u"completedAt");
    return g;
}

// ---- GoalMilestone ----

QVariantMap GoalMilestone::toRow() const
{
    return {
        {QStringLiteral("id"), idOrNull(id)}, {QStringLiteral("goalId"), goalId},
        {QStringLiteral("title"), title},     {QStringLiteral("done"), done ? 1 : 0},
        {QStringLiteral("dueDate"), dueDate}, {QStringLiteral("sortOrder"), sortOrder},
    };
}

GoalMilestone GoalMilestone::fromRow(const Row &r)
{
    GoalMilestone m;
    m.id = r.optInteger(u"id");
    m.goalId = r.integer(u"goalId");
    m.title = r.requireText(u"title");
    m.done = r.flag(u"done");
    m.dueDate = r.text(u"dueDate");
    m.sortOrder = int(r.integer(u"sortOrder"));
    return m;
}

// ---- FocusSession ----

FocusSession::FocusSession(int minutes, std::optional<qint64> projectId)
    : startedAt(Clock::current()), minutes(minutes), projectId(projectId)
{
}

QVariantMap FocusSession::toRow() const
{
    return {
        {QStringLiteral("id"), idOrNull(id)},         {QStringLiteral("startedAt"), localIso(startedAt)},
        {QStringLiteral("minutes"), minutes},         {QStringLiteral("projectId"), idOrNull(projectId)},
        {QStringLiteral("todoId"), idOrNull(todoId)}, {QStringLiteral("label"), label},
    };
}

FocusSession FocusSession::fromRow(const Row &r)
{
    // Minutes and project go through the constructor, which also stamps startedAt; the stored
    // start replaces that stamp below.
    FocusSession s(int(r.integer(u"minutes")), r.optInteger(u"projectId"));
    s.id = r.optInteger(u"id");
    s.startedAt = momentOrNow(r, u"startedAt");
    s.todoId = r.optInteger(u"todoId");
    s.label = r.text(u"label");
    return s;
}

} // namespace vexo
