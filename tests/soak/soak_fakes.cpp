#include "soak_fakes.h"

#include "office/docx_writer.h"
#include "office/xlsx_workbook.h"
#include "services/audio_recorder.h"
#include "services/game_launch.h"
#include "services/project_runner.h"
#include "services/ticket_files.h"
#include "services/wav_writer.h"
#include "ui/frame/root_window.h"
#include "ui/office/office_opener.h"
#include "ui/settings/settings_platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMutex>
#include <QNetworkProxy>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace vexo::soak {

namespace {

// Guards g_requests: take it for each read or append, since the hooks may be called from different
// threads.
QMutex g_lock;
QStringList g_requests;

void note(const QString &what)
{
    QMutexLocker hold(&g_lock);
    g_requests << what;
}

QString pickerDir(const QString &dataDir) { return QDir(dataDir).filePath(QStringLiteral("soak-files")); }
// installEarlyFakes() spells this folder name out again for the runner's temporary folder; change
// both together.
QString outDir(const QString &dataDir) { return QDir(dataDir).filePath(QStringLiteral("soak-out")); }
QString gamesDir(const QString &dataDir) { return QDir(dataDir).filePath(QStringLiteral("soak-games")); }

// Answers every URL the app hands to the system: recorded, refused.
class UrlSink : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // QDesktopServices calls this by its name as a string, so it must stay a slot called "open",
    // and the class needs Q_OBJECT and the moc include at the end.
    void open(const QUrl &url) { note(QStringLiteral("open ") + url.toString()); }
};

// Stands in for the internet: the app's one proxy, answering plain requests with 503 and
// refusing tunnels, so no request goes further than this process.
class NetworkStandIn : public QTcpServer {
public:
    NetworkStandIn()
    {
        // Port 0 lets the system choose a free one, so soaks running side by side do not collide;
        // installAppFakes() reads the number back for the proxy.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes all waiting connections, not just one per signal.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray head = s->readAll();
                    // Keeps only the request line, up to the first carriage return and at most 160
                    // bytes: "CONNECT host:443 HTTP/1.1" is logged without its headers.
                    note(QStringLiteral("network ") + QString::fromUtf8(head.left(head.indexOf('\r')).left(160)));
                    // CONNECT is how a client asks a proxy for an HTTPS tunnel. The zero
                    // Content-Length tells the client that the answer is complete.
                    s->write(head.startsWith("CONNECT") ? "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"
                                                        : "HTTP/1.1 503 Service Unavailable\r\nContent-Length: "
                                                          "0\r\nConnection: close\r\n\r\n");
                    // Closes only after the pending bytes are written, so the answer still gets
                    // out.
                    s->disconnectFromHost();
                });
                // The sockets are children of the server and would otherwise pile up until it is
                // destroyed.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

// Answers a file dialog the moment it shows: a prepared file that its filters accept, a path in
// the output folder for a save, the games folder for a folder, or a cancel.
class PickerAnswers : public QObject {
public:
    // The XOR starts this generator from another state than the bare seed gives, while a repeated
    // seed still gives the same sequence of answers.
    PickerAnswers(QString dataDir, quint64 seed) : m_dataDir(std::move(dataDir)), m_rng(seed ^ 0x5eed) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(o)) {
                // After the show: the dialog's own loop must be running for its answer to end it.
                QPointer<QFileDialog> d(dialog);
                // With the dialog as context, the timer is dropped if the dialog is destroyed
                // first; the visibility check covers one that was closed before the timer fired.
                QTimer::singleShot(0, dialog, [this, d] {
                    if (d && d->isVisible())
                        answer(d);
                });
            }
        // Never swallows the event: the dialog must really show before it can be answered.
        return false;
    }

