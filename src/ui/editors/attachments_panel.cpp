/*
 * Lists the files attached to one record, found by entity type and id, and lets the user add, open
 * and remove them. The first show loads the rows into m_rows, and redraw() mirrors them into the
 * item model that FileDelegate paints, so a model row number is also an index into m_rows.
 * FileList reports a click with a flag for the cross, which leads to remove() or open(). After a
 * database write, add() and remove() call load() to read the rows again instead of patching them.
 */
#include "ui/editors/attachments_panel.h"

#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "services/asset_import.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/painted_list.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

constexpr int kRowHeight = 28, kShownRows = 8, kCross = 24;

// Painting, hit testing and removeRect() share this, so the drawn cross and the clickable one stay
// the same. A 200 by 28 row at the origin has right() 199 and centre y 13, giving a 24-pixel
// square at (175, 1).
QRect crossIn(const QRect &row) { return {row.right() - kCross, row.center().y() - kCross / 2, kCross, kCross}; }

class FileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, kRowHeight}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const QRect row = opt.rect.adjusted(2, 0, 0, 0);
        const QString name = index.data().toString();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (opt.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(withAlphaF(Vexo::panel2, 0.6));
            p->drawRoundedRect(QRectF(opt.rect), 6, 6);
        }
        p->setPen(Vexo::purpleHi);
        p->setFont(iconFont(17));
        p->drawText(QRect(row.left(), row.top(), 18, row.height()), Qt::AlignCenter,
                    glyphText(AttachmentsPanel::iconFor(index.data(Qt::UserRole).toString())));
        const QRect cross = crossIn(opt.rect);
        // The name gets what is left between icon and cross: with row.left() 2 and cross.left()
        // 175 it starts at 28 and is 141 wide. The clamp to 0 covers a list too narrow for both.
        const QRect text(row.left() + 26, row.top(), std::max(0, cross.left() - 6 - row.left() - 26), row.height());
        p->setFont(vFont(13));
        p->setPen(Vexo::text);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(vFont(13)).elidedText(name, Qt::ElideRight, text.width()));
        p->setPen(Vexo::faint);
        p->setFont(iconFont(15));
        p->drawText(cross, Qt::AlignCenter, glyphText(QStringLiteral("close")));
        p->restore();
    }
};

// As tall as its rows up to kShownRows; a tap opens the file, one on the cross removes it.
class FileList : public PaintedList {
public:
    std::function<void(int row, bool onCross)> onTap;
    using PaintedList::PaintedList;
    QSize sizeHint() const override
    {
        const int rows = model() ? std::min(model()->rowCount(), kShownRows) : 0;
        // 3 rows ask for 84 pixels plus the frame; 8 or more ask for 224 plus the frame.
        return {200, rows * kRowHeight + 2 * frameWidth()};
    }
    // Same as the hint, so a tight layout cannot squeeze the list below its rows.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        PaintedList::mouseReleaseEvent(e);
        const QPoint at = e->position().toPoint();
        const QModelIndex i = indexAt(at);
        if (e->button() == Qt::LeftButton && i.isValid() && onTap)
            onTap(i.row(), crossIn(visualRect(i)).contains(at));
    }
};

} // namespace

AttachmentsPanel::AttachmentsPanel(QString entityType, qint64 entityId, QString title, QWidget *parent)
    : QWidget(parent), m_entityType(std::move(entityType)), m_entityId(entityId), m_titleText(std::move(title))
{
    setObjectName(QStringLiteral("attachmentsPanel"));
    // Both callbacks can be replaced. If unset, add() treats pickFile as nothing picked and open()
    // treats openUrl as a failure.
    pickFile = [](QWidget *w) {
        return pickFor(w, [&](QWidget *owner) { return QFileDialog::getOpenFileName(owner); });
    };
    openUrl = [](const QUrl &u) { return QDesktopServices::openUrl(u); };

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new VIcon(QStringLiteral("attach_file"), 17, VColor::muted));
    m_title = vLabel(m_titleText, TextRole::body);
    m_title->setFont(vFont(13.5, QFont::DemiBold));
    head->addWidget(m_title, 1);
    m_add = new QPushButton(QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("addAttachment"));
    setButtonKind(m_add, ButtonKind::text);
    m_add->setIcon(glyphIcon(QStringLiteral("add"), VColor::purpleHi));
    m_add->setIconSize(QSize(16, 16));
    m_add->setStyleSheet(QStringLiteral("QPushButton { padding: 5px 10px; }"));
    // Inside a dialog, an auto-default button could be triggered by Enter.
    m_add->setAutoDefault(false);
    m_add->setCursor(Qt::PointingHandCursor);
    head->addWidget(m_add);
    col->addLayout(head);
    m_empty = new QLabel(QStringLiteral("No files yet \u2014 receipts, invoices, anything."));
    m_empty->setObjectName(QStringLiteral("noFiles"));
    m_empty->setFont(vFont(12));
    col->addWidget(m_empty);
    m_model = new QStandardItemModel(this);
    auto *list = new FileList(this);
    list->setObjectName(QStringLiteral("attachmentRows"));
    list->setModel(m_model);
    list->setItemDelegate(new FileDelegate(list));
    list->onTap = [this](int row, bool onCross) {
        if (row >= m_rows.size())
            return;
        // A copy, because load() may replace m_rows while remove() is waiting for its answer.
        const QVariantMap r = m_rows[row];
        if (onCross)
            runLogged(remove(r));
        else
            open(r.value(QStringLiteral("path")).toString());
    };
    m_list = list;
    col->addWidget(list);
    onTheme(m_empty, [this] {
        QColor c = Vexo::text;
        c.setAlphaF(0.5);
        m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(c)));
    });
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(add()); });
    // Must come after the widgets and the model exist, since it touches them all; it shows the
    // empty state until the first load.
    redraw();
}

