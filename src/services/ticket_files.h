// An event's ticket entries: a link (an entry beginning with "http") or the path of a file copied
// into the data folder's "tickets" folder. Copying a picked file in, and opening an entry through
// the system: a web address in the browser, a file with its default application. Nothing is ever
// started as a program, and only files inside the data folder are opened.
#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// The system's openers; tests replace them.
class ExternalOpener {
public:
    virtual ~ExternalOpener() = default;
    virtual bool openUrl(const QUrl &url) = 0;          // the default browser
    virtual bool openDocument(const QString &path) = 0; // the file's default application
    static ExternalOpener &instance();
    static void set(std::shared_ptr<ExternalOpener> opener); // null restores the system's
};

class TicketFiles {
public:
    static bool isLink(const QString &entry) { return entry.startsWith(QLatin1String("http")); }
    // What a row shows: the whole link, or the file's last path component.
    static QString displayName(const QString &entry);
    // The copy's name: the base name with every character other than A-Z, a-z, 0-9, "_" and "-"
    // made "_", then "_" and the remainder, then the extension (from the last dot, not a leading one).
    static QString copyName(const QString &fileName, int remainder);
    // Copies the file into the tickets folder under copyName, never over an existing file (a
    // taken name gets "_2", "_3", … before the extension). The copy's full path, or empty when
    // nothing was copied.
    static QString importNow(const QString &path, qint64 epochMs);
    // The same off the interface thread, at the current time.
    static QCoro::Task<QString> importTicket(QString path);
    // Opens an entry; the error text when it could not be ("Not found", "not a web address", …).
    static std::optional<QString> open(const QString &entry);
};

} // namespace vexo
