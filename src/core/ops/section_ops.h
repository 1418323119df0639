// Reading and writing a section's rule in the settings store.
#pragma once

#include "core/records/sections.h"

#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
QCoro::Task<SectionRule> sectionRule(AppDb &db, PortalSection section);
QCoro::Task<> saveSectionRule(AppDb &db, PortalSection section, SectionRule rule);
} // namespace ops

} // namespace vexo
