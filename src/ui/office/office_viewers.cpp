/*
 * Shows a picture in a zoomable graphics view or a PDF in a full window, each inside a modal
 * dialog whose closing completes the coroutine. PictureView decodes the file in its constructor
 * and records whether that worked, and openPicture uses this to decide on scaling. PDF drawing
 * comes from a separately loaded module, with a text label in its place when no view can be had.
 * Both dialogs are fully laid out before runModal is awaited.
 */
#include "ui/office/office_viewers.h"

#include "core/modules.h"
#include "modules/pdf/pdf_api.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_glyphs.h"
#include "ui/office/office_opener.h"
#include "ui/widgets/role_label.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vexo {

PictureView::PictureView(const QString &path, QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("pictureView"));
    auto *scene = new QGraphicsScene(this);
    setScene(scene);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Keeps the point under the pointer in place while the wheel zooms.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways stands upright.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    // read() returns a null image for a missing or undecodable file. The scene then holds a line
    // of text, and hasPicture() keeps openPicture from scaling it.
    m_picture = !img.isNull();
    if (m_picture) {
        scene->addPixmap(QPixmap::fromImage(img));
    } else {
        auto *t = scene->addText(QStringLiteral("This picture cannot be shown."), vFont(13));
        t->setDefaultTextColor(Vexo::muted);
    }
    onTheme(this, [this] { setBackgroundBrush(Vexo::bg2); });
}

// scale() multiplies the view's present transform, so it is given the step really taken, not the
// target. At zoom 6 a factor of 2 is clamped to 8, and 8 / 6 = 1.33 is applied. Scaling the view
// by another route would leave m_zoom out of step with what is shown.
void PictureView::zoomBy(double factor)
{
    const double next = std::clamp(m_zoom * factor, 0.1, 8.0);
    const double applied = next / m_zoom;
    m_zoom = next;
    scale(applied, applied);
}

void PictureView::wheelEvent(QWheelEvent *e)
{
    const int dy = e->angleDelta().y();
    // Purely sideways scrolling is left to the base class, which moves the view.
    if (dy == 0)
        return QGraphicsView::wheelEvent(e);
    // The exponent makes steps multiply evenly: a usual wheel notch of 120 zooms by about 1.20 and
    // -120 by about 0.84, so one of each cancels out within the limits.
    zoomBy(std::pow(1.0015, dy));
    e->accept();
}

QCoro::Task<> openPicture(QWidget *context, QString path)
{
    auto *dialog = new VexoModal(context);
    dialog->setObjectName(QStringLiteral("pictureDialog"));
    dialog->setCardWidth(760);
    auto *col = new QVBoxLayout(dialog->card());
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(10);
    auto *name = vLabel(officeFileName(path), TextRole::titleMedium);
    name->setFont(vFont(15, QFont::Bold));
    name->setTextFormat(Qt::PlainText);
    col->addWidget(name);
    auto *view = new PictureView(path);
    view->setMinimumHeight(360);
    col->addWidget(view, 1);
    dialog->setCardMaxHeight(640);
    if (view->hasPicture()) {
        // Fits the picture into the first view, never enlarged.
        const QRectF r = view->scene()->itemsBoundingRect();
        // A 1440 x 1040 picture gives min(1, 0.5, 0.5) = 0.5, and the height below becomes 520 + 4
        // = 524. A 100 x 50 one stays at 1 and gets the least height, 160. The inner max() calls
        // prevent a division by zero for an empty rectangle.
        const double fit = std::min({1.0, 720 / std::max(1.0, r.width()), 520 / std::max(1.0, r.height())});
        if (fit < 1)
            view->zoomBy(fit);
        view->setMinimumHeight(int(std::clamp(r.height() * fit + 4, 160.0, 524.0)));
    }
    co_await runModal(dialog);
}

QCoro::Task<> openPdf(QWidget *context, QString path)
{
    auto *dialog = new VexoModal(context);
    dialog->setObjectName(QStringLiteral("pdfViewer"));
    useShellBackground(dialog);
    auto *col = new QVBoxLayout(dialog->card());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(shellHeading(officeglyph::pdf, Vexo::err, officeFileName(path), {}), 1);
    auto *external = officeGlyphButton(officeglyph::openExternal, 20, Vexo::muted, QStringLiteral("Open externally"));
    external->setObjectName(QStringLiteral("pdfExternal"));
    row->addWidget(external);
    auto *close = officeGlyphButton(officeglyph::close, 20, Vexo::muted, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("shellClose"));
    row->addWidget(close);
    col->addWidget(head);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    onTheme(line, [line] { line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(Vexo::line))); });
    col->addWidget(line);
    // The PDF engine is a module of its own, loaded with the first PDF.
    const modules::Entry entry = modules::resolve(QString::fromLatin1(kVexoPdfModule), kVexoPdfViewFn);
    // The cast must match the signature of the function the module exports, as the compiler cannot
    // check it. An unresolved function and a null view both lead to the label below.
    QWidget *view = entry.fn ? reinterpret_cast<VexoPdfView>(entry.fn)(dialog, path) : nullptr;
    if (!view) {
        auto *missing = vLabel(QStringLiteral("This PDF cannot be shown here. Open it externally."), TextRole::body);
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        view = missing;
    }
    // Named after the fallback, so the view and the label are found under the same name.
    view->setObjectName(QStringLiteral("pdfView"));
    col->addWidget(view, 1);
    // The lambda owns a copy of the path, and having the dialog as context ends the connection
    // when it is destroyed.
    QObject::connect(external, &QToolButton::clicked, dialog,
                     [path] { officeExternalOpener()(QUrl::fromLocalFile(path)); }); // result ignored here
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    co_await runModal(dialog);
}

} // namespace vexo
