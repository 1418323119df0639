/*
 * Maps a path's extension to a kind and awaits the matching viewer or editor, or hands the file to
 * the system. The openers' exceptions travel through co_await into one handler in openOfficeFile,
 * which turns them into a message. The calling widget is held in a QPointer throughout, since it
 * may be closed while an opener is suspended.
 */
#include "ui/office/office_opener.h"

#include "core/app_db.h"
#include "office/office_error.h"
#include "services/asset_import.h"
#include "ui/office/docx_editor.h"
#include "ui/office/office_viewers.h"
#include "ui/office/sheet_editor.h"
#include "ui/office/slide_editor.h"
#include "ui/office/text_editor.h"
#include "ui/widgets/show_snack.h"

#include <QDesktopServices>
#include <QDir>
#include <QWidget>

namespace vexo {

// Returns a reference to one static function, so assigning through it changes the handler for the
// whole process.
std::function<bool(const QUrl &)> &officeExternalOpener()
{
    // Only the system's handler for the file's type starts anything; no path is run as a program.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    return opener;
}

// "report.final.DOCX" gives "docx". Without a dot lastIndexOf returns -1 and mid(0) is the whole
// path; "/x.d/readme" gives "d/readme", which matches no known kind and so ends as External.
QString officeExtension(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower(); }

// Compares with lower-case names, which relies on officeExtension having lowered the case. The
// older "doc" and "xls" are not listed and go to the system.
OfficeKind officeKindFor(const QString &path)
{
    const QString ext = officeExtension(path);
    if (ext == QLatin1String("docx"))
        return OfficeKind::Docx;
    if (ext == QLatin1String("xlsx"))
        return OfficeKind::Sheet;
    if (ext == QLatin1String("pptx"))
        return OfficeKind::Slides;
    if (ext == QLatin1String("pdf"))
        return OfficeKind::Pdf;
    static const QStringList text{QStringLiteral("txt"),  QStringLiteral("md"),   QStringLiteral("csv"),
                                  QStringLiteral("json"), QStringLiteral("yaml"), QStringLiteral("yml"),
                                  QStringLiteral("log")};
    if (text.contains(ext))
        return OfficeKind::PlainText;
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
    if (pictures.contains(ext))
        return OfficeKind::Picture;
    return OfficeKind::External;
}

QString officeFileName(const QString &path)
{
    QString p = path;
    // Makes "C:\docs\a.txt" and "C:/docs/a.txt" both give "a.txt".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
    // A copy this app keeps in its data folder carries a time stamp before the file's own name.
    const QString data = QDir::cleanPath(AppDb::dataDir()) + QLatin1Char('/');
    // The slash at the end of the folder matters: with "/x/data/" a file in "/x/data2" does not
    // match and keeps its full name.
    return QDir::cleanPath(p).startsWith(data) ? assetShownName(name) : name;
}

bool officeViewShown(const QPointer<QWidget> &view) { return view && view->isVisible(); }

QString couldNotOpenText(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null for a foreign exception, where the reference
    // form would throw.
    const bool ours = dynamic_cast<const OfficeError *>(&e) != nullptr;
    return QStringLiteral("Could not open file: ") + (ours ? QStringLiteral("Exception: ") : QString()) +
           QString::fromUtf8(e.what());
}

QCoro::Task<> openExternally(QWidget *context, QString path)
{
    QPointer<QWidget> ctx(context);
    const auto &opener = officeExternalOpener();
    // An empty handler counts as a refusal and ends in the same message.
    const bool ok = opener && opener(QUrl::fromLocalFile(path));
    if (!ok && officeViewShown(ctx))
        showSnack(ctx, QStringLiteral("No app on this device can open that file type."), 4000);
    // Nothing is awaited here; this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> openOfficeFile(QWidget *context, QString path)
{
    QPointer<QWidget> ctx(context);
    try {
        switch (officeKindFor(path)) {
        case OfficeKind::Docx:
            co_await openDocx(ctx, path);
            break;
        case OfficeKind::Sheet:
            co_await openSheet(ctx, path);
            break;
        case OfficeKind::Slides:
            co_await openSlides(ctx, path);
            break;
        case OfficeKind::Pdf:
            // openPdf and openPicture build their dialog over the context at once, so it is
            // checked here; openSheet makes the same check itself after reading.
            if (officeViewShown(ctx))
                co_await openPdf(ctx, path);
            break;
        case OfficeKind::PlainText:
            co_await openPlainText(ctx, path);
            break;
        case OfficeKind::Picture:
            if (officeViewShown(ctx))
                co_await openPicture(ctx, path);
            break;
        case OfficeKind::External:
            co_await openExternally(ctx, path);
            break;
        }
    } catch (const std::exception &e) {
        // By the time an opener fails the calling view may be hidden or destroyed, and then the
        // error is dropped without a message.
        if (officeViewShown(ctx))
            showSnack(ctx, couldNotOpenText(e), 4000);
    }
}

} // namespace vexo
