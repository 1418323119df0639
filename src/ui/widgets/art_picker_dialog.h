// "Choose cover art": searches SteamGridDB for a game, shows up to ten covers of the chosen hit
// and ends with the full-size address of the clicked one. It stores nothing itself.
#pragma once

#include "services/artwork.h"
#include "ui/widgets/cover_picker.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace vexo {

class FlowLayout;
class Spinner;
class VFilterChip;

// The covers of one hit; previews are fetched as soon as the covers arrive.
class ArtCoverModel : public PickerThumbModel {
    Q_OBJECT
public:
    explicit ArtCoverModel(QObject *parent = nullptr);
    void setCovers(QList<SgdbGrid> covers);
    const QList<SgdbGrid> &covers() const { return m_covers; }

private:
    QList<SgdbGrid> m_covers;
};

class ArtPickerDialog : public VexoModal {
    Q_OBJECT
public:
    ArtPickerDialog(QWidget *parent, QString name);

    // ---- state ----
    const QList<SgdbGame> &hits() const { return m_hits; }
    std::optional<SgdbGame> selectedHit() const { return m_selected; }
    const QList<SgdbGrid> &covers() const { return m_coverList; }
    bool searching() const { return m_searching; }
    bool loadingCovers() const { return m_loadingCovers; }
    std::optional<QString> chosen() const { return m_chosen; }

    // ---- actions ----
    QCoro::Task<> search();
    QCoro::Task<> selectGame(SgdbGame hit);
    void choose(int row);

    // ---- views (tests) ----
    QList<VFilterChip *> chips() const { return m_chips; }

    static constexpr int kMaxChips = 20;

private:
    void refresh();

    QList<SgdbGame> m_hits;
    std::optional<SgdbGame> m_selected;
    QList<SgdbGrid> m_coverList;
    bool m_searching = false;
    bool m_loadingCovers = false;
    std::optional<QString> m_chosen;
    quint64 m_searchGen = 0;
    quint64 m_coversGen = 0;

    QLineEdit *m_query;
    QPushButton *m_searchBtn;
    Spinner *m_searchSpin;
    QScrollArea *m_chipArea;
    QWidget *m_chipHost;
    FlowLayout *m_chipFlow;
    QList<VFilterChip *> m_chips;
    QStackedWidget *m_coverStack;
    Spinner *m_coverSpin;
    QLabel *m_message;
    QListView *m_grid;
    ArtCoverModel *m_model;
    QLabel *m_foot;
};

// Shows the dialog; the full-size address of the clicked cover, or none when it was closed.
QCoro::Task<std::optional<QString>> showArtPicker(QWidget *parent, QString name);

} // namespace vexo
