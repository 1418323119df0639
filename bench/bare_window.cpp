// The cold-start benchmark's baseline: an empty QMainWindow of the app's default size, started
// like the app and reporting its first frame the way the app does, in "boot_trace.txt" under
// $LOCALAPPDATA/VexoPortal. It keeps running until it is told to end (SIGTERM), as the app does.
// With "--label" the window shows one line of text, which brings in the toolkit's font database:
// the part of the app's start-up that any window with text pays.
//
// Its stopwatch starts once the application object exists, where the app's starts too (the
// "db open" step), so the two "first frame" readings cover the same stretch of start-up.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>

namespace {

// The app's line format: "<ms>ms  @<at>ms  <label>".
QByteArray spanLine(qint64 ms, qint64 at, const char *label)
{
    return QString::number(ms).rightJustified(6, QLatin1Char(' ')).toUtf8() + "ms  @" +
           QString::number(at).rightJustified(6, QLatin1Char(' ')).toUtf8() + "ms  " + label + '\n';
}

void writeTrace(qint64 at)
{
    QString root = qEnvironmentVariable("LOCALAPPDATA");
    if (root.isEmpty())
        root = QDir::tempPath();
    const QString dir = QDir(root).filePath(QStringLiteral("VexoPortal"));
    QDir().mkpath(dir);
    QSaveFile f(QDir(dir).filePath(QStringLiteral("boot_trace.txt")));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("=== boot trace ===\n" + spanLine(at, at, "first frame") + "total: " + QByteArray::number(at) + "ms\n");
        f.commit();
    }
}

// As the app: the turn of the event loop after the window's first expose has been painted.
class FirstFrame : public QObject {
public:
    FirstFrame(QWindow *w, const QElapsedTimer &sw) : QObject(w), m_sw(sw) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = static_cast<QWindow *>(o);
        if (e->type() == QEvent::Expose && w->isExposed()) {
            w->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { writeTrace(m_sw.elapsed()); });
        }
        return false;
    }

private:
    const QElapsedTimer &m_sw;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QElapsedTimer sw;
    sw.start();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1280, 800);
    if (argc > 1 && qstrcmp(argv[1], "--label") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Bare window")));
    (void)window.winId();
    new FirstFrame(window.windowHandle(), sw);
    window.show();
    return app.exec();
}
