// "Choose poster": searches the film database (or the catalogue without a key) for a title of one
// kind, shows up to 20 hits newest first with their thumbnails, and ends with the large poster
// address of the clicked one. It stores nothing itself.
#pragma once

#include "services/media_art.h"
#include "ui/widgets/cover_picker.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace vexo {

class Spinner;
class SegmentedControl;

// The hits with their thumbnails, fetched as soon as the hits arrive.
class PosterHitModel : public PickerThumbModel {
    Q_OBJECT
public:
    explicit PosterHitModel(QObject *parent = nullptr);
    void setHits(QList<MediaHit> hits);
    const QList<MediaHit> &hits() const { return m_hits; }

private:
    QList<MediaHit> m_hits;
};

// Newest first; a hit without a year comes last; equal years keep the service's order.
QList<MediaHit> sortHitsByYear(QList<MediaHit> hits);
// "<title> (<year>)", or the title alone.
QString hitCaption(const MediaHit &h);

class PosterPickerDialog : public VexoModal {
    Q_OBJECT
public:
    PosterPickerDialog(QWidget *parent, QString text, QString kind);

    // ---- state ----
    const QList<MediaHit> &hits() const { return m_hits; }
    bool searching() const { return m_searching; }
    QString kind() const { return m_kind; }
    std::optional<QString> chosen() const { return m_chosen; }

    // ---- actions ----
    QCoro::Task<> search();
    void setKind(const QString &kind); // searches again at once
    void choose(int row);

    // ---- views (tests) ----

Q_SIGNALS:
    void searched();

private:
    void refresh();

    QList<MediaHit> m_hits;
    QString m_kind;
    bool m_searching = false;
    std::optional<QString> m_chosen;

    QLineEdit *m_query;
    SegmentedControl *m_switch;
    QPushButton *m_searchBtn;
    Spinner *m_searchSpin;
    QStackedWidget *m_stack;
    QLabel *m_message;
    QListView *m_grid;
    PosterHitModel *m_model;
};

// Shows the dialog; the chosen hit's poster address, or none when it was closed.
QCoro::Task<std::optional<QString>> showPosterPicker(QWidget *parent, QString text, QString kind);

} // namespace vexo
