// The music player block: the service's own embeddable player in a web view, for a link the
// user pasted. The stored address travels between devices, so it is checked and rebuilt from
// its kind and id before the view loads it; anything else shows the unavailable face.
// The web view comes from a module loaded when the block is first painted (so only once it is
// seen) and only for an address to play; without the module the block shows its unavailable face.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QUrl;

namespace vexo {

class SpotifyPlayer : public QWidget {
    Q_OBJECT
public:
    // Makes the web view showing `url`; throws or returns null when no engine can run here.
    // `Loader` points an existing view at another address. Tests replace both.
    using ViewFactory = std::function<QWidget *(QWidget *parent, const QUrl &url)>;
    using Loader = std::function<void(QWidget *view, const QUrl &url)>;
    static void setViewFactory(ViewFactory factory, Loader loader);
    // Where the default factory looks for the web view module (see web_view_loader.h).
    static void setModulePath(const QString &path);
    static void resetViewFactory();

    explicit SpotifyPlayer(QWidget *parent = nullptr);
    QString embedUrl() const { return m_embedUrl; }
    QString error() const { return m_error; }
    bool ready() const { return m_ready; }
    // Applies a pasted link: stores it when it is the service's, else says so.
    void applyLink(const QString &text);
    // The link dialog: a link of the service is stored and played; ends when it closed.
    QCoro::Task<> setLink();
    // Plays `embed`, the stored player address of a link just stored.
    void showLink(const QString &embed);
    // The stored player address, read once the view has started.
    void showStored(const QString &stored);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void init();
    void rebuild();
    void play(const QString &url);

    QVBoxLayout *m_col;
    QPointer<QWidget> m_web;
    bool m_started = false;
    bool m_ready = false;
    QString m_error;
    QString m_embedUrl;
};

} // namespace vexo
