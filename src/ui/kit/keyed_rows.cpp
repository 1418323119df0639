#include "ui/kit/keyed_rows.h"

#include "ui/kit/clear_layout.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace vexo::kit {

namespace {
// A slice's share of a frame: the rest is left to painting and input.
constexpr qint64 kSliceMs = 8;
// Rows built for a list not yet on screen: about what a dialog's list shows. Their polish comes
// with the first show, which the budget cannot see.
constexpr int kHiddenRows = 10;
} // namespace

KeyedRows::KeyedRows(QBoxLayout *box, QObject *parent) : QObject(parent), m_box(box) {}

void KeyedRows::setKeys(const QStringList &keys, Make make)
{
    m_make = std::move(make);
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        m_box->removeWidget(it.value());
        discardWidget(it.value());
        it = m_built.erase(it);
    }
    m_keys = keys;
    // The rows kept stay where the new order puts them; only a moved row is taken out and put back.
    int at = 0;
    for (const QString &key : std::as_const(m_keys)) {
        QWidget *w = m_built.value(key);
        if (!w)
            continue;
        if (m_box->indexOf(w) != at) {
            m_box->removeWidget(w);
            m_box->insertWidget(at, w);
        }
        ++at;
    }
    buildSlice(kSliceMs);
}

void KeyedRows::finish() { buildSlice(-1); }

void KeyedRows::buildSlice(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    QWidget *host = m_box->parentWidget();
    const bool shown = host && host->isVisible();
    int made = 0;
    int at = 0;
    for (int i = 0; i < m_keys.size(); ++i) {
        const QString &key = m_keys.at(i);
        if (m_built.contains(key)) {
            ++at;
            continue;
        }
        if (budgetMs >= 0 && (clock.elapsed() >= budgetMs || (!shown && made >= kHiddenRows))) {
            schedule();
            return;
        }
        QWidget *w = m_make(i);
        m_built.insert(key, w);
        m_box->insertWidget(at++, w);
        ++made;
        // A row put into a list on screen is shown after the turn, with every other row of the
        // slice: shown here, its polish counts against the slice's time.
        if (shown)
            w->show();
    }
}

void KeyedRows::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        buildSlice(kSliceMs);
    });
}

} // namespace vexo::kit
