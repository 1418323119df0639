// One-time introductions of sections: shown the first time a section is opened, remembered
// per section under "intro_<name>" (device-local), and reset from Settings.
#pragma once

#include "core/records/sections.h"
#include "ui/widgets/section_intro_data.h"

#include "ui/kit/vexo_modal.h"
#include <QPointer>
#include <qcoro/qcorotask.h>

namespace vexo {

class SectionIntro {
public:
    // Shows the section's introduction over `context` unless it has none or was seen; marks it
    // seen before anything shows. Completes when the dialog closes.
    static QCoro::Task<> maybeShow(QPointer<QWidget> context, PortalSection section);
    static QCoro::Task<> resetAll();
};

class SectionIntroDialog : public VexoModal {
    Q_OBJECT
public:
    SectionIntroDialog(PortalSection section, const SectionIntroText &intro, QWidget *parent);
    PortalSection section() const { return m_section; }

private:
    PortalSection m_section;
};

} // namespace vexo
