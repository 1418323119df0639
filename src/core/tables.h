// One spelling of each table name of the store; tests/lint/table_names_test.cpp refuses one quoted elsewhere.
#pragma once

#include <QString>

namespace vexo::table {

// Being inline, each name is one object shared by all the files that include this header, and a
// copy shares the literal's characters instead of allocating. They are built at run time during
// static initialisation, so a constant defined in a file below the include can use them.
inline const QString kProjects = QStringLiteral("projects");
inline const QString kTodos = QStringLiteral("todos");
inline const QString kNotes = QStringLiteral("notes");
inline const QString kLaunchers = QStringLiteral("launchers");
// Change notices extend this name with a slash and a key, as in "settings/theme", and a table
// recording compares reads with it exactly to drop the whole-table name. Both depend on the
// spelling here matching the one SQLite reports.
inline const QString kSettings = QStringLiteral("settings");
inline const QString kBacklog = QStringLiteral("backlog");
inline const QString kMedia = QStringLiteral("media");
inline const QString kInventory = QStringLiteral("inventory");
inline const QString kSubscriptions = QStringLiteral("subscriptions");
inline const QString kReminders = QStringLiteral("reminders");
inline const QString kEvents = QStringLiteral("events");
inline const QString kFinEntries = QStringLiteral("fin_entries");
inline const QString kBuilds = QStringLiteral("builds");
inline const QString kHabits = QStringLiteral("habits");
// Names are matched whole or up to a slash, so a write to "habit_log" does not reach a reader that
// lists only "habits"; a view showing both has to list both. For the same reason a table name must
// hold no slash and must not end in an asterisk, which marks a family of names in a reader's list.
inline const QString kHabitLog = QStringLiteral("habit_log");
inline const QString kExercises = QStringLiteral("exercises");
inline const QString kRoutineItems = QStringLiteral("routine_items");
inline const QString kWorkoutLog = QStringLiteral("workout_log");
inline const QString kExerciseLog = QStringLiteral("exercise_log");
inline const QString kSetLog = QStringLiteral("set_log");
inline const QString kProjectFiles = QStringLiteral("project_files");
inline const QString kRecipes = QStringLiteral("recipes");
inline const QString kDebts = QStringLiteral("debts");
inline const QString kJournal = QStringLiteral("journal");
inline const QString kGoals = QStringLiteral("goals");
inline const QString kGoalMilestones = QStringLiteral("goal_milestones");
inline const QString kFocusSessions = QStringLiteral("focus_sessions");
inline const QString kBooks = QStringLiteral("books");
inline const QString kFinProfiles = QStringLiteral("fin_profiles");
inline const QString kNetWorthSnapshots = QStringLiteral("net_worth_snapshots");
inline const QString kInbox = QStringLiteral("inbox");
inline const QString kAttachments = QStringLiteral("attachments");
inline const QString kTemplates = QStringLiteral("templates");
inline const QString kMeetings = QStringLiteral("meetings");
inline const QString kTags = QStringLiteral("tags");
inline const QString kAiChats = QStringLiteral("ai_chats");
inline const QString kAiMessages = QStringLiteral("ai_messages");
inline const QString kTombstones = QStringLiteral("tombstones");
inline const QString kSyncGuard = QStringLiteral("sync_guard");

} // namespace vexo::table
