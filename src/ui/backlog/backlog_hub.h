// The Backlog section: three shelves (games, films and series, books) under a tab picker, with
// a poster size that sets the tile width of all three. A shelf is built when it is first shown
// and then lives on, so a hidden one keeps its scroll position, filters and running batches.
#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vexo {

class BacklogScreen;
class SegmentedControl;
class BooksScreen;
class FilmsShelf;

class BacklogHub : public QWidget {
    Q_OBJECT
public:
    explicit BacklogHub(QWidget *parent = nullptr);

    // ---- state ----
    const QString &tab() const { return m_tab; }
    const QString &posterSize() const { return m_size; }
    int tileWidth() const;
    bool settingsRead() const { return m_read; }
    bool isNarrow() const { return m_narrow; }

    // ---- actions ----
    void chooseTab(const QString &tab);
    void chooseSize(const QString &size);

    // ---- views (tests, screenshots) ----
    SegmentedControl *tabPicker(bool narrow = false) const { return narrow ? m_tabs[1] : m_tabs[0]; }
    QWidget *currentShelf() const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> restore();
    QCoro::Task<> store(QCoro::Task<> write);
    void applyTab();
    void applySize();
    void applyMode();
    QWidget *shelfFor(const QString &tab);

    QString m_tab = QStringLiteral("games");
    QString m_size = QStringLiteral("s");
    bool m_read = false;
    bool m_narrow = false;

    QVBoxLayout *m_page;
    QWidget *m_wide;
    QWidget *m_narrowRow;
    SegmentedControl *m_tabs[2];
    SegmentedControl *m_sizes;
    QStackedWidget *m_body;
    BacklogScreen *m_games = nullptr;
    FilmsShelf *m_films = nullptr;
    BooksScreen *m_books = nullptr;
};

} // namespace vexo
