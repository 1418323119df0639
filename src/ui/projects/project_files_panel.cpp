/*
 * Draws the file chips and runs the panel's actions. The page hands over the project with
 * setProject and the rows with setFiles; clicks on chips, buttons and menu entries then start
 * coroutines through runLogged. Those leave the writing to the project file functions and do not
 * touch the chips, so a change shows with the next setFiles. The panel can be destroyed while an
 * action waits, so what is needed afterwards is copied first or held in a QPointer.
 */
#include "ui/projects/project_files_panel.h"

#include "office/office_error.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/office/office_opener.h"
#include "ui/projects/new_file_dialog.h"
#include "ui/projects/page_text.h"
#include "ui/projects/panel_caption.h"
#include "ui/projects/projects_screen.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/row_page.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/undo_delete.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Pixel sizes shared by sizeHint, crossRect and paintEvent; the three must agree, or the name and
// the cross no longer fit the space asked for.
constexpr int kPadH = 10, kPadV = 7, kIcon = 15, kGap = 7, kCross = 13, kNameMax = 220;
constexpr char32_t kFolderOpen = 0xE2C8, kNoteAdd = 0xE89C, kAttach = 0xE226, kClose = 0xE5CD;

QFont chipFont() { return vFont(12); }
QString glyphString(char32_t g) { return QString::fromUcs4(&g, 1); }
} // namespace

// ---- chip ----

FileChip::FileChip(QVariantMap row, QWidget *parent) : QWidget(parent), m_row(std::move(row))
{
    setObjectName(QStringLiteral("fileChip"));
    setCursor(Qt::PointingHandCursor);
    // The chip may cut the name short, so the tooltip carries all of it.
    setToolTip(name());
    setAttribute(Qt::WA_Hover);
}

QSize FileChip::sizeHint() const
{
    const QFontMetrics fm(chipFont());
    // The extra pixel keeps a name that just fits from being elided. A text 100 wide asks for 10 +
    // 15 + 7 + 101 + 7 + 13 + 10 = 163, and paintEvent gets the same 101 back from that width. The
    // cap of 220 limits a chip to 282.
    const int nameW = std::min(kNameMax, fm.horizontalAdvance(name()) + 1);
    return {kPadH + kIcon + kGap + nameW + kGap + kCross + kPadH, kPadV + std::max(fm.height(), kIcon) + kPadV};
}

QRect FileChip::crossRect() const
{
    // A little more than the glyph, so the cross is easy to hit.
    return QRect(width() - kPadH - kCross - 4, 0, kCross + kPadH + 4, height());
}

void FileChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline falls on whole pixels and is not cut at the
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Vexo::line, 1));
    // lighter() with a factor below 100 darkens: hovering dims the chip slightly in the light
    // theme and brightens it in the dark one.
    p.setBrush(m_hover ? Vexo::bg2.lighter(Vexo::light ? 97 : 125) : Vexo::bg2);
    p.drawRoundedRect(box, 9, 9);
    const int cy = height() / 2;
    p.setFont(iconFont(kIcon));
    p.setPen(fileColorFor(name()));
    p.drawText(QRect(kPadH, cy - kIcon / 2 - 1, kIcon, kIcon + 2), Qt::AlignCenter,
               glyphString(fileGlyph(fileIconFor(name()))));
    // Measured with the chip font, since the painter still holds the icon font here and the
    // elision has to match the text drawn below.
    const QFontMetrics fm(chipFont());
    const int nameX = kPadH + kIcon + kGap;
    const int nameW = width() - nameX - kGap - kCross - kPadH;
    p.setFont(chipFont());
    p.setPen(Vexo::text);
    p.drawText(QRect(nameX, 0, nameW, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(name(), Qt::ElideRight, nameW));
    p.setFont(iconFont(kCross));
    p.setPen(Vexo::faint);
    p.drawText(QRect(width() - kPadH - kCross, cy - kCross / 2 - 1, kCross, kCross + 2), Qt::AlignCenter,
               glyphString(kClose));
}

void FileChip::mouseReleaseEvent(QMouseEvent *e)
{
    // The release decides, and only over the chip, so a press can be called off by dragging away
    // before letting go.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    // The cross area lies within the chip, so it is tested first; anywhere else opens the file.
    if (crossRect().contains(e->position().toPoint()))
        Q_EMIT removeRequested();
    else
        Q_EMIT openRequested();
}

void FileChip::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void FileChip::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

// ---- panel ----

