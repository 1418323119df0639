// The blocking-profile editor: a name and the sections that stay open. It works on a copy and
// changes the profile itself only on OK; the profile list that holds it is stored by its owner.
#pragma once

#include "ui/editors/editor_frame.h"
#include "ui/focus/focus_data.h"

class QLineEdit;

namespace vexo {

class VFilterChip;

class FocusProfileEditor : public EditorFrame {
    Q_OBJECT
public:
    FocusProfileEditor(QWidget *parent, const FocusBlockProfile &profile, bool isNew);
    VFilterChip *chip(PortalSection s) const { return m_chips.value(int(s)); }
    QStringList chosen() const { return m_copy; }
    // Writes the dialog's values into `profile` (what OK does).
    void applyTo(FocusBlockProfile &profile) const;

private:
    QLineEdit *m_name;
    QList<VFilterChip *> m_chips;
    QStringList m_copy;
    bool m_new;
};

// Opens the editor; true when the user confirmed and `profile` was changed.
QCoro::Task<bool> editFocusProfile(QWidget *parent, FocusProfilePtr profile, bool isNew);

} // namespace vexo
