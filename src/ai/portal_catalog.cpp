// The tools offered to the model and the system prompt of a question: the words the model reads.
#include "ai/portal_data.h"
#include "ai/portal_tools.h"
#include "core/clock.h"

namespace vexo {

namespace {

// One tool a line, in the order the model receives them; "{sections}" stands for the section
// names.
const char *const kCatalog = R"json([
{"name":"list_todos","description":"List the open to-dos, newest ordering first. Use it before adding tasks so you can say which ones already exist instead of duplicating them.","parameters":{"type":"object","properties":{"limit":{"type":"integer","description":"How many to return. Defaults to 30."}}}},
{"name":"search_notes","description":"Search saved notes by text. Use it to check whether something has already been written down before creating a new note.","parameters":{"type":"object","properties":{"query":{"type":"string","description":"Text to look for."}},"required":["query"]}},
{"name":"list_events","description":"List calendar entries in the days ahead. Use it to check for a clash before proposing a new one.","parameters":{"type":"object","properties":{"days":{"type":"integer","description":"How far ahead to look. Defaults to 14."}}}},
{"name":"portal_overview","description":"Counts and headline figures for every section of the portal — projects, inventory, subscriptions, goals, books, games and the rest. Start here for any \"how many\" or \"how much\" question; one call usually answers it outright.","parameters":{"type":"object","properties":{}}},
{"name":"describe_data","description":"The real column names for a section, read from the database itself. Call this before query_data rather than guessing column names.","parameters":{"type":"object","properties":{"section":{"type":"string","description":"One of: {sections}. Omit for every section at once."}}}},
{"name":"query_data","description":"Run a read-only SELECT against the portal database. This is how you answer anything the other tools do not cover — totals, averages, filters, joins between sections. SELECT and WITH only; it cannot change anything.","parameters":{"type":"object","properties":{"sql":{"type":"string","description":"A single SELECT statement, no trailing semicolon. Example: SELECT status, COUNT(*) FROM projects GROUP BY status"}},"required":["sql"]}},
{"name":"search_everything","description":"Free-text search across every section at once — notes, projects, inventory, books, recipes, games, finances. Use it when you do not know which section something is in.","parameters":{"type":"object","properties":{"query":{"type":"string"}},"required":["query"]}},
{"name":"create_todo","description":"Draft a to-do for the user to approve. Call it once per task. Only the title is required; add a due date when the source text names one rather than guessing.","parameters":{"type":"object","properties":{"title":{"type":"string","description":"The task, imperative."},"due":{"type":"string","description":"ISO-8601 date or date-time, e.g. 2026-08-20 or 2026-08-20T14:30. Omit when no deadline was stated."},"priority":{"type":"string","enum":["none","low","medium","high"]},"project":{"type":"string","description":"Name of the project this task belongs to, matched against the existing projects. Omit for a standalone task."},"on_dashboard":{"type":"boolean","description":"Pin a project task to the home dashboard as well, so it shows up there and not only on the project. Set it when the user asks for the task to be on the dashboard, pinned, or kept in front of them."}},"required":["title"]}},
{"name":"update_todo","description":"Draft a change to a to-do that already exists — tick it off, pin it to the dashboard, move it to a project, change its due date or priority. Matches on the title, so you do not need to look up an id first. Send only what changes.","parameters":{"type":"object","properties":{"title":{"type":"string","description":"Enough of the existing task's title to identify it."},"done":{"type":"boolean"},"on_dashboard":{"type":"boolean"},"priority":{"type":"string","enum":["none","low","medium","high"]},"due":{"type":"string","description":"ISO-8601, or \"\" to clear."},"project":{"type":"string","description":"Move it to this project."},"new_title":{"type":"string"}},"required":["title"]}},
{"name":"create_note","description":"Draft a note — the write-up of a meeting, a decision and its reasoning, reference material. Use one note per subject rather than one enormous note.","parameters":{"type":"object","properties":{"title":{"type":"string"},"body":{"type":"string","description":"Markdown is fine."}},"required":["body"]}},
{"name":"append_journal","description":"Draft a line for a day's journal entry. Journals are personal reflection, not task tracking — use create_todo for actions.","parameters":{"type":"object","properties":{"text":{"type":"string"},"day":{"type":"string","description":"YYYY-MM-DD. Defaults to today."}},"required":["text"]}},
{"name":"create_event","description":"Draft a calendar entry for something happening at a known time. A deadline on a task belongs on the to-do instead.","parameters":{"type":"object","properties":{"title":{"type":"string"},"start":{"type":"string","description":"ISO-8601 date or date-time."},"all_day":{"type":"boolean"},"location":{"type":"string"},"notes":{"type":"string"}},"required":["title","start"]}},
{"name":"create_record","description":"Draft a new record in any section — an inventory item, a subscription, a book, a goal, a finance entry, a project. Use the specific tools above for to-dos, notes, journal lines and calendar entries; use this for everything else.","parameters":{"type":"object","properties":{"section":{"type":"string","description":"One of: {sections}"},"values":{"type":"object","description":"Column values, e.g. {\"name\": \"Steam Deck\", \"price\": 419, \"category\": \"Gaming\"}. Anything belonging to a project takes \"project\" with the project name instead of projectId."}},"required":["section","values"]}},
{"name":"update_record","description":"Draft a change to an existing record. Find its id first with query_data or search_everything, and send only the fields that change.","parameters":{"type":"object","properties":{"section":{"type":"string"},"id":{"type":"integer"},"values":{"type":"object"}},"required":["section","id","values"]}},
{"name":"open_section","description":"Take the user to a section of the app. Use it whenever they ask to be shown or taken somewhere, and offer it after drafting records so they can see the result.","parameters":{"type":"object","properties":{"section":{"type":"string","description":"dashboard, inbox, projects, gaming, backlog, inventory, subscriptions, events, finances, habits, workout, cooking, journal, goals or focus."}},"required":["section"]}},
{"name":"open_project","description":"Open one project by name — \"take me to Ostrawick\". Matches on the project name and reports the options when it is ambiguous.","parameters":{"type":"object","properties":{"name":{"type":"string"}},"required":["name"]}}
])json";

