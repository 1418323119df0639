// Keeps a view in step with the store. A view hands it a loader; the helper calls it when
// AppDb.changed advances, once per burst of writes (the calls of one turn of the event loop
// fold into one), not at all while the view is hidden (it loads once when shown again), and
// numbers every load so that only the one started last may show its result.
//
//   m_live = new LiveReload(this, [this](LiveReload::Ticket t) { load(t); });
//   QCoro::Task<> FooScreen::load(LiveReload::Ticket t) {
//       auto job = AppDb::instance().run(...);
//       auto rows = co_await job;
//       if (!t.current()) co_return;   // a newer load is under way, or the view is gone
//       show(rows);
//   }
#pragma once

#include <QObject>
#include <QPointer>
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

    private:
        friend class LiveReload;
        Ticket(LiveReload *owner, quint64 g) : m_owner(owner), m_generation(g) {}
        QPointer<LiveReload> m_owner;
        quint64 m_generation = 0;
    };
    using Loader = std::function<void(Ticket)>;

    // The first load runs when the view is first shown (or at once when it already is).
    LiveReload(QWidget *view, Loader loader);

    // Also reload on another counter (for example a service's own change counter).
    void follow(ObservableInt &counter);
    // Asks for a reload: folded with other requests of this turn; deferred while hidden.
    void request();
    // Starts a load now, whatever the view's visibility.
    void reloadNow();
    quint64 generation() const { return m_generation; }
    int loads() const { return m_loads; } // how many loads were started (tests)
    bool pending() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fire();

    QWidget *m_view;
    Loader m_loader;
    QTimer m_timer;
    bool m_stale = true; // a change arrived while the view was hidden
    quint64 m_generation = 0;
    int m_loads = 0;
};

} // namespace vexo
