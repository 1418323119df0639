// Starting the program again (after moving the data folder): Settings asks for it, start-up
// does it. The new process is given kWaitForLockArg and waits for this one's instance lock.
#pragma once

#include <QString>

namespace vexo {

// Given to a process started by the one before it: it waits up to kWaitForLockMs for that one
// to end instead of reporting a second copy.
inline const QString kWaitForLockArg = QStringLiteral("--wait-for-lock");
inline constexpr int kWaitForLockMs = 30000;

// Starts this program again with kWaitForLockArg and ends this process at once.
void restartApplication();

} // namespace vexo
