// "Blocking profiles": the stored profiles with edit and delete, "New profile", and Save, which
// stores the whole list and closes once it is stored.
#pragma once

#include "ui/editors/editor_frame.h"
#include "ui/focus/focus_data.h"

class QVBoxLayout;
class QLabel;

namespace vexo {

class FocusProfilesDialog : public EditorFrame {
    Q_OBJECT
public:
    FocusProfilesDialog(QWidget *parent, FocusService &service, QList<FocusProfilePtr> profiles);
    const QList<FocusProfilePtr> &profiles() const { return m_list; }
    void removeAt(int i);
    QCoro::Task<> editAt(int i);
    QCoro::Task<> addNew();
    QCoro::Task<> save();

private:
    void redraw();
    FocusService &m_service;
    QList<FocusProfilePtr> m_list;
    QVBoxLayout *m_rows;
    QLabel *m_none;
};

} // namespace vexo
