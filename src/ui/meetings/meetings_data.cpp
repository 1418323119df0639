/*
 * Reads what the section shows from the database and holds the small rules for its texts and audio
 * paths. The loader calls readMeetings(), which awaits the snapshot first and then the selected
 * meeting in full. The helpers in `meetings` keep no state; those that deal with paths look at the
 * disk but create and change nothing.
 */
#include "ui/meetings/meetings_data.h"

#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "core/tables.h"

#include <QDir>
#include <QFileInfo>

namespace vexo {

QCoro::Task<MeetingsSnapshot> loadMeetingsSnapshot()
{
    AppDb &db = AppDb::instance();
    MeetingsSnapshot s;
    s.meetings = co_await ops::meetingList(db);
    s.projects = co_await ops::projects(db);
    co_return s;
}

QCoro::Task<MeetingsLoad> readMeetings(std::optional<qint64> selected)
{
    MeetingsLoad l;
    // Kept in the result so the receiver can tell whether the selection moved while the reads ran.
    l.wanted = selected;
    l.snapshot = co_await loadMeetingsSnapshot();
    if (selected)
        l.detail = co_await ops::meeting(AppDb::instance(), *selected);
    co_return l;
}

SectionLoader<MeetingsLoad> meetingsLoader(std::function<std::optional<qint64>()> selected)
{
    // `selected` is asked when the load runs, not when the loader is made.
    return {{table::kMeetings, table::kProjects}, false, [selected = std::move(selected)](LiveReload::Ticket) {
                return readMeetings(selected());
            }};
}

namespace meetings {

QString titleFromTranscript(const QString &transcript)
{
    // The earlier stop wins: in "Hi all\nWe met." the period lowers the end to 13, then the line
    // feed to 6, which leaves "Hi all".
    qsizetype end = transcript.size();
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('\n')}) {
        const qsizetype i = transcript.indexOf(stop);
        if (i >= 0 && i < end)
            end = i;
    }
    QString first = transcript.left(end).trimmed();
    // The ellipsis is added after the cut, so a shortened title has up to 61 units.
    if (first.size() > kTitleMax) {
        first.truncate(kTitleMax);
        while (!first.isEmpty() && first.back().isSpace())
            first.chop(1);
        first += QChar(0x2026);
    }
    return first;
}

QString clockLabel(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString assistantText(const Meeting &m)
{
    return QStringLiteral("Here are the notes from \"") + m.displayTitle() +
           QStringLiteral(
               "\". Pull out the actions, the decisions worth keeping, and anything with a date on it.\n\n") +
           m.transcript;
}

std::optional<QString> confinedAudioPath(const QString &folder, const QString &audioPath)
{
    QString name = audioPath.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QString joined = QDir(root).filePath(name);
    const QFileInfo info(joined);
    // exists() is false for a dangling link, hence isSymLink(). A name with nothing on disk skips
    // this block, so a returned path need not exist.
    if (info.isSymLink() || info.exists()) {
        // A link is followed to its end; a dangling one leads nowhere usable.
        const QString real = info.canonicalFilePath();
        // The slash keeps a sibling such as "meetings2" from passing as the folder "meetings".
        if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
            return std::nullopt;
        if (!QFileInfo(real).isFile())
            return std::nullopt;
    }
    return joined;
}

QString newRecordingName(const QString &folder, qint64 ms)
{
    const QString stem = QStringLiteral("meeting_") + QString::number(ms);
    QString name = stem + QStringLiteral(".wav");
    const QDir dir(folder);
    // If "meeting_5000.wav" is taken, "meeting_5000_2.wav" is tried next; a dangling link counts
    // as taken.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink(); ++n)
        name = stem + QStringLiteral("_%1.wav").arg(n);
    return name;
}

} // namespace meetings
} // namespace vexo
