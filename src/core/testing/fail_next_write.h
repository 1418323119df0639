// The test seam that makes the store's next write fail, as a full disk or a locked file would:
// the dialog tests use it to show that a failed save keeps everything typed. Only tests include
// this header; nothing in the program arms it.
#pragma once

#include <QString>

namespace vexo::faults {

// The next statement that writes, on any connection, throws SqlError(`message`, `code`) instead
// of running; the ones after it run again. With `after`, that many writes run first, so that a
// test can fail a write in the middle of a job.
void failNextWrite(const QString &message, int code = 0, int after = 0);
// True while the failure still waits for a write.
bool nextWriteFails();
void clearWriteFailure();

} // namespace vexo::faults
