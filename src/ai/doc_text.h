// The text of documents attached to an assistant question: read within a time limit and a length
// limit, every attempt logged in "attach_log.txt" in the data folder, and appended to the question
// within a budget for the whole message.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// What was read from one attached file.
struct DocExtract {
    QString name; // the path's last component
    QString path;
    QString text; // tidied, at most DocText::maxChars; empty when nothing usable was read
    bool cut = false;
    std::optional<QString> note; // why nothing usable was read

    bool ok() const { return !note && !text.trimmed().isEmpty(); }
};

class DocText {
public:
    static constexpr qsizetype maxChars = 20000;
    static constexpr qsizetype budget = 60000;
    static constexpr std::chrono::seconds timeLimit{45};

    // The file picker's filter: pdf, docx, pptx, xlsx, then the plain-text kinds.
    static const QStringList &extensions();

    // Reads one file on a worker thread and logs the attempt. Never throws: a failure, or a read
    // that outlasts the limit, gives an extract with a note; a result that arrives late is dropped.
    static QCoro::Task<DocExtract> extract(QString path);

    // The message with the usable extracts appended, each marked by name; extracts beyond the
    // budget are named as left out. Without usable extracts, the message unchanged.
    static QString compose(const QString &message, const QList<DocExtract> &extracts);

    // The reading itself, on the calling thread, without limit or log.
    static DocExtract read(const QString &path);
    // Line ends unified, blanks before line ends dropped, three or more line feeds made two, trimmed.
    static QString tidy(const QString &text);
    // The first `n` UTF-16 units, one fewer when the cut would split a surrogate pair.
    static QString cutBetweenCharacters(const QString &text, qsizetype n);

    // Tests shorten the limit; the note still names the real one.
    static void setTimeLimitForTests(std::optional<std::chrono::milliseconds> limit);
};

} // namespace vexo