QString AttachmentsPanel::iconFor(const QString &name)
{
    // Only the last dot counts, and case is ignored: "Report.final.PDF" gives "pdf". A name
    // without a dot is taken as the extension itself, so "csv" gets the grid icon, while
    // "archive." yields an empty one and the generic icon.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    static const QStringList text{"docx", "doc", "txt", "md"}, grid{"xlsx", "xls", "csv"}, slides{"pptx", "ppt"},
        image{"png", "jpg", "jpeg", "gif", "webp"};
    if (text.contains(ext))
        return QStringLiteral("description");
    if (grid.contains(ext))
        return QStringLiteral("grid_on");
    if (slides.contains(ext))
        return QStringLiteral("slideshow");
    if (ext == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (image.contains(ext))
        return QStringLiteral("image");
    return QStringLiteral("insert_drive_file");
}

void AttachmentsPanel::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_loadedOnce) {
        // Set before the load starts, so a second show during the wait does not start another.
        // Hiding and showing again does not reload.
        m_loadedOnce = true;
        runLogged(load());
    }
}

QCoro::Task<> AttachmentsPanel::load()
{
    QPointer<AttachmentsPanel> self(this);
    auto job = ops::attachments(AppDb::instance(), m_entityType, m_entityId);
    QList<QVariantMap> rows = co_await std::move(job);
    // Members may be touched only after this check, as the panel can be destroyed while the query
    // is pending.
    if (!self)
        co_return; // the panel went away meanwhile
    m_rows = std::move(rows);
    ++m_loads;
    redraw();
}

void AttachmentsPanel::redraw()
{
    m_title->setText(m_rows.isEmpty() ? m_titleText : m_titleText + QStringLiteral(" (%1)").arg(m_rows.size()));
    m_add->setEnabled(!m_busy);
    m_model->clear();
    for (const QVariantMap &row : m_rows) {
        const QString name = row.value(QStringLiteral("name")).toString();
        auto *item = new QStandardItem(name.isEmpty() ? QStringLiteral("file") : name);
        item->setData(name, Qt::UserRole);
        item->setToolTip(item->text());
        m_model->appendRow(item);
    }
    m_empty->setVisible(m_rows.isEmpty());
    m_list->setVisible(!m_rows.isEmpty());
    // The list's size hint depends on its row count, so the layout must be told to ask for it
    // again.
    m_list->updateGeometry();
}

// The row must exist: an invalid index still produces a 24-pixel square, just not over any cross.
QRect AttachmentsPanel::removeRect(int row) const { return crossIn(m_list->visualRect(m_model->index(row, 0))); }

QCoro::Task<> AttachmentsPanel::add()
{
    if (m_busy)
        co_return;
    m_busy = true;
    redraw();
    QPointer<AttachmentsPanel> self(this);
    try {
        const QString picked = pickFile ? pickFile(this) : QString();
        if (picked.isEmpty()) {
            // The file dialog runs its own event loop, in which the panel can be destroyed, so
            // even the cancel path checks before clearing the flag.
            if (self) {
                m_busy = false;
                redraw();
            }
            co_return;
        }
        const QString target = copyIntoFolder(AppDb::subDir(QStringLiteral("files")), picked);
        // The record takes the picked file's own name for display and the path of the copy for
        // opening, so the copy has to be made first.
        co_await ops::addAttachment(AppDb::instance(), m_entityType, m_entityId, QFileInfo(picked).fileName(), target);
        if (self)
            co_await load();
    } catch (...) {
        // Without this reset a failed copy or insert would leave Add disabled for good; the
        // rethrow passes the error on to the caller.
        if (self) {
            m_busy = false;
            redraw();
        }
        throw;
    }
    // load() has already redrawn, but with m_busy still set, so this second redraw is what enables
    // Add again.
    if (self) {
        m_busy = false;
        redraw();
    }
}

void AttachmentsPanel::open(const QString &path)
{
    const QString usable = AppDb::resolveAsset(path);
    bool ok = false;
    try {
        ok = openUrl && openUrl(QUrl::fromLocalFile(usable));
    } catch (...) {
        ok = false;
    }
    // A false result, an exception and an unset openUrl all end in this one message.
    if (!ok)
        showSnack(this, QStringLiteral("Couldn't open that file"), 4000);
}

QCoro::Task<> AttachmentsPanel::remove(QVariantMap row)
{
    QPointer<AttachmentsPanel> self(this);
    const QString name = row.value(QStringLiteral("name")).toString();
    auto ask = askConfirm(
        this, QStringLiteral("Remove file?"),
        QStringLiteral("Removes \"%1\" from this record. The copy in your files folder is left alone.").arg(name),
        QStringLiteral("Remove"));
    const bool yes = co_await std::move(ask);
    if (!yes)
        co_return;
    // Uses only the row held by the coroutine, so a confirmed removal goes through even if the
    // panel has gone; only the reload needs it.
    co_await ops::deleteAttachment(AppDb::instance(), row.value(QStringLiteral("id")).toLongLong());
    if (self)
        co_await load();
}

} // namespace vexo
