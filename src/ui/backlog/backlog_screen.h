// The hub's "Games" shelf: the games the user means to play as 5:8 cover tiles with a status
// badge, status chips with counts, four drop-downs and a search, filters kept in
// `backlog_filters`, and a slow batch that fetches missing covers from the artwork service.
#pragma once

#include "ui/backlog/backlog_data.h"

#include <QHash>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vexo {

class ScreenBinding;
class BacklogGridModel;
class FlowLayout;
class Spinner;
class PosterGridView;
class VFilterChip;

class BacklogScreen : public QWidget {
    Q_OBJECT
public:
    explicit BacklogScreen(QWidget *parent = nullptr);

    enum Drop { platformDrop, launcherDrop, yearDrop, genreDrop };

    // ---- state ----
    const QList<BacklogGame> &games() const { return m_games; }
    QList<BacklogGame> shown() const { return filterBacklog(m_games, m_filters, m_query); }
    const BacklogFilters &filters() const { return m_filters; }
    const QStringList &statusOptions() const { return m_statusOptions; }
    QStringList dropOptions(Drop which) const;
    bool loaded() const { return m_loaded; }
    bool fetching() const { return m_fetching; }
    int fetchDone() const { return m_fetchDone; }
    bool filtersOpen() const { return m_filtersOpen; }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void setPosterSize(int px);
    void apply(BacklogSnapshot s);
    void chooseStatus(std::optional<QString> status); // none: "All"
    void chooseDrop(Drop which, std::optional<QString> value);
    void setQuery(const QString &text);
    void clearFilters();
    void toggleFilters();
    QCoro::Task<> editGame(std::optional<BacklogGame> game);

    // ---- views (tests, screenshots) ----
    QPushButton *addButton() const { return m_add; }
    QToolButton *dropButton(Drop which) const { return m_drops[which]; }
    QList<VFilterChip *> chips() const { return m_chips; }
    QWidget *filterRows() const { return m_filterRows; }
    PosterGridView *grid() const { return m_grid; }
    BacklogGridModel *gridModel() const { return m_model; }

    static constexpr int kFetchPauseMs = 250;

Q_SIGNALS:
    void snapshotApplied();

private:
    QCoro::Task<> restore();
    // Fetches covers for `batch`, the games the last load found without one.
    QCoro::Task<> fetchMissingArt(QList<BacklogGame> batch);
    QCoro::Task<> persist(QCoro::Task<> write);
    void persistFilters();
    void rebuildChips();
    void refreshDrops();
    void refreshBody();
    void refreshHeader();

    ScreenBinding *m_binding = nullptr;
    QList<BacklogGame> m_games;
    QHash<QString, int> m_statusCounts;
    QStringList m_statusOptions, m_genreOptions, m_platformOptions;
    BacklogFilters m_filters;
    QString m_query;
    bool m_loaded = false;
    bool m_fetching = false;
    int m_fetchDone = 0;
    int m_fetchTotal = 0;
    bool m_filtersOpen = true;

    QLabel *m_count;
    Spinner *m_spinner;
    QLabel *m_fetchLabel;
    QToolButton *m_filterBtn;
    QPushButton *m_add;
    QWidget *m_filterRows;
    QWidget *m_chipHost;
    QList<VFilterChip *> m_chips;
    QStringList m_chipKeys; // the statuses the chips were made for
    QToolButton *m_drops[4];
    QLineEdit *m_search;
    QPushButton *m_clear;
    QLabel *m_shown;
    QStackedWidget *m_body;
    QLabel *m_state;
    QLabel *m_empty;
    BacklogGridModel *m_model;
    PosterGridView *m_grid;
};

} // namespace vexo
