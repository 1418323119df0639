// The search palette: one field over the sections and every searchable record, each query asked
// of the store as it is typed; Enter or a click opens the chosen hit in its editor over the
// shell, or goes to its section.
#pragma once

#include "services/search_index.h"
#include "ui/kit/vexo_modal.h"

#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;

namespace vexo {

class PaletteModel;

// The editors a hit opens, set by the views that own them. A hit whose editor is not set goes to
// its section instead. The to-do, note, event and reminder editors are set here.
struct PaletteOpeners {
    std::function<void(QWidget *, const Todo &)> todo;
    std::function<void(QWidget *, const Note &)> note;
    std::function<void(QWidget *, const EventItem &)> event;
    std::function<void(QWidget *, const Reminder &)> reminder;
};
PaletteOpeners &paletteOpeners();

class SearchPalette : public VexoModal {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kMaxHeight = 440;
    static constexpr int kRowHeight = 46;

    // What a query may show (SearchIndex::gather); `superseded` answers true once a newer query
    // makes it moot.
    using Finder = std::function<QCoro::Task<SearchHits>(QString query, std::function<bool()> superseded)>;
    static Finder storeFinder();

    SearchPalette(Finder finder, std::function<void(PortalSection)> onSection, QWidget *shellContext);
    ~SearchPalette() override;

    void setQuery(const QString &query); // as if typed
    // True from a keystroke until its hits are shown.
    bool searching() const { return m_searching; }
    int shownCount() const { return int(m_shownHits.size()); }
    // Closes the palette, then reads the hit's record and opens its editor over the shell, or
    // goes to its section.
    void choose(int row);

    QLineEdit *field() const { return m_field; }
    QLabel *message() const { return m_message; }
    QListView *list() const { return m_list; }

private:
    void refilter();
    QCoro::Task<> search(QString query, quint64 generation);
    void showHits(const QList<SearchHit> &hits, const QString &message);

    Finder m_finder;
    // The newest query's number, shared with the searches still running on the store's worker.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
    bool m_searching = false;
    bool m_chooseWhenShown = false; // Enter came before the hits
    QList<SearchHit> m_shownHits;
    std::function<void(PortalSection)> m_onSection;
    QPointer<QWidget> m_shell;
    QLineEdit *m_field;
    QLabel *m_message;
    QListView *m_list;
    PaletteModel *m_model;
};

// Shows the palette over `shellContext` and completes when the palette closes.
QCoro::Task<> showSearchPalette(QWidget *shellContext, std::function<void(PortalSection)> onSection);

} // namespace vexo
