// The editor of one film or series ("Add title" for a new one): name, platform, genre, year
// watched, kind, status, rating, notes and, for a series, the season panel with its watched log
// and the season check. Nothing is written before "Save"/"Add", "Delete" or a poster choice.
#pragma once

#include "core/records/collections.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vexo {

class FlowLayout;
class Spinner;
class SegmentedControl;
class VIcon;

class FilmEditor : public EditorFrame {
    Q_OBJECT
public:
    FilmEditor(QWidget *parent, std::optional<MediaItem> item);

    // ---- working values ----
    bool editing() const { return m_saved.has_value(); }
    QString kind() const { return m_kind; }
    QString status() const { return m_status; }
    int rating() const { return m_rating; }
    int currentSeason() const { return m_current; }
    int totalSeasons() const { return m_total; }
    qint64 tmdbId() const { return m_tmdbId; }
    const QMap<int, QDateTime> &seasonLog() const { return m_log; }
    bool checking() const { return m_checking; }
    bool posterChanged() const { return m_posterChanged; }

    // ---- actions ----
    void setKind(const QString &kind);
    void setStatus(const QString &status);
    void tapStar(int i); // 1..5
    void stepDown();
    void stepUp();
    QCoro::Task<> checkSeasons();
    QCoro::Task<> save();
    QCoro::Task<> remove();
    QCoro::Task<> choosePoster();

    // The picker the poster choice opens; tests replace it.
    static std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString, QString)> &posterPicker();

    // ---- views (tests) ----
    QToolButton *star(int i) const { return m_stars[i - 1]; }
    QList<QLabel *> watchedChips() const { return m_chips; }

private:
    void refresh();

    std::optional<MediaItem> m_saved;
    QString m_kind = QStringLiteral("Movie");
    QString m_status = QStringLiteral("To Watch");
    int m_rating = 0;
    int m_current = 0;
    int m_total = 0;
    qint64 m_tmdbId = 0;
    QMap<int, QDateTime> m_log;
    bool m_checking = false;
    bool m_posterChanged = false;

    QLineEdit *m_name;
    QLineEdit *m_platform;
    QLineEdit *m_genre;
    QLineEdit *m_year;
    SegmentedControl *m_switch;
    QComboBox *m_statusBox;
    QToolButton *m_stars[5];
    QFrame *m_panel;
    QToolButton *m_minus;
    QLabel *m_seasonText;
    QToolButton *m_plus;
    QLabel *m_totalText;
    QPushButton *m_check;
    Spinner *m_checkSpin;
    QWidget *m_lineRow;
    VIcon *m_lineIcon;
    QLabel *m_lineText;
    QWidget *m_watched;
    QWidget *m_chipHost;
    FlowLayout *m_chipFlow;
    QList<QLabel *> m_chips;
    QPlainTextEdit *m_notes;
    QPushButton *m_poster = nullptr;
};

// Shows the editor; true when a new poster was stored (the caller empties the picture cache).
QCoro::Task<bool> runFilmEditor(QWidget *parent, std::optional<MediaItem> item);

} // namespace vexo
