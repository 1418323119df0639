// The music player block: the service's own embeddable player in a web view, for a link the
// user pasted. The stored address travels between devices, so it is checked and rebuilt from
// its kind and id before the view loads it; anything else shows the unavailable face.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class QUrl;

namespace vexo {

class SpotifyPlayer : public QWidget {
    Q_OBJECT
public:
    // Makes the web view; throws or returns null when no engine can run here. Tests replace it.
    using ViewFactory = std::function<QWidget *(QWidget *parent)>;
    using Loader = std::function<void(QWidget *view, const QUrl &url)>;
    static void setViewFactory(ViewFactory factory, Loader loader);
    static void resetViewFactory();

    explicit SpotifyPlayer(QWidget *parent = nullptr);
    QString embedUrl() const { return m_embedUrl; }
    QString error() const { return m_error; }
    bool ready() const { return m_ready; }
    // Applies a pasted link: stores it when it is the service's, else says so.
    void applyLink(const QString &text);
    void setLink();
    // The stored player address, read once the view has started.
    void showStored(const QString &stored);

private:
    void init();
    void rebuild();

    QVBoxLayout *m_col;
    QPointer<QWidget> m_web;
    bool m_ready = false;
    QString m_error;
    QString m_embedUrl;
};

} // namespace vexo
