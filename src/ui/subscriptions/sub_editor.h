// The subscription editor: every field of one subscription, the will-not-renew box that
// proposes the next payment as the end date, "Open site" for a stored address, and Delete.
#pragma once

#include "core/records/finance.h"
#include "ui/editors/editor_frame.h"

#include <QDate>
#include <QUrl>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

// What the editor asks of the platform, replaceable in tests.
struct SubsPlatform {
    std::function<bool(const QUrl &)> openUrl;
    // A day between `first` and `last`, starting at `initial`; none when cancelled.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate initial, QDate first, QDate last)> pickDate;
};
SubsPlatform &subsPlatform();

// Only web addresses go to the URL handler.
bool subsOpenableUrl(const QString &text);
// The end date proposed when the will-not-renew box is ticked: the next payment a renewing
// subscription of that cycle and start would have, today without a start.
QDate proposedEndDate(const QString &cycle, std::optional<QDate> start, const QDate &today);

class SubEditor : public EditorFrame {
    Q_OBJECT
public:
    SubEditor(QWidget *parent, std::optional<Subscription> sub);

    QString cycle() const { return m_cycle; }
    std::optional<QDate> startDate() const { return m_start; }
    std::optional<QDate> endDate() const { return m_end; }
    bool willNotRenew() const { return m_willNotRenew; }

    void chooseCycle(const QString &cycle);
    void setStartDate(std::optional<QDate> day);
    void setEndDate(std::optional<QDate> day);
    void setWillNotRenew(bool on);
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    void openSite();
    QCoro::Task<> save();
    QCoro::Task<> remove();

private:
    void refresh();

    Subscription m_sub;
    bool m_existing = false;
    QString m_cycle;
    std::optional<QDate> m_start, m_end;
    bool m_willNotRenew = false;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_category = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_notes = nullptr;
    QList<QPushButton *> m_cycles;
    QComboBox *m_status = nullptr;
    QLabel *m_startText = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_clearStart = nullptr;
    QFrame *m_renewFrame = nullptr;
    QCheckBox *m_renew = nullptr;
    QWidget *m_endRow = nullptr;
    QLabel *m_endText = nullptr;
    QPushButton *m_openSite = nullptr;
};

QCoro::Task<> editSubscription(QWidget *parent, std::optional<Subscription> sub);

} // namespace vexo
