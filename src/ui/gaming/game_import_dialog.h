// The import dialog of a scan: "Found <n> games", a tick per game with its source icon, "Toggle
// all", and "Import <k>", which ends it with the ticked games in list order.
#pragma once

#include "services/game_scanner.h"
#include "ui/kit/vexo_modal.h"

#include <QAbstractListModel>
#include <optional>

class QLabel;
class QListView;
class QPushButton;

namespace vexo {

class GamePickModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit GamePickModel(QList<ScannedGame> games, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    const QList<ScannedGame> &games() const { return m_games; }
    int selectedCount() const;
    void flip(int row);
    void setAll(bool selected);

Q_SIGNALS:
    void selectionChanged();

private:
    QList<ScannedGame> m_games;
};

class GameImportDialog : public VexoModal {
    Q_OBJECT
public:
    GameImportDialog(QWidget *parent, QList<ScannedGame> games);

    GamePickModel *pickModel() const { return m_model; }
    QListView *list() const { return m_list; }
    QList<ScannedGame> picked() const;
    void toggleAll();

private:
    void refresh();

    GamePickModel *m_model;
    QListView *m_list;
    QLabel *m_count;
    QPushButton *m_toggle;
    QPushButton *m_import;
};

// Shows the dialog; the ticked games, or none when it was cancelled or dismissed.
QCoro::Task<std::optional<QList<ScannedGame>>> pickGames(QWidget *parent, QList<ScannedGame> games);

} // namespace vexo