std::function<QString()> &ProjectFilesPanel::pickOverride()
{
    static std::function<QString()> f;
    return f;
}

std::function<std::optional<QString>(const QString &)> &ProjectFilesPanel::nameOverride()
{
    static std::function<std::optional<QString>(const QString &)> f;
    return f;
}

ProjectFilesPanel::ProjectFilesPanel(QWidget *parent) : PanelBox(16, parent)
{
    setObjectName(QStringLiteral("projectFilesPanel"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    m_icon = new GlyphView(kFolderOpen, 15, Vexo::purple);
    head->addWidget(m_icon);
    head->addSpacing(6);
    head->addWidget(panelCaption(QStringLiteral("FILES")));
    head->addStretch(1);
    m_new = new GlyphButton(kNoteAdd, 17, Vexo::purple, QStringLiteral("New file"));
    m_new->setObjectName(QStringLiteral("filesNew"));
    m_attach = new GlyphButton(kAttach, 17, Vexo::purple, QStringLiteral("Attach a file"));
    m_attach->setObjectName(QStringLiteral("filesAttach"));
    head->addWidget(m_new);
    head->addSpacing(4);
    head->addWidget(m_attach);
    col->addLayout(head);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("filesNewMenu"));
    for (const NewFileKind k : kNewFileKinds) {
        QAction *a = m_menu->addAction(newFileMenuText(k));
        a->setData(newFileValue(k));
        // The kind is captured by value, as the loop variable is gone by the time an entry is
        // chosen.
        connect(a, &QAction::triggered, this, [this, k] { runLogged(newFile(k)); });
    }
    onTheme(m_menu,
            [this] { m_menu->setStyleSheet(QStringLiteral("QMenu { background: %1; }").arg(cssColor(Vexo::panel2))); });
    connect(m_new, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_new->mapToGlobal(QPoint(0, m_new->height()))); });
    connect(m_attach, &QAbstractButton::clicked, this, [this] { runLogged(attachFile()); });

    m_empty = pageText(QStringLiteral("No files yet \u2014 attach one or create a document/sheet."), 12, QFont::Normal,
                       [] { return Vexo::faint; });
    m_empty->setObjectName(QStringLiteral("filesEmpty"));
    m_empty->setWordWrap(true);
    col->addSpacing(2);
    col->addWidget(m_empty);
    m_chipBox = new QWidget;
    m_chipBox->setObjectName(QStringLiteral("filesChips"));
    m_flow = new FlowLayout(8, 8, false, m_chipBox);
    m_flow->setContentsMargins(0, 8, 0, 0);
    col->addWidget(m_chipBox);
    // Starts in the state of an empty list: the hint shows and the chip box is hidden until
    // setFiles brings rows.
    m_chipBox->hide();
}

// Without a project id, attachFile and newFile return at once. The accent replaces the purple the
// glyphs were built with.
void ProjectFilesPanel::setProject(std::optional<qint64> projectId, const QColor &accent)
{
    m_projectId = projectId;
    m_accent = accent;
    setAccent(accent);
    m_icon->setColor(accent);
    m_new->setGlyph(kNoteAdd, accent);
    m_attach->setGlyph(kAttach, accent);
}

void ProjectFilesPanel::setFiles(const QList<QVariantMap> &rows)
{
    // deleteLater, not delete: the call may come while a chip is still emitting its signal, and
    // the chip must outlive that.
    for (FileChip *c : std::as_const(m_chips))
        c->deleteLater();
    m_chips.clear();
    kit::discardWidget(m_more);
    // takeAt hands over the layout item alone; deleting it frees the item, not the chip, which is
    // already due for deletion.
    while (QLayoutItem *it = m_flow->takeAt(0))
        delete it;
    for (const QVariantMap &row : rows.mid(0, kRowPage)) {
        auto *chip = new FileChip(row, m_chipBox);
        // Each connection keeps its own copy of the row, so a click does not depend on the
        // caller's list.
        connect(chip, &FileChip::openRequested, this, [this, row] { runLogged(openFile(row)); });
        connect(chip, &FileChip::removeRequested, this, [this, row] { runLogged(removeFile(row)); });
        m_flow->addWidget(chip);
        m_chips << chip;
    }
    // The rows beyond the page get no chip and are only counted. Were kRowPage 50, 53 rows would
    // give 50 chips and a count of 3; the count is zero or negative when all fit, and the line may
    // then be null.
    m_more = moreRowsLine(rows.size() - kRowPage, m_chipBox);
    if (m_more)
        m_flow->addWidget(m_more);
    m_empty->setVisible(rows.isEmpty());
    m_chipBox->setVisible(!rows.isEmpty());
    m_chipBox->updateGeometry();
}