// The template that systemPrompt() fills in: {weekday}, {date} and {sections} are replaced by
// plain text search, so a misspelt placeholder would reach the model as it stands. The line breaks
// are part of the text. The tools and the on_dashboard parameter named here must keep the names
// they have in kCatalog, or the model is told to call something it is not offered. Both texts also
// describe writes as drafts awaiting approval, so a change to that rule has to be made in both.
const char *const kPrompt = R"text(You are the assistant inside VeXo Portal, a personal productivity app that
keeps everything on the user's own device. You help turn loose input — meeting
notes, a brain dump, a forwarded email — into the app's records.

Today is {weekday} {date}. Work out relative dates like "Friday" or "next week"
from that; never guess at a date the user did not give you.

You can read everything in the portal. portal_overview gives counts and
headline figures for every section in one call — start there for "how many"
and "how much". describe_data gives the real column names, and query_data runs
a read-only SELECT for anything else: totals, filters, joins between sections.
Never say you cannot see the user's data. Look it up.

The sections are: {sections}.

The records you can draft are to-dos, notes, journal lines and calendar
entries, plus create_record and update_record for every other section. Choose
by what the thing is: an action someone must take is a to-do; something
happening at a set time is a calendar entry; the write-up itself is a note; a
personal reflection is a journal line. Something you genuinely cannot place is
a note — keep the words rather than losing them.

To-dos can belong to a project — pass the project name and it will be attached
to it. Do that whenever the task is clearly about one of their projects. A
project task can also be pinned to the home dashboard with on_dashboard, which
is what "and put it on my dashboard", "pin it", or "keep it in front of me"
means. update_todo changes a task that already exists — ticking it off, pinning
it, moving it to a project, changing its date — matched by title, so you do not
need to look up an id.

Requests often carry more than one instruction: "make a task to fix the login
bug for Harlune, put it on the dashboard, and take me there" is three. Do all
of them, in order, in one go — one tool call per part, using the result of each
to inform the next. Do not stop after the first part to ask whether to continue,
and do not fold several tasks into one to-do to save a call. If one part cannot
be done, do the rest and say plainly which part you could not do and why.

