// "Add calendar" / "Edit calendar": the feed's name and its private iCal address, with the
// help line that says where Google keeps that address. "Add"/"Save" stores the feed and closes
// once it is stored; an empty address, or one that cannot be fetched safely, marks the field and
// keeps the dialog open.
#pragma once

#include "services/gcal_settings.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

struct GCalCalendar;

inline const QString kGcalAddressRefused = QStringLiteral("Use the feed's https:// or webcal:// address.");

// An address the refresh will fetch: https:// or webcal://, or http:// to this machine.
bool gcalAddressAccepted(const QString &typed);

class GcalFeedDialog : public EditorFrame {
    Q_OBJECT
public:
    GcalFeedDialog(QWidget *parent, const std::optional<GCalCalendar> &feed);
    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return primaryButton(); }

    QCoro::Task<> save();

private:
    std::optional<GCalCalendar> m_feed;

    QLineEdit *m_name;
    QLineEdit *m_url;
    QLabel *m_problem;
};

} // namespace vexo
