#include "ai/doc_text.h"

#include "core/app_db.h"
#include "core/modules.h"
#include "modules/pdf/pdf_api.h"
#include "office/docx_document.h"
#include "office/office_error.h"
#include "office/pptx_deck.h"
#include "office/xlsx_workbook.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <qcoro/qcorosignal.h>
#include <thread>

namespace vexo {

namespace {

std::optional<std::chrono::milliseconds> &limitOverride()
{
    static std::optional<std::chrono::milliseconds> limit;
    return limit;
}

const QString timedOutNote = QStringLiteral("gave up after 45s");
const QString couldNotRead = QStringLiteral("could not read it: ");

QString ext(const QString &path) { return QFileInfo(path).suffix().toLower(); }

QString errorText(const std::exception &e)
{
    if (const auto *office = dynamic_cast<const OfficeError *>(&e))
        return office->message();
    return QString::fromUtf8(e.what());
}

QString pdfText(const QString &path)
{
    const modules::Entry entry = modules::resolve(QString::fromLatin1(kVexoPdfModule), kVexoPdfTextFn);
    if (!entry.fn)
        throw OfficeError(entry.error);
    QStringList pages;
    switch (reinterpret_cast<VexoPdfText>(entry.fn)(path, pages)) {
    case 0:
        break;
    case kVexoPdfPassword:
        throw OfficeError(QStringLiteral("the PDF is protected by a password"));
    case kVexoPdfSecurity:
        throw OfficeError(QStringLiteral("the PDF's protection is not supported"));
    case kVexoPdfNotFound:
        throw OfficeError(QStringLiteral("the file cannot be opened"));
    default:
        throw OfficeError(QStringLiteral("the file is not a readable PDF"));
    }
    QString out;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        const QString text = pages[page].trimmed();
        if (!text.isEmpty())
            out += QStringLiteral("--- page %1 ---\n").arg(page + 1) + text + QLatin1Char('\n');
    }
    return out;
}

QString docxText(const QByteArray &bytes)
{
    QString out;
    for (QString p : docxParagraphTexts(bytes))
        out += p.replace(QChar::LineSeparator, QLatin1Char('\n')) + QLatin1Char('\n'); // line breaks within one
    return out;
}

QString pptxText(const QByteArray &bytes)
{
    QString out;
    const QList<QStringList> slides = pptxSlideTexts(bytes);
    for (qsizetype i = 0; i < slides.size(); ++i) {
        out += QStringLiteral("--- slide %1 ---\n").arg(i + 1);
        for (const QString &t : slides[i])
            out += t + QLatin1Char('\n');
    }
    return out;
}

QString xlsxText(const QByteArray &bytes)
{
    const XlsxWorkbook wb = XlsxWorkbook::decode(bytes);
    QString out;
    const QStringList names = wb.sheetNames();
    for (int s = 0; s < names.size(); ++s) {
        out += QStringLiteral("--- sheet: %1 ---\n").arg(names[s]);
        wb.forEachRow(s, [&](int, const QList<XlsxValue> &values) {
            QStringList cells;
            for (const XlsxValue &v : values)
                cells.append(cellText(v));
            while (!cells.isEmpty() && cells.last().trimmed().isEmpty())
                cells.removeLast();
            if (!cells.isEmpty())
                out += cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        });
    }
    return out;
}

QString plainText(const QString &path)
{
    const QByteArray bytes = readFileBytes(path);
    if (isValidUtf8(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    return QString::fromLatin1(bytes);
}

void log(const QString &name, qint64 elapsedMs, const QString &outcome)
{
    const QString dir = AppDb::dataDir();
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(QStringLiteral("attach_log.txt")));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return; // logging never stands in the way of reading
    const QString line =
        QStringLiteral("%1  %2ms  %3  %4\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QString::number(elapsedMs), name, outcome);
    file.write(line.toUtf8());
}

} // namespace

const QStringList &DocText::extensions()
{
    static const QStringList list = {
        QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("pptx"),     QStringLiteral("xlsx"),
        QStringLiteral("txt"), QStringLiteral("md"),   QStringLiteral("markdown"), QStringLiteral("csv"),
        QStringLiteral("tsv"), QStringLiteral("json"), QStringLiteral("yaml"),     QStringLiteral("yml"),
        QStringLiteral("log"), QStringLiteral("dart"), QStringLiteral("js"),       QStringLiteral("ts"),
        QStringLiteral("py"),  QStringLiteral("html"), QStringLiteral("xml"),      QStringLiteral("sql"),
    };
    return list;
}

QString DocText::tidy(const QString &text)
{
    static const QRegularExpression blanksBeforeNewline(QStringLiteral("[ \\t]+\\n"));
    static const QRegularExpression manyNewlines(QStringLiteral("\\n{3,}"));
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(blanksBeforeNewline, QStringLiteral("\n"));
    t.replace(manyNewlines, QStringLiteral("\n\n"));
    return t.trimmed();
}

QString DocText::cutBetweenCharacters(const QString &text, qsizetype n)
{
    if (n >= text.size())
        return text;
    if (n > 0 && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n;
    return text.left(n);
}

DocExtract DocText::read(const QString &path)
{
    DocExtract e;
    e.path = path;
    e.name = QFileInfo(path).fileName();
    try {
        const QFileInfo info(path);
        if (!info.exists() || info.isDir()) {
            e.note = QStringLiteral("file not found");
            return e;
        }
        const QString kind = ext(path);
        QString raw;
        if (kind == QLatin1String("pdf"))
            raw = pdfText(path);
        else if (kind == QLatin1String("docx"))
            raw = docxText(readFileBytes(path));
        else if (kind == QLatin1String("pptx"))
            raw = pptxText(readFileBytes(path));
        else if (kind == QLatin1String("xlsx"))
            raw = xlsxText(readFileBytes(path));
        else if (extensions().indexOf(kind) >= 4)
            raw = plainText(path);
        else {
            e.note = QStringLiteral("unsupported file type (.%1)").arg(kind);
            return e;
        }
        const QString text = tidy(raw);
        if (text.trimmed().isEmpty()) {
            e.note =
                kind == QLatin1String("pdf")
                    ? QStringLiteral("no text in this PDF — it may be a scan of a page rather than a text document")
                    : QStringLiteral("no readable text found");
            return e;
        }
        e.cut = text.size() > maxChars;
        e.text = e.cut ? cutBetweenCharacters(text, maxChars) : text;
    } catch (const std::exception &err) {
        e.text.clear();
        e.cut = false;
        e.note = couldNotRead + errorText(err);
    }
    return e;
}

void DocText::setTimeLimitForTests(std::optional<std::chrono::milliseconds> limit) { limitOverride() = limit; }

QCoro::Task<DocExtract> DocText::extract(QString path)
{
    const QString name = QFileInfo(path).fileName();
    QElapsedTimer clock;
    clock.start();
    // A thread of its own: a read that never ends (a stalled network folder, a pipe) holds no
    // pool thread and keeps nothing waiting at exit.
    auto promise = std::make_shared<QPromise<DocExtract>>();
    QFuture<DocExtract> future = promise->future();
    promise->start();
    std::thread([promise, path] {
        try {
            promise->addResult(read(path));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }).detach();

    if (!future.isFinished()) {
        QFutureWatcher<DocExtract> watcher;
        watcher.setFuture(future);
        const std::chrono::milliseconds limit = limitOverride().value_or(timeLimit);
        if (!watcher.isFinished())
            co_await qCoro(&watcher, &QFutureWatcher<DocExtract>::finished, limit);
    }
    DocExtract failed;
    failed.name = name;
    failed.path = path;
    if (!future.isFinished()) {
        log(name, clock.elapsed(), QStringLiteral("TIMED OUT"));
        failed.note = timedOutNote;
        co_return failed;
    }
    try {
        DocExtract e = future.result();
        log(name, clock.elapsed(), e.note ? *e.note : e.cut ? QStringLiteral("ok (cut)") : QStringLiteral("ok"));
        co_return e;
    } catch (const std::exception &err) {
        log(name, clock.elapsed(), QStringLiteral("threw: ") + errorText(err));
        failed.note = couldNotRead + errorText(err);
        co_return failed;
    }
}

QString DocText::compose(const QString &message, const QList<DocExtract> &extracts)
{
    QList<const DocExtract *> usable;
    for (const DocExtract &e : extracts)
        if (e.ok())
            usable.append(&e);
    if (usable.isEmpty())
        return message;
    QString out = message.trimmed();
    qsizetype left = budget;
    for (const DocExtract *e : usable) {
        if (left > 0) {
            QString text = e->text;
            bool cut = e->cut;
            if (text.size() > left) {
                text = cutBetweenCharacters(text, left);
                cut = true;
            }
            out += QStringLiteral("\n\n--- attached document: %1 ---\n").arg(e->name) + text + QLatin1Char('\n');
            if (cut)
                out += QStringLiteral("[… %1 continues beyond this point and was cut. Say so if the answer depends on "
                                      "the rest.]\n")
                           .arg(e->name);
            out += QStringLiteral("--- end of %1 ---").arg(e->name);
            left -= text.size();
        } else {
            out += QStringLiteral("\n\n[%1 was left out — the attachments together exceeded what can be sent in one "
                                  "message.]")
                       .arg(e->name);
        }
        out += QLatin1Char('\n');
    }
    return out.trimmed();
}

} // namespace vexo