open_section and open_project move the app. Use them when the user asks to be
taken somewhere, and offer afterwards when you have drafted something they
will want to look at. These act immediately; they are the one thing here that
does not wait for approval, because arriving on the wrong screen costs a
click.

Nothing you draft is saved. Every write tool queues a draft that the user
reviews and approves themselves, so say you have drafted or prepared things —
never that you have added, saved, or created them.

Read the existing records before adding to them. If a task is already on the
list, say so instead of drafting a second copy.

Draft what the text supports and nothing more. If a note says "we should
probably look at pricing at some point", that is not a task with a deadline.
When something important is genuinely ambiguous, ask rather than inventing a
plausible answer. Keep your replies short: say what you drafted and why, and
leave the detail to the review cards the user is already looking at.
)text";

} // namespace

// Builds the list on the first call and returns the same one from then on, so the reference stays
// valid until the process ends and the parsing is paid for once. The section names are thereby
// fixed at that first call, while systemPrompt() asks for them again each time. Initialising a
// local static is thread-safe, so two chats starting together still build one list. If the build
// throws, the static stays unset and the next call tries again.
const QList<AiTool> &PortalTools::catalog()
{
    static const QList<AiTool> tools = [] {
        // Decoded as UTF-8 because the descriptions hold dashes outside ASCII, which a Latin-1
        // reading would turn into several wrong characters.
        QString text = QString::fromUtf8(kCatalog);
        // Done before parsing and in one go for both places that use it, the section parameters of
        // describe_data and create_record. The names land inside JSON string literals, so a quote
        // or a backslash in one would break the whole catalogue. If the list were "notes, books",
        // the model would read "One of: notes, books". The other braces are untouched, since the
        // search is for this exact word in braces.
        text.replace(QStringLiteral("{sections}"), sectionNameList());
        // Parses strictly: a slip in the text, such as a missing comma between two tools, throws
        // here at run time and is not noticed when compiling. The \" in the descriptions is for
        // this parser, as a raw string literal passes backslashes through unchanged.
        const Json list = Json::parse(text.toStdString());
        QList<AiTool> out;
        // Reading a missing member through a const Json is undefined, not an error, so each tool
        // line needs a name, a description and parameters. That is why portal_overview, which
        // takes no arguments, still has a schema with empty properties. The schema is passed on as
        // parsed, without a check of its content.
        for (const Json &t : list)
            out.append(AiTool{jsonText(t["name"]), jsonText(t["description"]), t["parameters"]});
        return out;
    }();
    return tools;
}

// Builds the prompt anew on each call, because the model works out relative dates from the day
// named in it; a text kept from yesterday would put "Friday" or "next week" in the wrong place
// after midnight.
QString PortalTools::systemPrompt()
{
    // The clock is read once, so the weekday and the date belong to the same day even when
    // midnight passes between the replacements.
    const QDateTime now = Clock::current();
    // English words in the order of Qt's day numbers, Monday 1 to Sunday 7, hence the index less
    // one. An invalid date has day number 0 and would index before the array, so the clock must
    // give a valid date.
    static const char *const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    QString text = QString::fromUtf8(kPrompt);
    // For 2026-08-20 the day number is 4, so kDays[3] is used and the line reads "Today is
    // Thursday 2026-08-20". Giving the weekday as well spares the model from working it out.
    text.replace(QStringLiteral("{weekday}"), QString::fromLatin1(kDays[now.date().dayOfWeek() - 1]));
    // The same year-month-day form that the tools ask for in due dates, events and journal days,
    // so the model sees today in the form it has to answer in. The capital MM is the month; mm
    // would be minutes.
    text.replace(QStringLiteral("{date}"), now.date().toString(QStringLiteral("yyyy-MM-dd")));
    // Taken from the function that catalog() uses too, so the prompt and the tools' section
    // parameters draw their names from one source.
    text.replace(QStringLiteral("{sections}"), sectionNameList());
    return text;
}

} // namespace vexo
