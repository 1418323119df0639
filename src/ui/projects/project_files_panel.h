// The project page's files panel: "FILES" with a new-file menu and an attach button, then one chip
// per stored file (its kind's icon and colour, its name, a cross). A tap opens the file in the
// document viewers; the cross removes it. The page hands the rows on every load.
#pragma once

#include "ui/kit/glyph_button.h"
#include "ui/projects/glyph_view.h"
#include "ui/projects/panel_box.h"
#include "ui/projects/project_files.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace vexo {

class FlowLayout;

// One file: icon, name (elided at 220), cross.
class FileChip : public QWidget {
    Q_OBJECT
public:
    FileChip(QVariantMap row, QWidget *parent = nullptr);
    const QVariantMap &row() const { return m_row; }
    QString name() const { return m_row.value(QStringLiteral("name")).toString(); }
    QRect crossRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void openRequested();
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QVariantMap m_row;
    bool m_hover = false;
};

class ProjectFilesPanel : public PanelBox {
    Q_OBJECT
public:
    explicit ProjectFilesPanel(QWidget *parent = nullptr);
    void setProject(std::optional<qint64> projectId, const QColor &accent);
    void setFiles(const QList<QVariantMap> &rows);

    QList<FileChip *> chips() const { return m_chips; }

    // ---- actions (complete when their dialogs and writes are done) ----
    // A failed attach or remove says so at the bottom of the window ("Could not attach …: reason");
    // a failed create says so in its dialog, which keeps the typed name.
    QCoro::Task<> attachFile();
    QCoro::Task<> newFile(NewFileKind kind);
    QCoro::Task<> openFile(QVariantMap row);
    QCoro::Task<> removeFile(QVariantMap row);

    // Tests stand in for the native picker and the name dialog; none: the real ones.
    static std::function<QString()> &pickOverride();
    static std::function<std::optional<QString>(const QString &title)> &nameOverride();

private:
    // createProjectFile, its failure worded "Could not create <name>: <reason>".
    static QCoro::Task<std::optional<QString>> createReported(qint64 projectId, QString typed, NewFileKind kind);

    std::optional<qint64> m_projectId;
    QColor m_accent;
    GlyphView *m_icon;
    GlyphButton *m_new;
    GlyphButton *m_attach;
    QMenu *m_menu;
    QLabel *m_empty;
    QWidget *m_chipBox;
    FlowLayout *m_flow;
    QList<FileChip *> m_chips; // a bounded page of the files
    QPointer<QLabel> m_more;   // counts the files beyond it
};

} // namespace vexo
