// "Add game" / a game's own name: every field of a backlog game, its status and score, and for
// a saved game "Delete" (no question) and "Choose art…". Writes go through the store; a failed
// write shows its reason and keeps what was typed.
#pragma once

#include "core/records/collections.h"
#include "ui/editors/editor_frame.h"

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vexo {

class BacklogGameDialog : public EditorFrame {
    Q_OBJECT
public:
    BacklogGameDialog(QWidget *parent, std::optional<BacklogGame> game);

    // The art picker; tests replace it. None when closed without a choice.
    using ArtPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent, QString name)>;
    static ArtPicker &artPicker();

    // ---- state ----
    int score() const { return m_score; }
    QString status() const { return m_status; }

    // ---- actions ----
    void clickStar(int star); // 1..5
    void chooseStatus(const QString &status);
    QCoro::Task<> save();
    QCoro::Task<> remove();
    QCoro::Task<> chooseArt();

    // ---- views (tests) ----
    enum Field { name, developer, hours, genres, platform, launcher, year, fieldCount };
    QLineEdit *field(Field f) const { return m_fields[f]; }
    QToolButton *star(int i) const { return m_stars[i - 1]; }

private:
    void refreshStars();

    std::optional<BacklogGame> m_game;
    int m_score = 0;
    QString m_status;
    QLineEdit *m_fields[fieldCount];
    QPlainTextEdit *m_notes;
    QComboBox *m_statusBox;
    QToolButton *m_stars[5];
    QPushButton *m_art = nullptr;
};

// Opens the dialog for a game, or for a new one, and completes when it closes.
QCoro::Task<> editBacklogGame(QWidget *parent, std::optional<BacklogGame> game);

} // namespace vexo