private:
    void answer(QFileDialog *d)
    {
        // Draws 0 to 9 and cancels on 0, 1 or 2: three dialogs in ten.
        const bool cancel = std::uniform_int_distribution<int>(0, 9)(m_rng) < 3;
        QString chosen;
        if (!cancel) {
            switch (d->fileMode()) {
            case QFileDialog::Directory:
                chosen = gamesDir(m_dataDir);
                break;
            case QFileDialog::AnyFile:
                if (d->acceptMode() == QFileDialog::AcceptSave) {
                    // Counts up from saved-1, so no save in a run meets an earlier one's file and
                    // the dialog has no overwrite question to ask.
                    chosen = QDir(outDir(m_dataDir)).filePath(QStringLiteral("saved-%1").arg(++m_saves));
                    break;
                }
                // AnyFile without the save mode is an open dialog, so it gets a prepared file like
                // the other modes.
                [[fallthrough]];
            default:
                // Stays empty when no prepared file fits the filters, which then counts as a
                // cancel.
                chosen = matching(d->nameFilters());
            }
        }
        note(QStringLiteral("picker \"%1\" → %2")
                 .arg(d->windowTitle(), chosen.isEmpty() ? QStringLiteral("cancel") : chosen));
        if (chosen.isEmpty()) {
            d->reject();
            return;
        }
        if (d->fileMode() == QFileDialog::Directory)
            d->setDirectory(chosen);
        else
            d->selectFile(chosen);
        static_cast<QDialog *>(d)->accept(); // QFileDialog hides its own accept
    }

    // Turns name filters into wildcards: "Images (*.png *.jpg)" gives *.png and *.jpg, which match
    // photo.jpg and photo.png. A filter without parentheses is used whole.
    QString matching(const QStringList &filters)
    {
        QStringList patterns;
        static const QRegularExpression inParens(QStringLiteral("\\(([^)]*)\\)"));
        for (const QString &f : filters) {
            const auto m = inParens.match(f);
            patterns << (m.hasMatch() ? m.captured(1) : f).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        // Sorted by name so that the same draw picks the same file on any file system.
        const QStringList files = QDir(pickerDir(m_dataDir)).entryList(patterns, QDir::Files, QDir::Name);
        if (files.isEmpty())
            return {};
        // Both bounds are inclusive, hence size - 1; the empty case has to return before this, as
        // a range from 0 to -1 is invalid.
        const int i = std::uniform_int_distribution<int>(0, int(files.size()) - 1)(m_rng);
        return QDir(pickerDir(m_dataDir)).filePath(files[i]);
    }

    QString m_dataDir;
    std::mt19937_64 m_rng;
    int m_saves = 0;
};

// Records a second of silence wherever it is asked to.
class SilentRecorder : public AudioRecorder {
public:
    QCoro::Task<MicCheck> check() override { co_return MicCheck::ready; }
    QCoro::Task<> start(QString path) override
    {
        note(QStringLiteral("microphone start ") + path);
        // Only remembers the path; the file is written in stop().
        m_path = path;
        co_return;
    }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> resume() override { co_return; }
    QCoro::Task<std::optional<QString>> stop() override
    {
        if (m_path.isEmpty())
            co_return std::nullopt;
        WavWriter w;
        if (w.begin(m_path)) {
            // Two bytes per sample for one second: a rate of 16,000 would give 32,000 zero bytes.
            w.write(QByteArray(AudioRecorder::kSampleRate * 2, '\0'));
            w.finish();
        }
        // Hands the path over and clears it, so a second stop() without a new start() yields
        // nullopt.
        co_return std::exchange(m_path, QString());
    }

private:
    QString m_path;
};

class RecordingOpener : public ExternalOpener {
public:
    bool openUrl(const QUrl &url) override
    {
        note(QStringLiteral("open ") + url.toString());
        return false;
    }
    bool openDocument(const QString &path) override
    {
        note(QStringLiteral("open document ") + path);
        return false;
    }
};

} // namespace

// Needs no application fakes and runs in the parent process; the child's pickers only list and
// choose from what is here.
void preparePickerFiles(const QString &dataDir)
{
    for (const QString &d : {pickerDir(dataDir), outDir(dataDir), gamesDir(dataDir)})
        QDir().mkpath(d);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x4e, 0xa7, 0xe7));
    {
        // The inner block ends the painter before the picture is saved.
        QPainter p(&picture);
        p.fillRect(40, 40, 120, 80, QColor(0xe7, 0xc8, 0x4e));
    }
    picture.save(QDir(pickerDir(dataDir)).filePath(QStringLiteral("photo.png")));
    picture.save(QDir(pickerDir(dataDir)).filePath(QStringLiteral("photo.jpg")));
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(QDir(pickerDir(dataDir)).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    write("notes.md", "# Groceries\n\n- [ ] milk, eggs\n- [x] bread\n\nA note = a few words.\n");
    // The quoted "1,200.00" holds a comma inside a field, so an import must still see five columns
    // in that row.
    write("entries.csv", "date,title,kind,category,amount\n2026-01-03,Coffee,Expense,Food,3.50\n"
                         "2026-01-04,Salary,Income,Salary,\"1,200.00\"\n");
    write("readme.txt", "Plain text, with commas, = signs and \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.\n");
    write("document.docx", buildDocx({QStringLiteral("A heading"), QStringLiteral("A line of text.")}, {}));
    writeEmptyXlsxFile(QDir(pickerDir(dataDir)).filePath(QStringLiteral("sheet.xlsx")));
    // Has a PDF's opening line but no valid body, so opening it takes the app through its handling
    // of damaged files.
    write("broken.pdf", "%PDF-1.4\nnot really a pdf\n");
    QDir(gamesDir(dataDir)).mkpath(QStringLiteral("Some Game"));
}

