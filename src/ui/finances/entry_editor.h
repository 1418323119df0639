// The entry editor: every field of one finance entry, its invoice, and (for a stored entry)
// the files panel "Receipts & files". Nothing is written before Save, Add or Delete.
#pragma once

#include "core/records/finance.h"
#include "ui/editors/editor_frame.h"

#include <QDateTime>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vexo {

class VFilterChip;
class AttachmentsPanel;

class FinEntryEditor : public EditorFrame {
    Q_OBJECT
public:
    // `entry` none: a new entry in the book `profileId`.
    FinEntryEditor(QWidget *parent, std::optional<FinEntry> entry, std::optional<qint64> profileId,
                   QList<FinProfile> profiles);

    AttachmentsPanel *attachments() const { return m_files; }
    QString kind() const { return m_kind; }
    QDateTime date() const { return m_date; }
    QString invoicePath() const { return m_invoice; }

    void chooseKind(const QString &kind);
    void setDate(const QDateTime &date);
    QCoro::Task<> save();
    QCoro::Task<> remove();
    QCoro::Task<> changeDate();
    void attachInvoice();

private:
    void refreshInvoice();

    std::optional<FinEntry> m_entry;
    QList<FinProfile> m_profiles;
    std::optional<qint64> m_profileId;
    QString m_kind;
    QDateTime m_date;
    QString m_invoice;

    QLineEdit *m_title = nullptr;
    QList<VFilterChip *> m_kinds;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_category = nullptr;
    QLabel *m_dateText = nullptr;
    QCheckBox *m_recurring = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_books = nullptr;
    QLabel *m_invoiceName = nullptr;
    QPushButton *m_view = nullptr;
    QToolButton *m_removeInvoice = nullptr;
    QPushButton *m_attach = nullptr;
    AttachmentsPanel *m_files = nullptr;
};

// Opens the editor and completes when it closes.
QCoro::Task<> editFinEntry(QWidget *parent, std::optional<FinEntry> entry, std::optional<qint64> profileId,
                           QList<FinProfile> profiles);

} // namespace vexo
