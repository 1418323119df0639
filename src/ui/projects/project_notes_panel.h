// The project page's notes panel: a head with an add button, then one card per note (title,
// up to four lines of body, up to four thumbnails), painted in a list view so that hundreds of
// notes stay cheap. A tap opens the note's viewer.
#pragma once

#include "core/records/notes.h"
#include "ui/kit/glyph_button.h"
#include "ui/projects/glyph_view.h"
#include "ui/projects/panel_box.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <optional>

class QLabel;
class QStackedWidget;

namespace vexo {

class NoteCardsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setNotes(QList<Note> notes);
    const QList<Note> &notes() const { return m_notes; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Note> m_notes;
};

// One note card's layout at a width (the delegate paints it, tests measure it).
struct NoteCardLayout {
    QString title;
    QString body;       // cut to four lines
    QStringList thumbs; // existing files among the first four
    int height = 0;     // the card, without the gap after it
};
NoteCardLayout noteCardLayout(const Note &n, int width);
// A thumbnail decoded at 116 px wide (cached by path), or a null pixmap.
QPixmap noteThumbnail(const QString &path);

class NoteCardsView : public PaintedList {
public:
    explicit NoteCardsView(QWidget *parent = nullptr);
    NoteCardsModel *cards() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    NoteCardsModel *m_model;
};

class ProjectNotesPanel : public PanelBox {
    Q_OBJECT
public:
    explicit ProjectNotesPanel(QWidget *parent = nullptr);
    void setProject(std::optional<qint64> projectId, const QColor &accent);
    void setNotes(QList<Note> notes);

    NoteCardsView *view() const { return m_view; }

private:
    std::optional<qint64> m_projectId;
    GlyphView *m_icon;
    GlyphButton *m_add;
    QStackedWidget *m_body;
    QLabel *m_empty;
    NoteCardsView *m_view;
};

} // namespace vexo
