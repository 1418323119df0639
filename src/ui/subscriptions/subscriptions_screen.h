// The subscriptions section: what the active subscriptions cost per month and year, those that
// renew within 30 days, the filtered and sorted list, and the renewal-alert switches. It loads
// a snapshot on every store write (the load started last wins); next payments are worked out
// once per load.
#pragma once

#include "ui/subscriptions/subs_data.h"

#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QScrollArea;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class SubsBand;
class SubsList;

class SubscriptionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SubscriptionsScreen(QWidget *parent = nullptr);

    const SubsSnapshot *snapshot() const { return m_snap.get(); }
    const SubsFilter &filter() const { return m_filter; }
    int applied() const { return m_applied; }
    bool loading() const;
    bool narrow() const { return m_narrow; }
    ScreenBinding *binding() const { return m_binding; }
    SubsList *list() const { return m_list; }
    QWidget *top() const { return m_top; }
    // The texts of the three pills, in order.
    QStringList pillTexts() const;

    void setStatusFilter(std::optional<QString> status);
    void toggleCycleFilter(const QString &cycle);
    void setCategoryFilter(std::optional<QString> category);
    void setSort(const QString &key);
    // Shows the flipped switch at once and writes it; a write that fails flips it back and says why.
    QCoro::Task<> toggleAlerts(bool yearly);
    QCoro::Task<> edit(std::optional<Subscription> sub);
    // Applies a loaded snapshot (the benchmark drives it directly).
    void apply(SubsSnapshot s);

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void refilter();
    void rebuildTop();
    void refreshTop();
    void fitBand();
    void styleAlerts();
    // Shows one alert switch as `on` (in a copy of the snapshot) until the next load.
    void showAlertFlag(bool yearly, bool on);
    QWidget *buildPill(const QString &text, const QColor &color, bool money);
    QWidget *buildChips();
    QWidget *buildCategoryBox();
    QWidget *buildSortRow();
    QToolButton *buildAlertsMenu();

    ScreenBinding *m_binding = nullptr;
    std::shared_ptr<const SubsSnapshot> m_snap;
    SubsFilter m_filter;
    bool m_narrow = false;
    int m_applied = 0;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_top = nullptr;
    SubsBand *m_band = nullptr;
    QScrollArea *m_bandScroll = nullptr;
    SubsList *m_list = nullptr;
    QLabel *m_status = nullptr; // loading / failed
    QToolButton *m_alerts = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_sort = nullptr;
    QList<QWidget *> m_pills;
    QAction *m_alertYearly = nullptr;
    QAction *m_alertMonthly = nullptr;
    bool m_topHasData = false;
};

} // namespace vexo
