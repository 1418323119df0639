/*
 * Holds the fixed wording of the section introductions and of the shortcut list, and hands it out
 * by lookup. Both tables are built on first use and kept for the life of the program.
 * sectionIntroFor returns a copy of one entry, while hotkeyGroups returns a reference to the
 * shared list. Nothing here binds a key or implements a feature, so a change to either elsewhere
 * needs a matching change to its text here.
 */
#include "ui/widgets/section_intro_data.h"

#include <QHash>

namespace vexo {

namespace {

// Fills the table one section at a time. Assigning the same section twice would silently keep the
// later entry, and a section left out simply has no introduction, which sectionIntroFor reports as
// nullopt.
QHash<PortalSection, SectionIntroText> buildIntros()
{
    using S = PortalSection;
    // Glyphs are plain ASCII names, so Latin-1 is enough for them. The texts hold dashes outside
    // ASCII and must be read as UTF-8, or each dash would turn into several wrong characters.
    auto p = [](const char *glyph, const char *text) {
        return IntroPoint{QString::fromLatin1(glyph), QString::fromUtf8(text)};
    };
    auto h = [](const char *text) { return QString::fromUtf8(text); };
    QHash<PortalSection, SectionIntroText> m;
    // The first string becomes the headline, and the points become rows in the order written here,
    // each with its glyph beside the text.
    m[S::projects] = {
        h("Everything you are building, in one place."),
        {p("rocket_launch_rounded",
           "One card per project with its status, platforms and links — store pages, repo, website, local folder."),
         p("checklist_rounded",
           "Each project has its own to-dos, notes, files and builds. Pin a to-do to see it on your dashboard."),
         p("view_kanban_rounded", "Switch a project to a kanban board when a list is not enough.")}};
    // Four points, where the section above has three: the dialog loops over the list, so the
    // number is free and only makes the card taller.
    m[S::gaming] = {
        h("Your game library, one click from launch."),
        {p("travel_explore_rounded",
           "Scan finds installed Steam, Epic and Xbox games automatically and pulls in cover art."),
         p("folder_open_rounded",
           "Games somewhere else? Add your own folders to the scan — GOG, itch, emulators, a portable drive."),
         p("play_arrow_rounded", "Click a cover to launch. Right-click to edit a game or fetch different art."),
         p("schedule_rounded", "Settings can give Gaming a daily time window, so it only opens when you want it to.")}};
    m[S::backlog] = {
        h("Games, films, series and books you mean to get to."),
        {p("grid_view_rounded",
           "Three tabs, one shelf each — with artwork, ratings and filters by status, platform, genre or year."),
         p("playlist_add_check_rounded", "Track series season by season and books page by page."),
         p("search_rounded", "Add a title and the artwork is fetched for you.")}};
    m[S::inventory] = {h("The things you own, worth remembering."),
                       {p("inventory_2_rounded", "Photos, categories, what you paid and what it is worth now."),
                        p("sell_rounded", "Mark something sold to keep the history without skewing your totals."),
                        p("bookmark_added_rounded", "Keep a wishlist beside what you own.")}};
    // The escaped quotes in the last point are shown to the user as ordinary quotation marks.
    m[S::subscriptions] = {
        h("Every recurring cost, before it surprises you."),
        {p("euro_rounded", "Monthly and yearly totals at a glance, with the next payment date for each one."),
         p("notifications_active_rounded",
           "Renewal warnings ahead of time — especially the yearly ones that are easy to forget."),
         p("hourglass_bottom_rounded",
           "Mark one as \"not renewing\" and it runs to its end date, then stops counting.")}};
    // The second point is two adjacent literals that the compiler joins into one. The space at the
    // end of the first half is needed, or "and" would run into "journal".
    m[S::events] = {
        h("One calendar for everything, not just meetings."),
        {p("flight_takeoff_rounded",
           "Flights, hotels, events and investments — with tickets attached and a booked/to-book status."),
         p("dashboard_customize_rounded", "Turn on \"Everything\" and your to-dos, habits, workouts, renewals and "
                                          "journal moods appear on the grid too."),
         p("sync_rounded", "Add a read-only Google Calendar in Settings to see those events here as well.")}};
    m[S::finances] = {
        h("Your money, stored only on this device."),
        {p("trending_up_rounded",
           "Income, expenses and investments per month, with a 12-month trend and budgets per category."),
         p("savings_rounded", "Savings, house equity, inventory value and debts roll up into one net-worth figure."),
         p("receipt_long_rounded",
           "Add a business profile to keep freelance income separate from personal — with invoices attached.")}};
    m[S::habits] = {h("Small things, kept alive."),
                    {p("local_fire_department_rounded",
                       "Tick a habit each day and watch the streak grow. Tap an older day to fix a miss."),
                     p("today_rounded", "Give a habit a weekday schedule — rest days will not break your streak.")}};
    // The number of exercises is part of the wording and is not counted from any data, so it has
    // to be kept in step by hand.
    m[S::workout] = {
        h("Train, log, and see it add up."),
        {p("fitness_center_rounded", "Build a routine from 100 exercises with how-to images, or add your own."),
         p("trending_up_rounded",
           "Check exercises off and log the weight — the app suggests the next step up when you are ready."),
         p("self_improvement_rounded",
           "The muscle map shows what your routine actually hits, and the week view respects rest days.")}};
    m[S::cooking] = {h("Your recipes, the way you actually cook."),
                     {p("tune_rounded", "Ingredients scale with servings, and switch between metric and US units."),
                      p("checklist_rounded", "Cook mode ticks off ingredients and steps as you go."),
                      p("shopping_basket_rounded", "Send a recipe to the shopping list — repeats are merged.")}};
    m[S::journal] = {
        h("A private line a day."),
        {p("edit_rounded",
           "Pick a mood and write as much or as little as you like. One entry per day, photos welcome."),
         p("grid_view_rounded", "The heatmap colours your year by mood, and streaks count the days you showed up."),
         p("lock_rounded", "It never leaves this device — not to us, not to anyone.")}};
    m[S::goals] = {h("Goals that move on their own."),
                   {p("flag_rounded", "Set a goal for the quarter or the year and break it into milestones."),
                    p("rocket_launch_rounded",
                      "Link a goal to a project or habit and its progress fills in from the work you already log."),
                    p("insights_rounded",
                      "The Reviews tab sums up your month or year — todos, habits, focus hours, books, cashflow.")}};
    // The last point tells the user which sections stay open during a session; it only describes
    // that rule and does not enforce it.
    m[S::focus] = {h("Deep work, counted."),
                   {p("timer_rounded",
                      "Pick a length, pick what you are working on, and start. The timer follows you around the app."),
                    p("rocket_launch_rounded",
                      "Sessions log against the project, so your week adds up without you tracking it by hand."),
                    p("lock_rounded",
                      "Block distracting sections while a session runs — the dashboard and Focus stay reachable.")}};
    return m;
}

} // namespace

std::optional<SectionIntroText> sectionIntroFor(PortalSection section)
{
    // A function-local static is built on the first call, once even if several threads arrive
    // together, and later calls only look it up.
    static const QHash<PortalSection, SectionIntroText> intros = buildIntros();
    // constFind tells a missing section from a present one without inserting an empty entry, as
    // operator[] would on a table that could be changed.
    auto it = intros.constFind(section);
    if (it == intros.constEnd())
        return std::nullopt;
    return *it;
}

const QList<HotkeyGroup> &hotkeyGroups()
{
    // The lambda runs once to build the list. Callers get a reference to it that stays valid until
    // the program's statics are destroyed, so they need not copy it.
    static const QList<HotkeyGroup> groups = [] {
        // The key text doubles as input for hotkeyCaps, so its form matters: a plus sign separates
        // keys, and a space marks a phrase that is not a key combination.
        auto k = [](const char *keys, const char *text) {
            return Hotkey{QString::fromUtf8(keys), QString::fromUtf8(text)};
        };
        return QList<HotkeyGroup>{
            {QStringLiteral("Anywhere in the app"),
             {k("Ctrl+K", "Search everything"), k("Ctrl+Shift+N", "Quick capture — jot a to-do or note"),
              k("Ctrl+Shift+A", "Ask the assistant, over whatever you are on"), k("Ctrl+/", "This list"),
              k("Esc", "Back — closes a dialog, or leaves a project")}},
            {QStringLiteral("Assistant"), {k("Enter", "Send"), k("Shift+Enter", "New line instead of sending")}},
            {QStringLiteral("Editing a document"),
             {k("Ctrl+V", "Paste — an image becomes an attachment, text stays text")}},
            {QStringLiteral("Dashboard"), {k("Drag a block", "Rearrange, once Edit layout is on")}},
        };
    }();
    return groups;
}

// The space test comes first, so "Drag a block" stays one cap. "Ctrl+Shift+N" gives three caps,
// "Ctrl+/" gives two, and "Esc", with nothing to split at, gives one.
QStringList hotkeyCaps(const QString &keys)
{
    if (keys.contains(QLatin1Char(' ')))
        return {keys};
    return keys.split(QLatin1Char('+'));
}

} // namespace vexo
