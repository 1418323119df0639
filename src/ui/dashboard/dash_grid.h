// The dashboard's grid: four columns of fixed-height rows when there is room (600 px and up),
// one list below that. In edit mode blocks are dragged onto cards or empty cells, resized,
// hidden, and brought back from the tray of hidden blocks. The grid stores nothing: each change
// is reported with the whole new list, which the screen keeps and saves.
#pragma once

#include "ui/dashboard/dash_layout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;
class QFrame;

namespace vexo {

class DashCard;
class DashCell;

inline const QString kDashMime = QStringLiteral("application/x-vexo-dashblock");

class DashGrid : public QWidget {
    Q_OBJECT
public:
    explicit DashGrid(QWidget *parent = nullptr);

    // The body of one block; the grid takes it into the block's card.
    void setContent(const QString &key, QWidget *content);
    QWidget *content(const QString &key) const;
    // Bodies made when first needed: the first frame shows the cards with their titles, and the
    // bodies follow one a turn after the grid's first paint (at a start, once the start's own work
    // is done), those in view first.
    // `make` builds the body of `key` as a child of `parent`.
    using ContentMaker = std::function<QWidget *(const QString &key, QWidget *parent)>;
    void setContentMaker(ContentMaker make);
    // The body of `key`, made now when it was not yet; null when there is none to make.
    QWidget *ensureContent(const QString &key);
    void setBlocks(const QList<DashBlock> &blocks);
    const QList<DashBlock> &blocks() const { return m_blocks; }
    void setEditing(bool editing);
    bool editing() const { return m_editing; }

    bool narrow() const;
    DashCard *card(const QString &key) const { return m_cards.value(key); }
    QWidget *canvas() const { return m_canvas; }

    // The edit operations behind the drag and drop, the size buttons and the tray.
    void dropAt(const QString &key, int x, int y);
    void resizeBlock(const QString &key, int dw, int dh);
    void hideBlock(const QString &key);
    void showBlock(const QString &key);

Q_SIGNALS:
    void changed(const QList<DashBlock> &blocks);
    // The grid's first frame is out (queued after its first paint).
    void firstFrameShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

private:
    friend class DashCard;
    void emitChanged();
    void relayout();
    void rebuildTray();
    DashCard *ensureCard(const QString &key);
    void makeNextContent();
    void makePendingControls();

    QList<DashBlock> m_blocks;
    bool m_editing = false;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QFrame *m_tray = nullptr;
    QString m_trayFor; // what the tray was built for
    QHash<QString, DashCard *> m_cards;
    QList<DashCell *> m_cells;
    QHash<QString, QPointer<QWidget>> m_contents;
    ContentMaker m_make;
    bool m_painted = false;
    bool m_inLayout = false;
    bool m_controlsQueued = false;
    bool m_relayoutQueued = false;
    bool m_enteringEdit = false;
    QPointer<QWidget> m_watchedWindow;
};

// One block's frame: title row, size controls while editing, and the content.
class DashCard : public QWidget {
    Q_OBJECT
public:
    DashCard(DashGrid *grid, const QString &key);
    QString key() const { return m_key; }
    void setBody(QWidget *content);
    QWidget *bodyHost() const { return m_bodyHost; }
    // In the narrow list: `base`, or taller when the body's size policy says its height follows
    // its width and it needs more at this card's width (tiles that wrap rather than shrink).
    int narrowHeight(int cardWidth, int base) const;
    bool bodyHeightFollowsWidth() const;
    // The controls are made now when `makeControls`, else left pending for makeControls().
    void setEditing(bool editing, bool narrowWindow, const DashBlock &block, bool makeControls = true);
    bool controlsPending() const { return m_editing && m_controlsFor != m_wantControls; }
    void makeControls();
    bool hovered() const { return m_dropHover; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragLeaveEvent(QDragLeaveEvent *) override;
    void dropEvent(QDropEvent *) override;

private:
    void startDrag();
    void placeParts(); // the controls at the title's right end, the body under the title

    DashGrid *m_grid;
    QString m_key;
    QWidget *m_titleRow;
    QWidget *m_controls;
    QString m_controlsFor;  // what the controls were built for: a resize alone keeps them
    QString m_wantControls; // what they are to show while editing
    bool m_controlsNarrow = false;
    int m_controlsW = 1, m_controlsH = 1;
    QWidget *m_bodyHost;
    QPointer<QWidget> m_body;
    bool m_editing = false;
    bool m_dropHover = false;
    bool m_dragging = false;
    QPoint m_pressAt;
};

} // namespace vexo
