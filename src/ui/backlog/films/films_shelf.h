// The films and series shelf of the backlog: poster tiles of the user's films and series, filters
// by status, kind, platform, genre and year watched, a title search, the new-season pill and
// alert bell, the season check of every series, and the poster batch that fetches missing posters
// after every load. The hub gives it the tile width; it is complete on its own in any window.
#pragma once

#include "ui/backlog/films/films_data.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class FilmsGridView;
class Spinner;
class VFilterChip;
class VIcon;

class FilmsShelf : public QWidget {
    Q_OBJECT
public:
    explicit FilmsShelf(QWidget *parent = nullptr);

    // The largest width of one tile (150, 205 or 265 from the hub).
    void setPosterSize(int px);
    int posterSize() const;

    enum class Filter { status, type, platform, genre, year };

    // ---- state ----
    const QList<MediaItem> &items() const { return m_items; }
    bool loaded() const { return m_loaded; }
    int applied() const { return m_applied; }
    const FilmsView &view() const { return m_view; }
    QList<MediaItem> visible() const { return filterFilms(m_items, m_view); }
    const QStringList &statusOptions() const { return m_statusOptions; }
    const QStringList &genreOptions() const { return m_genreOptions; }
    bool filtersOpen() const { return m_filtersOpen; }
    bool alertsOn() const { return m_alertsOn; }
    bool fetching() const { return m_fetching; }
    int fetchDone() const { return m_fetchDone; }
    bool needKey() const { return m_needKey; }
    bool checking() const { return m_checking; }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void apply(FilmsSnapshot s);
    void setFilter(Filter which, std::optional<QString> value); // saves the filters
    void setQuery(const QString &text);
    void toggleNewOnly();
    void clearFilters();
    void toggleFiltersOpen();
    void toggleAlerts();
    QCoro::Task<> fetchMissingArt();
    QCoro::Task<> checkAllSeasons();
    // The editor for a title, or for a new one; completes when it closes.
    QCoro::Task<> editItem(std::optional<MediaItem> item);
    // Forgets every decoded poster and repaints the tiles from their files.
    void clearPictureCache();
    // Pauses of the two batches (tests shorten them).
    void setBatchPauses(int posterMs, int seasonMs);

    // ---- views (tests, screenshots) ----
    FilmsGridView *grid() const { return m_grid; }
    QPushButton *addButton() const { return m_add; }
    QWidget *filterRows() const { return m_rows; }
    QList<VFilterChip *> statusChips() const { return m_chips; }
    QComboBox *dropDown(Filter which) const;

Q_SIGNALS:
    void snapshotApplied();
    void seasonsDone();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> writeSetting(QCoro::Task<> write, QString failure);
    void persistFilters();
    void refresh();
    void refreshHeader();
    void refreshRows(int shown);
    void rebuildChips();
    void fillDrop(QComboBox *box, const QString &label, const QStringList &values, const std::optional<QString> &value);
    std::optional<QString> &filterRef(Filter which);

    ScreenBinding *m_binding = nullptr;
    QList<MediaItem> m_items;
    FilmsFacts m_facts;
    QStringList m_statusOptions;
    QStringList m_genreOptions;
    FilmsView m_view;
    bool m_loaded = false;
    bool m_first = true;
    int m_applied = 0;
    bool m_filtersOpen = true;
    bool m_alertsOn = false;
    bool m_fetching = false;
    int m_fetchDone = 0;
    int m_fetchTotal = 0;
    bool m_needKey = false;
    bool m_checking = false;
    int m_checkDone = 0;
    int m_checkTotal = 0;
    int m_posterPause;
    int m_seasonPause;
    QStringList m_chipKeys; // what the chips were built from

    QVBoxLayout *m_page;
    QLabel *m_count;
    Spinner *m_fetchSpin;
    QLabel *m_progress;
    VIcon *m_hintIcon;
    QLabel *m_hint;
    QPushButton *m_pill;
    QToolButton *m_bell;
    Spinner *m_checkSpin;
    QPushButton *m_seasonBtn;
    QToolButton *m_filterBtn;
    QPushButton *m_add;
    QWidget *m_rows;
    QScrollArea *m_chipArea;
    QHBoxLayout *m_chipRow;
    QList<VFilterChip *> m_chips;
    QComboBox *m_drops[4];
    QLineEdit *m_search;
    QPushButton *m_clear;
    QLabel *m_counter;
    QStackedWidget *m_stack;
    QLabel *m_state;
    QLabel *m_empty;
    FilmsGridView *m_grid;
};

} // namespace vexo
