#include "ui/screens/screen_factory.h"

#include "ui/assistant/assistant_screen.h"
#include "ui/backlog/backlog_hub.h"
#include "ui/cooking/cooking_screen.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/events/events_screen.h"
#include "ui/finances/finances_screen.h"
#include "ui/focus/focus_screen.h"
#include "ui/gaming/gaming_screen.h"
#include "ui/goals/goals_screen.h"
#include "ui/habits/habits_screen.h"
#include "ui/inventory/inventory_screen.h"
#include "ui/journal/journal_screen.h"
#include "ui/kit/nav_model.h"
#include "ui/meetings/meetings_screen.h"
#include "ui/projects/projects_screen.h"
#include "ui/reviews/review_panel.h"
#include "ui/reviews/review_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/subscriptions/subscriptions_screen.h"
#include "ui/workout/workout_screen.h"

namespace vexo {

QWidget *createScreen(PortalSection section)
{
    using S = PortalSection;
    switch (section) {
    case S::dashboard:
        return new DashboardScreen;
    case S::assistant:
        return new AssistantScreen;
    case S::review:
        return new ReviewScreen;
    case S::projects:
        return new ProjectsScreen;
    case S::gaming:
        return new GamingScreen;
    case S::backlog:
        return new BacklogHub;
    case S::inventory:
        return new InventoryScreen;
    case S::subscriptions:
        return new SubscriptionsScreen;
    case S::events:
        return new EventsScreen;
    case S::finances:
        return new FinancesScreen;
    case S::habits:
        return new HabitsScreen;
    case S::workout:
        return new WorkoutScreen;
    case S::cooking:
        return new CookingScreen;
    case S::journal:
        return new JournalScreen;
    case S::goals: {
        auto *goals = new GoalsScreen;
        goals->setReviewPanelMaker([] { return new ReviewPanel; });
        return goals;
    }
    case S::focus:
        return new FocusScreen;
    case S::meetings:
        return new MeetingsScreen;
    }
    return new QWidget; // only a value outside the enum gets here
}

QWidget *createSettingsScreen() { return new SettingsScreen; }

QWidget *createViewAt(int index)
{
    return index == kSettingsIdx ? createSettingsScreen() : createScreen(PortalSection(index));
}

} // namespace vexo
