// One row of an area's settings table: the key, the default that a missing row means, and where
// the value may go. Every key the program reads or writes is spelled once, in such a table.
#pragma once

namespace vexo::settings {

enum class Scope {
    Synced,      // the user's data: writing it is a data change; export, import and merge carry it
    DeviceLocal, // this device's own: no data change, and no import or merge takes another's value
    Secret,      // device-local, and never written into an export, a snapshot or a payload
};

struct Setting {
    const char *key;
    const char *fallback; // what a missing row means; nullptr where the reader decides
    Scope scope;
};

// Keys made of a prefix and a name or an id ("intro_" + section, "kanban_" + project id).
struct Family {
    const char *prefix;
    Scope scope;
};

} // namespace vexo::settings
