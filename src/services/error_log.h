// The error log "vexo-portal.log" in the data folder: start-up failures, errors the toolkit
// reports and uncaught errors, each with a time, a tag and a few stack lines. Never throws.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class ErrorLog {
public:
    static ErrorLog &instance();

    static constexpr qint64 kMaxBytes = 262144;
    static inline const QString kToolkitTag = QStringLiteral("qt");

    QString file(); // the log's path, fixed at first use
    void write(const QString &tag, const QString &message, const QString &stack = {});
    void install();
    QString recent();
    void clear();
    QCoro::Task<QString> diagnostics();

    // The current thread's stack as text, for the entries this program writes itself.
    static QString currentStack();
    // Tests: pick the file afresh from the current data folder at the next use.
    void resetForTests() { m_file.clear(); }

private:
    ErrorLog() = default;
    QString m_file;
    bool m_installed = false;
};

// Runs a task nobody waits for; what it throws is written to the log as uncaught.
void runLogged(QCoro::Task<> task);

template <typename T>
QCoro::Task<> dropResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// The same for a task with a result nobody reads.
template <typename T>
void runLogged(QCoro::Task<T> task)
{
    runLogged(dropResult(std::move(task)));
}

} // namespace vexo
