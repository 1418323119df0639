// Reading and writing a section's rule in the settings store.
#pragma once

#include "core/records/sections.h"

#include <qcoro/qcorotask.h>

namespace vexo {

class SectionOps {
public:
    QCoro::Task<SectionRule> sectionRule(PortalSection section);
    QCoro::Task<> saveSectionRule(PortalSection section, SectionRule rule);
};

} // namespace vexo
