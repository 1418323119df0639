/*
 * Appends timed, tagged error entries to one text file and reads them back for display. Entries
 * come from direct callers, from the Qt message hook and the terminate hook that install() puts in
 * place, and from tasks handed to runLogged(). They all end in write(), which holds g_writeMutex
 * while it trims and appends. Both hooks pass control on to the handler they displaced, so logging
 * is added to the earlier behaviour. diagnostics() places the output of recent() beneath a few
 * lines about the system and the database.
 */
#include "services/error_log.h"

#include "core/app_db.h"
#include "core/iso_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSysInfo>
#include <QTextStream>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>

namespace vexo {

namespace {

QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
QMutex g_writeMutex; // entries from several threads never interleave

// Logs before forwarding because a fatal message ends the process once it has been handled.
// Messages of lower types skip the log but are still forwarded.
void messageHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        ErrorLog::instance().write(ErrorLog::kToolkitTag, msg, ErrorLog::currentStack());
    if (g_previousHandler)
        g_previousHandler(type, ctx, msg);
    else
        qt_message_output(type, ctx, msg);
}

void terminateHandler()
{
    QString text = QStringLiteral("terminate called");
    // Rethrowing is the way to get at the type and text behind an exception_ptr. Terminate can
    // also be called with no exception in flight; the pointer is then null and the default text
    // stays.
    if (auto ep = std::current_exception()) {
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception &e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("unknown exception");
        }
    }
    ErrorLog::instance().write(QStringLiteral("uncaught"), text, ErrorLog::currentStack());
    if (g_previousTerminate)
        g_previousTerminate();
    // A terminate handler must not return, so this covers both a missing previous handler and one
    // that comes back.
    std::abort();
}

} // namespace

ErrorLog &ErrorLog::instance()
{
    static ErrorLog log;
    return log;
}

QString ErrorLog::file()
{
    if (m_file.isEmpty())
        m_file = QDir(AppDb::dataDir()).filePath(QStringLiteral("vexo-portal.log"));
    return m_file;
}

QString ErrorLog::currentStack()
{
    void *frames[32];
    int n = backtrace(frames, 32);
    // The array and its strings are one malloc block, so a single free() releases them. On failure
    // the result is null, the loop does not run and the stack text is empty.
    char **symbols = backtrace_symbols(frames, n);
    QStringList lines;
    for (int i = 1; i < n && symbols; ++i) { // skip this function
        QString line = QString::fromLocal8Bit(symbols[i]);
        // Demangle "binary(_Z...+0x12)" to keep the log readable.
        const int open = line.indexOf(QLatin1Char('(')), plus = line.indexOf(QLatin1Char('+'), open);
        // For "app(_Z3foov+0x12)", open is 3 and plus is 11, so the name is the 7 characters
        // between them and the line becomes "foo() (app)". With "app(+0x12)" there is no name
        // between the two, and the raw line is kept, as it is when demangling fails.
        if (open >= 0 && plus > open + 1) {
            QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            char *dem = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
            if (status == 0 && dem)
                line = QString::fromLatin1(dem) + QStringLiteral(" (") + line.left(open) + QLatin1Char(')');
            free(dem);
        }
        lines << line;
    }
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}

void ErrorLog::write(const QString &tag, const QString &message, const QString &stack)
{
    // The hooks call this while an error is already being handled, so a failure to log is
    // swallowed rather than raised as a second error.
    try {
        // Held from the size check to the append: an entry added by another thread between the
        // read and the truncating rewrite would be lost.
        QMutexLocker lock(&g_writeMutex);
        const QString path = file();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFileInfo info(path);
        // Keeps the newer half of an oversized log. A plain ASCII file of 300000 bytes is cut to
        // its last 150000, possibly starting in the middle of a line. The check runs before the
        // append, so the file can exceed the limit by the latest entry.
        if (info.exists() && info.size() > kMaxBytes) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(f.readAll());
                f.close();
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(text.mid(text.size() / 2).toUtf8());
            }
        }
        QString entry = QLatin1Char('[') + nowIso() + QStringLiteral("] ") + tag + QStringLiteral(": ") + message +
                        QLatin1Char('\n');
        if (!stack.isEmpty()) {
            const QStringList pieces = stack.split(QLatin1Char('\n'));
            for (int i = 0; i < pieces.size() && i < 12; ++i) {
                if (pieces.at(i).trimmed().isEmpty())
                    continue;
                entry += QStringLiteral("    ") + pieces.at(i) + QLatin1Char('\n');
            }
        }
        QFile f(path);
        if (f.open(QIODevice::Append)) {
            f.write(entry.toUtf8());
            f.flush();
        }
    } catch (...) {
    }
}

void ErrorLog::install()
{
    // A second installation would get messageHandler and terminateHandler back as the "previous"
    // handlers, and each would then call itself without end.
    if (m_installed)
        return;
    m_installed = true;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    g_previousTerminate = std::set_terminate(terminateHandler);
}

QString ErrorLog::recent()
{
    QFile f(file());
    if (!f.exists())
        return QStringLiteral("(nothing logged \u2014 no errors recorded)");
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(could not read the log: ") + f.errorString() + QLatin1Char(')');
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Each entry ends in a newline, so the split yields an empty last piece that would otherwise
    // use up one of the 80 lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > 80)
        lines = lines.mid(lines.size() - 80);
    return lines.join(QLatin1Char('\n'));
}

void ErrorLog::clear() { QFile::remove(file()); }

QCoro::Task<QString> ErrorLog::diagnostics()
{
    QString out;
    out += QStringLiteral("VeXo Portal diagnostics\n");
    out += QStringLiteral("generated: ") + nowIso() + QLatin1Char('\n');
    out += QStringLiteral("platform: linux ") + QSysInfo::prettyProductName() + QLatin1Char('\n');
    out += QStringLiteral("locale: ") + QLocale::system().name() + QLatin1Char('\n');
    out += QStringLiteral("data dir: ") + AppDb::dataDir() + QLatin1Char('\n');
    // A database that cannot be opened becomes a line of the report, so the log below it is still
    // delivered.
    try {
        auto job = AppDb::instance().run([](Sql &sql) { return sql.userVersion(); });
        const int v = co_await job;
        out += QStringLiteral("database version: ") + QString::number(v) + QLatin1Char('\n');
    } catch (const std::exception &e) {
        out += QStringLiteral("database: unavailable (") + QString::fromUtf8(e.what()) + QStringLiteral(")\n");
    }
    out += QLatin1Char('\n');
    out += QStringLiteral("--- recent log ---\n");
    out += recent();
    co_return out;
}

namespace {
// Takes the task by value so that the coroutine's own frame keeps it alive while waiting. The
// stack logged here is that of the handler, as the throwing frames are already unwound.
QCoro::Task<> logUncaught(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        ErrorLog::instance().write(QStringLiteral("uncaught"), QString::fromUtf8(e.what()), ErrorLog::currentStack());
    } catch (...) {
        ErrorLog::instance().write(QStringLiteral("uncaught"), QStringLiteral("unknown exception"),
                                   ErrorLog::currentStack());
    }
}
} // namespace

void runLogged(QCoro::Task<> task) { logUncaught(std::move(task)); }

} // namespace vexo
