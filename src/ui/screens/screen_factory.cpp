#include "ui/screens/screen_factory.h"

#include "ui/finances/finances_screen.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/nav_model.h"
#include "ui/screens/pending_section_view.h"

namespace vexo {

QWidget *createScreen(PortalSection section)
{
    using S = PortalSection;
    switch (section) {
    case S::dashboard:
        return new DashboardScreen;
    case S::assistant:
        return new PendingSectionView(int(section)); // AssistantScreen
    case S::review:
        return new PendingSectionView(int(section)); // ReviewScreen
    case S::projects:
        return new PendingSectionView(int(section)); // ProjectsScreen
    case S::gaming:
        return new PendingSectionView(int(section)); // GamingScreen
    case S::backlog:
        return new PendingSectionView(int(section)); // BacklogHub
    case S::inventory:
        return new PendingSectionView(int(section)); // InventoryScreen
    case S::subscriptions:
        return new PendingSectionView(int(section)); // SubscriptionsScreen
    case S::events:
        return new PendingSectionView(int(section)); // EventsScreen
    case S::finances:
        return new FinancesScreen;
    case S::habits:
        return new PendingSectionView(int(section)); // HabitsScreen
    case S::workout:
        return new PendingSectionView(int(section)); // WorkoutScreen
    case S::cooking:
        return new PendingSectionView(int(section)); // CookingScreen
    case S::journal:
        return new PendingSectionView(int(section)); // JournalScreen
    case S::goals:
        return new PendingSectionView(int(section)); // GoalsScreen
    case S::focus:
        return new PendingSectionView(int(section)); // FocusScreen
    case S::meetings:
        return new PendingSectionView(int(section)); // MeetingsScreen
    }
    return new PendingSectionView(int(section));
}

QWidget *createSettingsScreen() { return new PendingSectionView(kSettingsIdx); } // SettingsScreen

QWidget *createViewAt(int index)
{
    return index == kSettingsIdx ? createSettingsScreen() : createScreen(PortalSection(index));
}

} // namespace vexo
