// "Add calendar" / "Edit calendar": the feed's name and its private iCal address, with the
// help line that says where Google keeps that address. Only an address that can be fetched
// safely closes it with "Add"/"Save"; an empty address closes it without saving.
#pragma once

#include "ui/editors/vexo_modal.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

struct GCalCalendar;

inline const QString kGcalAddressRefused = QStringLiteral("Use the feed's https:// or webcal:// address.");

// An address the refresh will fetch: https:// or webcal://, or http:// to this machine.
bool gcalAddressAccepted(const QString &typed);

struct GcalFeedDraft {
    QString name; // as typed
    QString url;  // as typed; empty when the dialog was left with an empty address
};

class GcalFeedDialog : public VexoModal {
    Q_OBJECT
public:
    GcalFeedDialog(QWidget *parent, const std::optional<GCalCalendar> &feed);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *urlField() const { return m_url; }
    QLabel *problemLabel() const { return m_problem; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The two fields on "Add"/"Save"; none on "Cancel", Escape or the barrier.
    static QCoro::Task<std::optional<GcalFeedDraft>> ask(QWidget *parent, std::optional<GCalCalendar> feed);

private:
    void trySave();

    QLineEdit *m_name;
    QLineEdit *m_url;
    QLabel *m_problem;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace vexo
