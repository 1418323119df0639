// The Gaming section: the user's launchers as a grid of cover tiles that start their games, a
// tile menu for cover art, editing and removal, and the header that starts the scan and import
// (GameImportFlow) and shows its progress.
#pragma once

#include "ui/gaming/gaming_data.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;
class GameImportFlow;
class SegmentedControl;
class GameGridView;
class Spinner;
class VEmptyState;

class GamingScreen : public QWidget {
    Q_OBJECT
public:
    explicit GamingScreen(QWidget *parent = nullptr);

    // ---- state ----
    const QList<Launcher> &launchers() const { return m_launchers; }
    bool loaded() const { return m_loaded; }
    bool scanning() const;
    const QString &status() const;
    const QString &coverSize() const { return m_size; }
    ScreenBinding *binding() const { return m_binding; }

    // ---- actions ----
    void chooseSize(const QString &size);
    QCoro::Task<> scan();
    QCoro::Task<> manageScanDirs();
    QCoro::Task<> editLauncher(std::optional<Launcher> launcher);
    // One entry of the tile menu: "play", "pick", "grid", "art", "edit" or "remove".
    QCoro::Task<> runMenuAction(qint64 id, QString value);
    void showMenu(qint64 id, const QPoint &globalPos);
    // Forgets every decoded cover and repaints the shown tiles from their files.
    void clearPictureCache();
    // Shows a finished load (the loader calls it; tests too).
    void apply(GamingSnapshot s);

    // The system's picture picker for "Use own image…"; tests replace it. "" for no choice.
    static std::function<QString(QWidget *parent, const QString &title)> &imagePicker();

    // ---- views (tests, screenshots) ----
    GameGridView *grid() const { return m_grid; }
    QPushButton *addButton() const { return m_addBtn; }

Q_SIGNALS:
    void snapshotApplied();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> storeSize(QString size);
    QCoro::Task<> pickArt(Launcher l);
    QCoro::Task<> findArt(Launcher l);
    QCoro::Task<> changeArt(Launcher l);
    QCoro::Task<> saveCover(Launcher l, QString path);
    void refresh();
    const Launcher *find(qint64 id) const;

    ScreenBinding *m_binding = nullptr;
    QList<Launcher> m_launchers;
    bool m_loaded = false;
    bool m_sizeRead = false;
    GameImportFlow *m_import;
    QString m_size = QStringLiteral("s");

    QVBoxLayout *m_page;
    QLabel *m_title;
    QLabel *m_count;
    Spinner *m_spinner;
    QLabel *m_statusLabel;
    QPushButton *m_scanBtn;
    QPushButton *m_dirsBtn;
    QPushButton *m_addBtn;
    SegmentedControl *m_switch;
    QLabel *m_hint;
    QStackedWidget *m_body;
    QLabel *m_state;
    QWidget *m_empty;
    QPushButton *m_scanNow;
    GameGridView *m_grid;
};

} // namespace vexo
