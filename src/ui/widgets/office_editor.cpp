/*
 * Opens a file by its extension: known picture types appear in a modal inside the app, and
 * everything else goes to a replaceable opener that by default asks the desktop. Failures end in a
 * short notice on the calling widget, provided it still exists and is visible.
 */
#include "ui/widgets/office_editor.h"

#include "ui/editors/vexo_modal.h"
#include "ui/widgets/vexo_widgets.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

std::function<bool(const QUrl &)> &officeExternalOpener()
{
    // Returned by reference, so assigning to the result replaces the opener for all later calls.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    return opener;
}

QString officeFileName(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name.
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

namespace {

QCoro::Task<> openImage(QPointer<QWidget> context, QString path)
{
    auto *dialog = new VexoModal(context);
    dialog->setCardWidth(720);
    auto *col = new QVBoxLayout(dialog->card());
    col->setContentsMargins(18, 16, 18, 18);
    auto *name = vLabel(officeFileName(path), TextRole::titleMedium);
    name->setTextInteractionFlags(Qt::NoTextInteraction);
    col->addWidget(name);
    auto *scroll = new QScrollArea(dialog->card());
    scroll->setFrameShape(QFrame::NoFrame);
    auto *pic = new QLabel(scroll);
    pic->setAlignment(Qt::AlignCenter);
    QImageReader reader(path);
    // Applies the orientation stored in the picture, so the width checked below is the one shown.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        pic->setText(QStringLiteral("This picture cannot be shown."));
    else
        pic->setPixmap(QPixmap::fromImage(img.width() > 680 ? img.scaledToWidth(680, Qt::SmoothTransformation) : img));
    scroll->setWidget(pic);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(std::min(520, pic->sizeHint().height() + 4));
    col->addWidget(scroll, 1);
    co_await runModal(dialog);
}

} // namespace

QCoro::Task<> openOfficeFile(QWidget *context, QString path)
{
    // The widget may be destroyed while the modal is awaited, so it is tested again before each
    // use.
    QPointer<QWidget> ctx(context);
    // "Plan.PNG" gives "png"; a path without a dot yields the whole path, which matches no picture
    // type.
    const QString ext = path.split(QLatin1Char('.')).last().toLower();
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("webp")};
    try {
        if (images.contains(ext) && ctx) {
            co_await openImage(ctx, path);
            co_return;
        }
        // An empty opener counts as a failure instead of being called, which would throw.
        const bool ok = officeExternalOpener() && officeExternalOpener()(QUrl::fromLocalFile(path));
        if (!ok && ctx && ctx->isVisible())
            showSnack(ctx, QStringLiteral("No app on this device can open that file type."), 4000);
    } catch (const std::exception &e) {
        if (ctx && ctx->isVisible())
            showSnack(ctx, QStringLiteral("Could not open file: ") + QString::fromUtf8(e.what()), 4000);
    }
}

} // namespace vexo
