// Reads of the window's shell that span several records: each one job on the store, so that a
// shell which goes away between two awaits leaves nothing half-read behind.
#pragma once

#include "core/records/sections.h"

#include <QHash>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

// Every section's rule (its "<name>_enabled", "_from" and "_to" settings) in one job; the
// dashboard has none and always gets the default rule.
QCoro::Task<QHash<PortalSection, SectionRule>> sectionRules(AppDb &db);

// Whether any project exists.
QCoro::Task<bool> hasAnyProject(AppDb &db);

} // namespace ops
} // namespace vexo
