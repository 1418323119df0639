// A section's loader, registered under the section's name. A screen binds only a loader that a
// registration made (bindScreen takes a RegisteredLoader, and only a registration makes one), and
// every registration alive is on one list, LoaderRegistration::all(), from which the loader test
// (tests/ui/kit/loader_tables_test.cpp) takes its cases: a loader added is checked with no edit
// there. A screen's .cpp holds its registration as a constant, with the loader as it is made
// alone (the inputs its screen has when first shown):
//
//   const LoaderRegistrationOf kJournal("journal", &journalLoader, [](const LoaderAlone &a) {
//       return journalLoader([day = a.today] { return day; });
//   });
//   ...
//   m_binding = bindScreen(this, kJournal.make([this] { return m_shownMonth; }), ...);
//
// The list is a function-local static, so the order in which the files' constants are made does
// not matter; the test reads it once main has begun.
#pragma once

#include "ui/kit/parted_loader.h"
#include "ui/kit/screen_binding.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace vexo {

// What a loader made away from its screen is given in place of the screen's state.
struct LoaderAlone {
    QDate today; // the day, and the month, shown
    // The row a screen shows (a meeting, a project), one of `table`'s; none when it has none.
    std::function<std::optional<qint64>(const QString &table)> shownRow;
};

// An input that answers true on its first call only: a screen that reads its own settings on its
// first load alone.
inline std::function<bool()> firstLoadOnly()
{
    auto first = std::make_shared<bool>(true);
    return [first] { return std::exchange(*first, false); };
}

// A registered loader made alone, erased to what a binding of it needs.
struct AloneLoader {
    QStringList reads;
    QStringList ownState;
    QList<SectionPart> parts; // empty: one load of everything
    // Binds it to `screen` as its screen binds it (apply keeps nothing, no states shown).
    std::function<ScreenBinding *(QWidget *screen)> bind;
};

class LoaderRegistration {
public:
    LoaderRegistration(const LoaderRegistration &) = delete;
    LoaderRegistration &operator=(const LoaderRegistration &) = delete;

    const char *section() const { return m_section; }
    // The loader made alone; none when the registration gives no way to make it so.
    virtual std::optional<AloneLoader> alone(const LoaderAlone &given) const = 0;

    // Every registration alive, in the order they were made.
    static QList<const LoaderRegistration *> all();

protected:
    explicit LoaderRegistration(const char *section);
    virtual ~LoaderRegistration();

private:
    const char *m_section;
};

// The registration of a loader that `make` makes from its screen's inputs. `alone` makes it from
// what LoaderAlone gives; a loader with no inputs needs none.
template <typename Loader, typename... Inputs>
class LoaderRegistrationOf final : public LoaderRegistration {
public:
    using Snapshot = typename Loader::Result;

    LoaderRegistrationOf(const char *section, Loader (*make)(Inputs...), Loader (*alone)(const LoaderAlone &) = nullptr)
        : LoaderRegistration(section), m_make(make), m_alone(alone)
    {
    }

    RegisteredLoader<Snapshot> make(Inputs... inputs) const
    {
        return RegisteredLoader<Snapshot>(m_make(std::move(inputs)...));
    }

    std::optional<AloneLoader> alone(const LoaderAlone &given) const override
    {
        std::optional<Loader> loader;
        if (m_alone)
            loader.emplace(m_alone(given));
        else if constexpr (sizeof...(Inputs) == 0)
            loader.emplace(m_make());
        if (!loader)
            return std::nullopt;
        AloneLoader out{loader->reads, loader->ownState, {}, {}};
        if constexpr (requires { loader->parts; })
            out.parts = loader->parts;
        out.bind = [made = RegisteredLoader<Snapshot>(std::move(*loader))](QWidget *screen) {
            return bindScreen(screen, made, [](Snapshot) {}, {QString(), QString(), [](const QString &) {}});
        };
        return out;
    }

private:
    Loader (*m_make)(Inputs...);
    Loader (*m_alone)(const LoaderAlone &);
};

template <typename Loader, typename... Inputs>
LoaderRegistrationOf(const char *, Loader (*)(Inputs...)) -> LoaderRegistrationOf<Loader, Inputs...>;
template <typename Loader, typename... Inputs>
LoaderRegistrationOf(const char *, Loader (*)(Inputs...), std::type_identity_t<Loader (*)(const LoaderAlone &)>)
    -> LoaderRegistrationOf<Loader, Inputs...>;

} // namespace vexo
