// The finances section: a month of one book's entries with the frame around them (header,
// month buttons, tabs, tools, kind filter, profile bar). It loads a snapshot on every store
// write (the load started last wins) and derives the shown figures once per load and selection.
#pragma once

#include "ui/finances/finances_data.h"

#include <QDate>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class FinBudgetBars;
class FinDebtsTab;
class FinEntryList;
class FinTrendBox;

class FinancesScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinancesScreen(QWidget *parent = nullptr);

    // State and derived values (tests).
    const FinSnapshot *snapshot() const { return m_snap.get(); }
    const FinView &view() const { return m_view; }
    QDate month() const { return m_month; }
    QString tab() const { return m_tab; }
    std::optional<QString> kindFilter() const { return m_kindFilter; }
    std::optional<qint64> profileId() const { return m_profileId; }
    int applied() const { return m_applied; }
    bool loading() const; // a load is under way
    bool narrow() const { return m_narrow; }
    ScreenBinding *binding() const { return m_binding; }
    FinEntryList *entryList() const { return m_list; }
    QWidget *top() const { return m_top; }

    void setMonth(const QDate &month);
    void stepMonth(int delta);
    void setTab(const QString &tab);
    void setKindFilter(std::optional<QString> kind);
    // Shows the book at once and stores the choice; a write that fails goes back and says why.
    void selectProfile(std::optional<qint64> id);

    QCoro::Task<> editEntry(std::optional<FinEntry> entry);
    QCoro::Task<> editProfile(std::optional<FinProfile> profile);
    QCoro::Task<> editSavings();
    QCoro::Task<> editHouse();
    QCoro::Task<> editBudgets();
    QCoro::Task<> editDebt(std::optional<DebtItem> debt);
    QWidget *figures() const { return m_figures; }
    QWidget *strip() const { return m_strip; }
    // Answers the number of entries written, or none when nothing was written.
    QCoro::Task<std::optional<int>> exportCsv(bool all);

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void apply(FinSnapshot s);
    void recompute();
    void showProfile(std::optional<qint64> id);
    QCoro::Task<> storeProfile(std::optional<qint64> before, std::optional<qint64> id);
    void rebuildTop();
    // The figures of the load and selection: the widgets shown are updated in place where they
    // show the same kinds of figure, else built anew (always with `anew`).
    void rebuildFigures(bool anew = false);
    bool updateFigures();
    QWidget *buildWideHeader();
    QWidget *buildNarrowHeader();
    QWidget *buildKindChips();
    QWidget *buildMonthButton(int delta);
    QWidget *buildTabs();
    QWidget *buildTools();
    void showBody();

    ScreenBinding *m_binding = nullptr;
    std::shared_ptr<const FinSnapshot> m_snap;
    FinView m_view;
    QDate m_month;
    QString m_tab = QStringLiteral("flow");
    std::optional<QString> m_kindFilter;
    std::optional<qint64> m_profileId;
    bool m_showTrend = false;
    bool m_narrow = false;
    int m_applied = 0;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_top = nullptr;
    QStackedWidget *m_body = nullptr;
    FinEntryList *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_loading = nullptr;
    FinDebtsTab *m_debts = nullptr;
    QVBoxLayout *m_figuresCol = nullptr; // in the top: stats, trend, budgets
    QWidget *m_figures = nullptr;
    QVBoxLayout *m_stripCol = nullptr; // under the body: the narrow strip
    QWidget *m_strip = nullptr;
    // The parts of m_figures, each null when not shown.
    QWidget *m_stats = nullptr;
    FinTrendBox *m_trend = nullptr;
    FinBudgetBars *m_budgets = nullptr;
};

} // namespace vexo
