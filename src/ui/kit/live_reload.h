// Keeps a view in step with the store. It calls a loader when AppDb.changed advances, once per
// burst of writes (the calls of one turn of the event loop fold into one), not at all while the
// view is hidden (it loads once when shown again), and numbers every load so that only the one
// started last may show its result. A view that names the tables it reads (watch) is left alone
// by writes to other tables, and its loader can ask the ticket which of its reads the writes since
// the last load touched. Section screens do not make one: bindScreen (ui/kit/screen_binding.h) owns
// theirs and runs the guarded load.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

namespace vexo {

class ObservableInt;

class LiveReload : public QObject {
    Q_OBJECT
public:
    // A load's number; current() is false once a newer load started or the view ended.
    class Ticket {
    public:
        Ticket() = default;
        bool current() const { return m_owner && m_owner->m_generation == m_generation; }
        explicit operator bool() const { return current(); }
        quint64 generation() const { return m_generation; }
        // Whether a read of `tables` may show something new: true on a first or forced load,
        // after a write that named no tables, or when a write since the last load touched one.
        bool touches(const QStringList &tables) const;
        bool full() const { return m_full; }
        // The tables the writes since the last load named (empty on a full load).
        const QStringList &touched() const { return m_touched; }

    private:
        friend class LiveReload;
        Ticket(LiveReload *owner, quint64 g, bool full, QStringList touched)
            : m_owner(owner), m_generation(g), m_full(full), m_touched(std::move(touched))
        {
        }
        QPointer<LiveReload> m_owner;
        quint64 m_generation = 0;
        bool m_full = true;
        QStringList m_touched;
    };
    using Loader = std::function<void(Ticket)>;

    // The first load runs when the view is first shown (or at once when it already is).
    LiveReload(QWidget *view, Loader loader);

    // Also reload on another counter (for example a service's own change counter).
    // A change of that counter counts as a write to `asTables` (empty: to anything).
    void follow(ObservableInt &counter, QStringList asTables = {});
    // From now on a store write reloads the view only when it touched one of these tables
    // ("settings/<key>" for one setting); writes that name no tables still reload it.
    void watch(QStringList tables);
    // Asks for a reload: folded with other requests of this turn; deferred while hidden.
    void request();
    // Asks for a reload that reads everything, as after a write that named no tables.
    void requestFull();
    // Replaces the loader (a binding made before its load function).
    void setLoader(Loader loader) { m_loader = std::move(loader); }
    // Starts a full load now, whatever the view's visibility.
    void reloadNow();
    quint64 generation() const { return m_generation; }
    // Whether the load numbered `generation` is still the newest.
    bool current(quint64 generation) const { return generation == m_generation; }
    int loads() const { return m_loads; } // how many loads were started (tests)
    bool pending() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fire();
    void startLoad();
    void onStoreChanged();
    void noteTouched(const QStringList &touched);

    QWidget *m_view;
    QStringList m_watch;
    bool m_full = true;    // the next load reads everything
    QStringList m_touched; // tables written since the last load
    Loader m_loader;
    QTimer m_timer;
    bool m_stale = true; // a change arrived while the view was hidden
    quint64 m_generation = 0;
    int m_loads = 0;
};

} // namespace vexo
