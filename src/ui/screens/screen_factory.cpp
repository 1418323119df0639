/*
 * Makes the widget for a section or a view index. createViewAt() sends the settings index to
 * createSettingsScreen() and casts any other index to a PortalSection for createScreen(). Each
 * call makes a new widget and keeps no record of it, so without a parent it belongs to the caller.
 */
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

QWidget *createScreen(PortalSection section, QWidget *parent)
{
    using S = PortalSection;
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a section added without a screen.
    switch (section) {
    case S::dashboard:
        return new DashboardScreen(parent);
    case S::assistant:
        return new AssistantScreen(parent);
    case S::review:
        return new ReviewScreen(parent);
    case S::projects:
        return new ProjectsScreen(parent);
    case S::gaming:
        return new GamingScreen(parent);
    case S::backlog:
        return new BacklogHub(parent);
    case S::inventory:
        return new InventoryScreen(parent);
    case S::subscriptions:
        return new SubscriptionsScreen(parent);
    case S::events:
        return new EventsScreen(parent);
    case S::finances:
        return new FinancesScreen(parent);
    case S::habits:
        return new HabitsScreen(parent);
    case S::workout:
        return new WorkoutScreen(parent);
    case S::cooking:
        return new CookingScreen(parent);
    case S::journal:
        return new JournalScreen(parent);
    case S::goals: {
        auto *goals = new GoalsScreen(parent);
        // The goals screen gets a function instead of a finished panel, so no panel is made here.
        // Each call returns a new one without a parent, and the code that calls it has to take it
        // in.
        goals->setReviewPanelMaker([] { return new ReviewPanel; });
        return goals;
    }
    case S::focus:
        return new FocusScreen(parent);
    case S::meetings:
        return new MeetingsScreen(parent);
    }
    return new QWidget(parent); // only a value outside the enum gets here
}

QWidget *createSettingsScreen(QWidget *parent) { return new SettingsScreen(parent); }

QWidget *createViewAt(int index, QWidget *parent)
{
    // The cast relies on the enum values matching the view indexes, so reordering the enum changes
    // which screen an index opens. An index that fits neither case gives an empty widget, not
    // null.
    return index == kSettingsIdx ? createSettingsScreen(parent) : createScreen(PortalSection(index), parent);
}

} // namespace vexo
