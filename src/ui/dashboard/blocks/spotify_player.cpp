/*
 * Shows the embedded player, or a face that says why it isn't there. The first paint queues a read
 * of the stored player address, which arrives in showStored; a link from the dialog is checked and
 * stored by keepLink before it reaches showLink. Both ways lead through play, which creates the
 * single web view or points it at a new address, and end in rebuild, which picks the face from
 * m_error, m_ready, m_embedUrl and m_web, in that order of precedence. Coroutines hold the widget
 * by QPointer, because it can be destroyed while they wait.
 */
#include "ui/dashboard/blocks/spotify_player.h"

#include "core/app_db.h"
#include "core/ops/settings_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/dashboard/web_view_loader.h"
#include "ui/editors/text_prompt.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/write_or_say.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

namespace vexo {

using namespace kit;

namespace {

const QColor kGreen = QColor::fromRgba(0xFF1DB954);

// A function-local static, so it is built on first use whatever the order of static
// initialisation. An empty path means the loader's default path.
QString &modulePath()
{
    static QString path;
    return path;
}

// The factory used unless one is set. Each failure is thrown with its reason, which play catches
// and puts on the unavailable face.
QWidget *defaultView(QWidget *parent, const QUrl &url)
{
    // Loading comes before the platform check, so a module that can't be loaded is reported with
    // its own error even where there is no display.
    const webview::Module module = webview::load(modulePath().isEmpty() ? webview::defaultPath() : modulePath());
    if (!module.create)
        throw std::runtime_error(module.error.toStdString());
    // The offscreen platform (tests, headless runs) has no surface the engine can draw on.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        throw std::runtime_error("no display for the web engine");
    // The encoded address lives in a temporary that ends with this statement, so the pointer
    // passed to the module is good only during the call.
    QWidget *view = module.create(parent, url.toString(QUrl::FullyEncoded).toUtf8().constData());
    if (!view)
        throw std::runtime_error("the web engine did not start");
    return view;
}

// The view is the module's QWebEngineView, reached through its property.
void defaultLoad(QWidget *view, const QUrl &url)
{
    // Set by property name, so the view's own type is not needed here.
    if (view)
        view->setProperty("url", url);
}

// Returned by reference so that setViewFactory can assign to it. It is shared by all players in
// the process, as is the loader below.
SpotifyPlayer::ViewFactory &factory()
{
    static SpotifyPlayer::ViewFactory f = &defaultView;
    return f;
}

SpotifyPlayer::Loader &loader()
{
    static SpotifyPlayer::Loader l = &defaultLoad;
    return l;
}

// Touches the widget only after the wait, and only if it still exists.
QCoro::Task<> readStored(QPointer<SpotifyPlayer> self)
{
    const QString v = co_await settings::get(dash_settings::kSpotifyEmbedUrl);
    if (self)
        self->showStored(v);
}

// The strings are taken by value, since a coroutine can run on after its caller's strings are
// gone. Two rows are kept: the link as pasted, which the dialog offers for editing, and the player
// address made from it, which is what gets played.
QCoro::Task<> storeLink(QString source, QString embed)
{
    auto saving = ops::saveSettings(AppDb::instance(), {settings::row(dash_settings::kSpotifySourceUrl, source),
                                                        settings::row(dash_settings::kSpotifyEmbedUrl, embed)});
    co_await std::move(saving);
}

// The link dialog's write: a link that is not the service's keeps the dialog open with why.
QCoro::Task<> keepLink(QPointer<SpotifyPlayer> self, QString text)
{
    const QString source = text.trimmed();
    const auto url = dash::spotifyEmbedUrl(source);
    if (!url)
        throw std::runtime_error("That doesn't look like a Spotify link.");
    // Stored first, shown second: if the write throws, the player stays on what it had and the
    // dialog receives the error.
    co_await storeLink(source, *url);
    if (self)
        self->showLink(*url);
}

} // namespace

// The two are replaced together because the loader must be able to steer the kind of view the
// factory makes. A view that already exists is kept, but its next address goes through the new
// loader.
void SpotifyPlayer::setViewFactory(ViewFactory f, Loader l)
{
    factory() = std::move(f);
    loader() = std::move(l);
}

void SpotifyPlayer::setModulePath(const QString &path) { modulePath() = path; }

void SpotifyPlayer::resetViewFactory()
{
    setViewFactory(&defaultView, &defaultLoad);
    modulePath().clear();
}

SpotifyPlayer::SpotifyPlayer(QWidget *parent) : QWidget(parent)
{
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(2);
    // Nothing is read yet, so m_ready is false and this first call lays out the waiting face.
    rebuild();
}

void SpotifyPlayer::paintEvent(QPaintEvent *)
{
    // A paint comes only once some of the block is on screen (not for a block further down the
    // dashboard); the start waits for the next turn so that this frame is shown first.
    if (m_started)
        return;
    // Set before the call is queued: further paints may come before init runs, and each would
    // otherwise queue another read. With this as the context object, the queued call is dropped if
    // the block is destroyed first.
    m_started = true;
    QMetaObject::invokeMethod(
        this, [this] { init(); }, Qt::QueuedConnection);
}

void SpotifyPlayer::init() { runLogged(readStored(QPointer<SpotifyPlayer>(this))); }

// Makes sure a view exists and shows the address. It only fills in m_web or m_error; the caller
// has to call rebuild for the result to appear.
void SpotifyPlayer::play(const QString &url)
{
    // Recorded even when the view then fails to start. With an address present, the error face
    // offers no link button.
    m_embedUrl = url;
    // A view that is already running is only sent elsewhere. The QPointer reads as null if the
    // view was deleted, and then a new one is made.
    if (m_web) {
        loader()(m_web, QUrl(url));
        return;
    }
    try {
        m_web = factory()(this, QUrl(url));
        if (!m_web)
            throw std::runtime_error("no web engine");
        // Stays hidden until rebuild has put it in the layout.
        m_web->hide();
    } catch (const std::exception &e) {
        m_error = QStringLiteral("WebView failed to start.\n") + QString::fromUtf8(e.what());
    }
}

// Empty text means that no link was ever set: nothing is played and no error is noted, so rebuild
// ends at the face that invites a link.
void SpotifyPlayer::showStored(const QString &stored)
{
    if (!stored.isEmpty()) {
        // Rebuilt from kind and id, so only the service's own player page is ever loaded.
        const auto url = dash::spotifyEmbedUrl(stored);
        // On a refused address m_embedUrl stays empty, which is what makes the error face offer
        // its link button.
        if (url)
            play(*url);
        else
            m_error = QStringLiteral("The saved player address is not a Spotify address. Set the link again.");
    }
    m_ready = true;
    rebuild();
}

// Unlike the dialog's keepLink, this plays the link without waiting for the write, so a failed
// write still leaves it playing in this block.
void SpotifyPlayer::applyLink(const QString &text)
{
    const QString source = text.trimmed();
    const auto url = dash::spotifyEmbedUrl(source);
    if (!url) {
        showSnack(this, QStringLiteral("That doesn't look like a Spotify link."), 4000);
        return;
    }
    runLogged(writeOrSay(this, storeLink(source, *url), QStringLiteral("Couldn't keep the link")));
    showLink(*url);
}

void SpotifyPlayer::showLink(const QString &embed)
{
    // An old error has to go first: play only ever sets m_error, and rebuild would show it ahead
    // of a player that now works.
    m_error.clear();
    play(embed);
    rebuild();
}

QCoro::Task<> SpotifyPlayer::setLink()
{
    QPointer<SpotifyPlayer> self(this);
    const QString source = co_await settings::get(dash_settings::kSpotifySourceUrl);
    if (!self)
        co_return;
    TextPromptSetup setup;
    setup.title = QStringLiteral("Spotify link");
    // Offers the link as it was pasted, not the player address derived from it.
    setup.text = source;
    setup.placeholder = QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M (or album/track)");
    setup.note = QStringLiteral("In Spotify: right-click a playlist/album/track → Share → Copy link. Log in inside the "
                                "player once for full Premium playback.");
    setup.primary = QStringLiteral("Load");
    setup.name = QStringLiteral("spotifyLink");
    setup.width = 500;
    auto asking = promptText(this, setup, [self](QString text) { return keepLink(self, std::move(text)); });
    co_await std::move(asking);
}

void SpotifyPlayer::rebuild()
{
    // Hidden first because only the player face shows it again; the other faces return without
    // touching it.
    if (m_web) {
        m_web->hide();
        m_web->setParent(this);
    }
    clearLayout(m_col);
    // Lays out icon, title, text and an optional button between two stretches, which keep the
    // group in the middle of the height.
    auto centred = [&](const QColor &color, const QString &icon, const QString &body, const QString &title,
                       QWidget *action) {
        m_col->addStretch();
        auto *ic = new VIcon(icon, 34, color);
        m_col->addWidget(ic, 0, Qt::AlignHCenter);
        auto *t = text(title, 13.5, VColor::text, QFont::DemiBold);
        t->setAlignment(Qt::AlignCenter);
        m_col->addWidget(t);
        auto *b = text(body, 11, VColor::faint);
        b->setAlignment(Qt::AlignCenter);
        b->setWordWrap(true);
        b->setObjectName(QStringLiteral("playerText"));
        m_col->addWidget(b);
        if (action) {
            m_col->addSpacing(12);
            m_col->addWidget(action, 0, Qt::AlignHCenter);
        }
        m_col->addStretch();
    };
    if (!m_error.isEmpty()) {
        centred(Vexo::err, QStringLiteral("error_outline"), m_error, QStringLiteral("Player unavailable"), nullptr);
        // True only for a stored address that was refused. When the engine failed to start there
        // is an address, and the face stays without a button.
        if (m_embedUrl.isEmpty() && m_ready) {
            auto *change = button(QStringLiteral("Set link"), QStringLiteral("add_link"), ButtonKind::text,
                                  [this] { runLogged(setLink()); });
            // Goes in before the closing stretch. Without an action the face has five items
            // (stretch, icon, title, text, stretch), so the index is 4 and the button lands right
            // under the text.
            m_col->insertWidget(m_col->count() - 1, change, 0, Qt::AlignHCenter);
        }
        return;
    }
    if (!m_ready) {
        auto *wait = text(QStringLiteral("…"), 18, VColor::faint);
        wait->setAlignment(Qt::AlignCenter);
        m_col->addWidget(wait, 1);
        return;
    }
    // Both are needed: an address alone doesn't mean that a view exists to show it.
    if (!m_embedUrl.isEmpty() && m_web) {
        m_col->addWidget(m_web, 1);
        m_web->show();
        auto *change = new QPushButton(glyphIcon(QStringLiteral("edit"), VColor::faint), QStringLiteral("Change"));
        setButtonKind(change, ButtonKind::text);
        change->setIconSize(QSize(13, 13));
        change->setStyleSheet(QStringLiteral("font-size: 11px; padding: 2px 6px;"));
        connect(change, &QPushButton::clicked, this, [this] { runLogged(setLink()); });
        m_col->addWidget(change, 0, Qt::AlignRight);
        return;
    }
    auto *set = new QPushButton(glyphIcon(QStringLiteral("add_link"), QColor(Qt::black)), QStringLiteral("Set link"));
    set->setObjectName(QStringLiteral("spotifySetLink"));
    set->setIconSize(QSize(17, 17));
    set->setCursor(Qt::PointingHandCursor);
    set->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: none; border-radius: 10px; "
                                      "padding: 8px 16px; font-weight: 700; }")
                           .arg(cssColor(kGreen)));
    connect(set, &QPushButton::clicked, this, [this] { runLogged(setLink()); });
    centred(kGreen, QStringLiteral("library_music"),
            QStringLiteral("Paste a playlist, album or track link to play it here."),
            QStringLiteral("Add a Spotify playlist"), set);
}

} // namespace vexo