void installEarlyFakes(const QString &dataDir)
{
    LaunchPlatform launch;
    launch.openUrl = [](const QUrl &u) {
        note(QStringLiteral("open ") + u.toString());
        return false;
    };
    // The returned text is the reason for the failure; nullopt would mean that the program had
    // started.
    launch.startDetached = [](const QString &program, const QStringList &) -> std::optional<QString> {
        note(QStringLiteral("start ") + program);
        return QStringLiteral("not started in the soak");
    };
    launch.openShellLocation = [](const QString &target) -> std::optional<QString> {
        note(QStringLiteral("shell ") + target);
        return QStringLiteral("not started in the soak");
    };
    LaunchPlatform::set(launch);

    RunnerPlatform runner;
    runner.runProcess = [](QString program, QStringList, int) -> QCoro::Task<std::optional<ProcessOutput>> {
        note(QStringLiteral("run ") + program);
        co_return std::nullopt;
    };
    runner.startDetached = [](const QString &program, const QStringList &, const QString &,
                              const QString &) -> std::optional<QString> {
        note(QStringLiteral("start ") + program);
        return QStringLiteral("not started in the soak");
    };
    runner.openUrl = [](const QUrl &u) {
        note(QStringLiteral("open ") + u.toString());
        return false;
    };
    // Keeps the runner's temporary files inside the data folder, where the parent's check for
    // files written outside it does not count them.
    runner.tempDir = [dataDir] { return QDir(dataDir).filePath(QStringLiteral("soak-out")); };
    // Finds no program whatever is installed, so a run does not depend on the machine.
    runner.findExecutable = [](const QString &) { return QString(); };
    RunnerPlatform::set(runner);

    ExternalOpener::set(std::make_shared<RecordingOpener>());
    officeExternalOpener() = [](const QUrl &u) {
        note(QStringLiteral("open ") + u.toString());
        return false;
    };

    // A reference to the live settings hooks: only the three set below change, unlike the launch
    // and runner platforms, which are replaced whole.
    SettingsPlatform &settings = settingsPlatform();
    // Moving the data folder or restoring a backup ends the session by design: cancelled here.
    settings.pickFolder = [dataDir](QWidget *, const QString &title) {
        note(QStringLiteral("folder picker \"%1\" → cancel").arg(title));
        return QString();
    };
    // Only noted, so the driven process lives on to its remaining actions.
    settings.restart = [] { note(QStringLiteral("restart")); };
    settings.exitNow = [](int code) { note(QStringLiteral("exit %1").arg(code)); };

    setMicRecorderFactory([] { return std::make_unique<SilentRecorder>(); });
}

void installWindowFakes(QWidget *window)
{
    // Does nothing for a window of another type.
    if (auto *root = qobject_cast<RootWindow *>(window))
        root->restart = [] { note(QStringLiteral("restart")); };
}

void installAppFakes(const QString &dataDir, quint64 seed)
{
    // Static, so the quit handler below can use the list without capturing it. A scheme missing
    // here would still go to the system's own handler.
    static const QStringList schemes{
        QStringLiteral("http"),    QStringLiteral("https"),       QStringLiteral("file"),
        QStringLiteral("mailto"),  QStringLiteral("steam"),       QStringLiteral("com.epicgames.launcher"),
        QStringLiteral("spotify"), QStringLiteral("ms-settings"), QStringLiteral("tel"),
        QStringLiteral("ftp"),     QStringLiteral("xbox"),        QStringLiteral("shell")};
    auto *sink = new UrlSink;
    sink->setParent(qApp);
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, sink, "open");
    // Unregisters the handlers while the sink still exists; it is destroyed later, with the
    // application.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, sink, [] {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    });

    auto *network = new NetworkStandIn;
    network->setParent(qApp);
    // The server must already be listening, since its port is only known then.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), network->serverPort()));

    auto *pickers = new PickerAnswers(dataDir, seed);
    pickers->setParent(qApp);
    // Installed on the application, the filter sees the events of every object in the GUI thread,
    // so dialogs need no registration of their own.
    qApp->installEventFilter(pickers);
}

// Returns a copy made under the lock, so the caller can walk it while new requests are still being
// added.
QStringList fakeRequests()
{
    QMutexLocker hold(&g_lock);
    return g_requests;
}

} // namespace vexo::soak

#include "soak_fakes.moc"