QCoro::Task<> ProjectFilesPanel::attachFile()
{
    if (!m_projectId)
        co_return;
    // Copied before the picker opens, so a setProject call in the meantime cannot send the file to
    // another project.
    const qint64 id = *m_projectId;
    const QString picked = pickOverride() ? pickOverride()() : pickFor(this, [&](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Attach a file"));
    });
    if (picked.isEmpty())
        co_return;
    QPointer<ProjectFilesPanel> self(this);
    QString failure;
    try {
        co_await attachProjectFile(id, picked);
    } catch (const std::exception &e) {
        failure = fileFailureText(QStringLiteral("attach"), QFileInfo(picked).fileName(), e);
    }
    // The panel may be gone or hidden once the copy ends; the message is shown only while it is
    // still on screen.
    if (!failure.isEmpty() && self && self->isVisible())
        showSnack(self, failure, 4000);
}

QCoro::Task<> ProjectFilesPanel::newFile(NewFileKind kind)
{
    if (!m_projectId)
        co_return;
    const qint64 id = *m_projectId;
    QPointer<ProjectFilesPanel> self(this);
    const QString title = QStringLiteral("New ") + newFileValue(kind);
    // Captures the id and kind but not the panel, and createReported is static, so a creation
    // under way does not depend on the panel's lifetime.
    const NewFileDialog::Create create = [id, kind](QString typed) { return createReported(id, typed, kind); };
    std::optional<QString> path;
    if (nameOverride()) {
        // The stand-in has no dialog to keep the name in: a failure goes to the bottom of the window.
        const std::optional<QString> typed = nameOverride()(title);
        if (!typed || typed->trimmed().isEmpty())
            co_return;
        try {
            auto making = create(typed->trimmed());
            path = co_await std::move(making);
        } catch (const std::exception &e) {
            // The text is shown as it comes, because createReported has already worded it with the
            // file's name.
            if (self && self->isVisible())
                showSnack(self, QString::fromUtf8(e.what()), 4000);
            co_return;
        }
    } else {
        auto ask = askNewFile(this, title, create);
        path = co_await std::move(ask);
    }
    // By now the file and its row exist; a panel that is gone or hidden only skips the opening. No
    // path means nothing was created.
    if (path && self && self->isVisible())
        co_await openOfficeFile(self, *path);
}

QCoro::Task<std::optional<QString>> ProjectFilesPanel::createReported(qint64 projectId, QString typed, NewFileKind kind)
{
    try {
        // The co_await has to stand inside the try: handing the task on unawaited would let its
        // exception pass this handler.
        co_return co_await createProjectFile(projectId, typed, kind);
    } catch (const std::exception &e) {
        // Names the file as it would have been stored, so a typed "Plan" is reported as
        // "Plan.docx"; a name that is refused appears as typed.
        throw OfficeError(fileFailureText(QStringLiteral("create"), newFileName(typed, kind).value_or(typed), e));
    }
}

QCoro::Task<> ProjectFilesPanel::openFile(QVariantMap row)
{
    // Goes through openableFilePath instead of using the row's path directly, so a path the store
    // cannot resolve leads to the files folder.
    co_await openOfficeFile(this, openableFilePath(row.value(QStringLiteral("path")).toString()));
}

QCoro::Task<> ProjectFilesPanel::removeFile(QVariantMap row)
{
    QPointer<ProjectFilesPanel> self(this);
    QPointer<QWidget> win(window()); // the panel may be rebuilt meanwhile; the window stays
    // Read before the row is moved into the call below, which may leave it empty.
    const QString name = row.value(QStringLiteral("name")).toString();
    QString failure;
    RemovedRows removed;
    try {
        removed = co_await removeProjectFile(std::move(row));
    } catch (const std::exception &e) {
        failure = fileFailureText(QStringLiteral("remove"), name, e);
    }
    // A failure ends here, so the Undo is offered only for a row that was really removed. Unlike
    // the message, the Undo does not ask whether the panel is still visible.
    if (!failure.isEmpty()) {
        if (self && self->isVisible())
            showSnack(self, failure, 4000);
        co_return;
    }
    // The document stays on disk while its Undo is offered.
    showUndoDelete(win, name, std::move(removed));
}

} // namespace vexo
