// The app's on-demand modules: libraries beside the executable that only some screens need
// (the microphone, the PDF engine), so that their dependencies are neither mapped nor relocated
// at start. A module is loaded the first time one of its entry points is wanted and stays loaded.
// A missing or unusable module is an ordinary answer (a null entry point and a reason), never a
// failed start.
#pragma once

#include <QString>

namespace vexo::modules {

// The folder modules are looked up in: the executable's own unless set (tests set the build's).
QString folder();
void setFolder(const QString &dir);

struct Entry {
    void (*fn)() = nullptr; // cast to the entry point's type by the caller
    QString error;          // why there is no `fn`
};

// Resolves `symbol` in the module `name` (without prefix and suffix), loading it on first use.
// Safe from any thread.
Entry resolve(const QString &name, const char *symbol);

} // namespace vexo::modules
