// The search palette: one field over the sections and every searchable record; Enter or a
// click opens the chosen hit in its editor over the shell, or goes to its section.
#pragma once

#include "services/search_index.h"
#include "ui/editors/vexo_modal.h"

#include <QPointer>
#include <functional>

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

    SearchPalette(SearchHits hits, std::function<void(PortalSection)> onSection, QWidget *shellContext);
    ~SearchPalette() override;

    void setQuery(const QString &query); // as if typed
    const QList<int> &shown() const { return m_shown; }
    const SearchHits &hits() const { return m_hits; }
    // Closes the palette, then reads the hit's record and opens its editor over the shell, or
    // goes to its section.
    void choose(int row);

    QLineEdit *field() const { return m_field; }
    QLabel *message() const { return m_message; }
    QListView *list() const { return m_list; }

private:
    void refilter();

    SearchHits m_hits;
    QList<int> m_shown;
    QList<SearchHit> m_shownHits; // the shown ones, unpacked
    std::function<void(PortalSection)> m_onSection;
    QPointer<QWidget> m_shell;
    QLineEdit *m_field;
    QLabel *m_message;
    QListView *m_list;
    PaletteModel *m_model;
};

// Gathers the hits, shows the palette over `shellContext` (when it is still there) and
// completes when the palette closes. A source that fails to load throws before anything shows.
QCoro::Task<> showSearchPalette(QWidget *shellContext, std::function<void(PortalSection)> onSection);

} // namespace vexo
