// The films shelf's filters: the status chips, the drop-downs, the search and the new-season pill,
// and the settings that keep the filters, the filter switch and the alert bell.
#include "core/settings/setting_store.h"
#include "ui/backlog/films/films_shelf.h"

#include "core/app_db.h"
#include "core/settings/films_settings.h"
#include "services/error_log.h"
#include "ui/widgets/show_snack.h"

#include <QLineEdit>
#include <QPointer>

namespace vexo {

// Hands out a reference into m_view.filters, so an assignment through it changes the view itself.
// The return after the switch is not reached by the five named values; it gives the function a
// result on every path.
std::optional<QString> &FilmsShelf::filterRef(Filter which)
{
    FilmsFilters &f = m_view.filters;
    switch (which) {
    case Filter::status:
        return f.status;
    case Filter::type:
        return f.type;
    case Filter::platform:
        return f.platform;
    case Filter::genre:
        return f.genre;
    case Filter::year:
        return f.year;
    }
    return f.status;
}

// An empty optional takes that one filter off and leaves the other four. The shelf is refreshed
// before the write starts, so the tiles do not wait for the settings.
void FilmsShelf::setFilter(Filter which, std::optional<QString> value)
{
    filterRef(which) = std::move(value);
    refresh();
    persistFilters();
}

void FilmsShelf::setQuery(const QString &text)
{
    if (m_view.query == text)
        return;
    m_view.query = text;
    // Text typed in the box is already there; setting it again would throw the cursor to the end.
    if (m_search->text() != text)
        m_search->setText(text);
    refresh();
}

void FilmsShelf::toggleNewOnly()
{
    // Not saved: persistFilters() encodes m_view.filters alone, and this switch and the query lie
    // outside it.
    m_view.newOnly = !m_view.newOnly;
    refresh();
}

// The search text stays, since only the filters and the new-season switch are reset.
void FilmsShelf::clearFilters()
{
    m_view.filters = {};
    m_view.newOnly = false;
    refresh();
    persistFilters();
}

void FilmsShelf::toggleFiltersOpen()
{
    m_filtersOpen = !m_filtersOpen;
    refreshHeader();
    runLogged(writeSetting(settings::set(films_settings::kFiltersOpen, m_filtersOpen),
                           QStringLiteral("Could not keep the filter switch: ")));
}

void FilmsShelf::toggleAlerts()
{
    // The icon follows the reload this write causes.
    runLogged(writeSetting(settings::set(films_settings::kAlertNewSeasons, !m_alertsOn),
                           QStringLiteral("Could not change new-season notifications: ")));
}

void FilmsShelf::persistFilters()
{
    runLogged(writeSetting(settings::set(films_settings::kFilters, encodeFilmsFilters(m_view.filters)),
                           QStringLiteral("Could not keep the filters: ")));
}

QCoro::Task<> FilmsShelf::writeSetting(QCoro::Task<> write, QString failure)
{
    // The shelf can be destroyed while the write is awaited. The task and the message are held by
    // value in the coroutine, so only the snack needs the shelf, and it is skipped once the shelf
    // is gone.
    QPointer<FilmsShelf> self(this);
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        if (self)
            showSnack(this, failure + QString::fromUtf8(e.what()), 4000);
    }
}

} // namespace vexo
