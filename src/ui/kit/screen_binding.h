// Binds a section screen to its loader. The binding owns the screen's LiveReload and watches
// exactly the tables the loader reads (plus the day, for a loader that shows today); it runs
// each load, hands the snapshot to the screen only when that load is still the newest and the
// screen still exists, and puts the loading and failed states on screen while nothing was shown:
//
//   m_binding = bindScreen(this, kGoals.make(), [this](GoalsSnapshotPtr s) { apply(std::move(s)); },
//                          {QStringLiteral("Loading your goals…"), QStringLiteral("Couldn't read your goals"),
//                           [this](const QString &text) { showStatus(text); }});
//
// A load that fails after something was shown keeps what is shown; the failure goes to the log.
#pragma once

#include "services/error_log.h"
#include "ui/kit/section_loader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace vexo {

class ScreenBinding : public QObject {
    Q_OBJECT
public:
    struct States {
        QString loading; // shown before the first snapshot, e.g. "Loading your goals…"
        QString failed;  // the start of the failure's sentence; ": " and the error follow
        // Puts a state's text on screen in place of the content (the snapshot's apply takes it away).
        std::function<void(const QString &text)> show;
    };

    LiveReload *live() const { return m_live; }
    bool shown() const { return m_shown; }        // a snapshot has been applied
    int applied() const { return m_applied; }     // snapshots applied so far
    bool busy() const { return m_running > 0; }   // a load is under way
    QString failure() const { return m_failure; } // the last load's error; empty after a success
    // Starts a full load now (after the screen's own change of what it asks for), held or not.
    void reloadNow();
    // While `held` answers true, writes load nothing (an editor keeps what was typed); the
    // screen's own reloadNow still loads.
    void holdWhile(std::function<bool()> held) { m_held = std::move(held); }

    // ---- the binding's own machinery (bindScreen, runBoundLoad) ----
    ScreenBinding(QWidget *screen, const QStringList &reads, bool showsToday, States states);
    void setStarter(LiveReload::Loader start);
    bool mayStart() const { return m_forced || !m_held || !m_held(); }
    void began() { ++m_running; }
    // Whether the load that ended may still show: it is the newest.
    bool ended(const LiveReload::Ticket &t);
    void failed(const QString &error);
    void shownNow();

Q_SIGNALS:
    // After every load that ended while it was still the newest, applied or failed.
    void loadFinished();

private:
    LiveReload *m_live = nullptr;
    States m_states;
    bool m_shown = false;
    int m_applied = 0;
    int m_running = 0;
    QString m_failure;
    std::function<bool()> m_held;
    bool m_forced = false;
};

template <typename Snapshot>
QCoro::Task<> runBoundLoad(QPointer<ScreenBinding> binding, LiveReload::Ticket ticket,
                           std::function<QCoro::Task<Snapshot>(LiveReload::Ticket)> load,
                           std::function<void(Snapshot)> apply)
{
    binding->began();
    std::optional<Snapshot> snapshot;
    QString error;
    try {
        auto job = load(ticket);
        snapshot.emplace(co_await std::move(job));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!binding || !binding->ended(ticket))
        co_return; // the screen went, or a newer load started
    if (!snapshot) {
        binding->failed(error);
        co_return;
    }
    apply(std::move(*snapshot));
    if (binding)
        binding->shownNow();
}

// Binds `screen` to `loader`, which its registration made (ui/kit/loader_registration.h): the
// binding is the screen's child, and `apply` gets each snapshot.
template <typename Snapshot>
ScreenBinding *bindScreen(QWidget *screen, RegisteredLoader<Snapshot> loader,
                          std::type_identity_t<std::function<void(Snapshot)>> apply, ScreenBinding::States states)
{
    auto *binding = new ScreenBinding(screen, loader.loader().reads, loader.loader().showsToday, std::move(states));
    QPointer<ScreenBinding> guard(binding);
    binding->setStarter([guard, load = std::move(loader.load()), apply = std::move(apply)](LiveReload::Ticket t) {
        if (guard->mayStart())
            runLogged(runBoundLoad<Snapshot>(guard, std::move(t), load, apply));
    });
    return binding;
}

} // namespace vexo
