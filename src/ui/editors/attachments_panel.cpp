#include "ui/editors/attachments_panel.h"

#include "core/app_db.h"
#include "services/asset_import.h"
#include "ui/editors/vexo_modal.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// The whole line opens its file; the remove button keeps its own clicks.
class RowOpen : public QObject {
public:
    RowOpen(QWidget *row, std::function<void()> fn) : QObject(row), m_fn(std::move(fn))
    {
        row->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->button() == Qt::LeftButton &&
                static_cast<QWidget *>(o)->rect().contains(me->position().toPoint())) {
                m_fn();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};
} // namespace

AttachmentsPanel::AttachmentsPanel(QString entityType, qint64 entityId, QString title, QWidget *parent)
    : QWidget(parent), m_entityType(std::move(entityType)), m_entityId(entityId), m_titleText(std::move(title))
{
    setObjectName(QStringLiteral("attachmentsPanel"));
    pickFile = [](QWidget *w) { return QFileDialog::getOpenFileName(w); };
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
    m_add->setAutoDefault(false);
    m_add->setCursor(Qt::PointingHandCursor);
    head->addWidget(m_add);
    col->addLayout(head);
    m_list = new QVBoxLayout;
    m_list->setSpacing(2);
    col->addLayout(m_list);
    connect(m_add, &QPushButton::clicked, this, [this] { runLogged(add()); });
    redraw();
}

QString AttachmentsPanel::iconFor(const QString &name)
{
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
        m_loadedOnce = true;
        runLogged(load());
    }
}

QCoro::Task<> AttachmentsPanel::load()
{
    QPointer<AttachmentsPanel> self(this);
    auto job = AppDb::instance().attachments(m_entityType, m_entityId);
    QList<QVariantMap> rows = co_await std::move(job);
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
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (m_rows.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No files yet \u2014 receipts, invoices, anything."));
        empty->setObjectName(QStringLiteral("noFiles"));
        empty->setFont(vFont(12));
        QColor c = Vexo::text;
        c.setAlphaF(0.5);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(c)));
        m_list->addWidget(empty);
        return;
    }
    for (const QVariantMap &row : m_rows) {
        const QString name = row.value(QStringLiteral("name")).toString();
        const QString shown = name.isEmpty() ? QStringLiteral("file") : name;
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("attachmentRow"));
        line->setCursor(Qt::PointingHandCursor);
        line->setProperty("name", shown);
        auto *l = new QHBoxLayout(line);
        l->setContentsMargins(2, 3, 0, 3);
        l->setSpacing(8);
        auto *icon = new VIcon(iconFor(name), 17, VColor::purpleHi);
        icon->setObjectName(QStringLiteral("fileIcon"));
        l->addWidget(icon);
        auto *label = vLabel(QString(), TextRole::body);
        label->setFont(vFont(13));
        label->setMinimumWidth(40);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setText(QFontMetrics(label->font()).elidedText(shown, Qt::ElideRight, 320));
        label->setToolTip(shown);
        l->addWidget(label, 1);
        auto *x = vIconButton(QStringLiteral("close"), 15, QStringLiteral("Remove"), VColor::faint);
        x->setObjectName(QStringLiteral("removeAttachment"));
        l->addWidget(x);
        const QString path = row.value(QStringLiteral("path")).toString();
        new RowOpen(line, [this, path] { open(path); });
        connect(x, &QToolButton::clicked, this, [this, row] { runLogged(remove(row)); });
        m_list->addWidget(line);
    }
}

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
            if (self) {
                m_busy = false;
                redraw();
            }
            co_return;
        }
        const QString target = copyIntoFolder(AppDb::subDir(QStringLiteral("files")), picked);
        co_await AppDb::instance().addAttachment(m_entityType, m_entityId, QFileInfo(picked).fileName(), target);
        if (self)
            co_await load();
    } catch (...) {
        if (self) {
            m_busy = false;
            redraw();
        }
        throw;
    }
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
    co_await AppDb::instance().deleteAttachment(row.value(QStringLiteral("id")).toLongLong());
    if (self)
        co_await load();
}

} // namespace vexo
