/*
 * Gathers this device's pairing text, code and address, then shows them in a modal dialog as a QR
 * code and as text to type. showSyncQr does all its reading before it builds a widget, and gives
 * up if the page that asked has gone or is hidden by then. qrImage draws the bare code and QrView
 * adds the white border around it. While the dialog is open, one line under the hint follows the
 * service's refusal status.
 */
#include "ui/settings/sync_qr_dialog.h"

#include "services/credential_store.h"
#include "services/sync_service.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/widgets/role_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <qrencode.h>

namespace vexo {

namespace {

constexpr int kRadius = 12;
constexpr int kMargin = 12;
constexpr int kCodeSide = 220; // the QR code's side, near enough: whole pixels per module

// The code on a white square with rounded corners.
class QrView : public QWidget {
public:
    // A null image has no width or height, so a text that could not be encoded leaves an empty
    // white square of 24 pixels.
    QrView(QImage code, QWidget *parent) : QWidget(parent), m_code(std::move(code))
    {
        setObjectName(QStringLiteral("pairingQr"));
        setFixedSize(m_code.width() + 2 * kMargin, m_code.height() + 2 * kMargin);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        p.fillPath(square, Qt::white);
        // Drawn unscaled, because the widget was sized from the image and stretching would blur
        // the module edges.
        p.drawImage(kMargin, kMargin, m_code);
    }

private:
    QImage m_code;
};

} // namespace

QImage qrImage(const QString &text, int moduleSize)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the smallest code that fits, and 8-bit mode carries the
    // UTF-8 bytes as they are. The deleter frees the code on both ways out, including the early
    // return for a module size below 1.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code || moduleSize < 1)
        return {};
    const int n = code->width;
    QImage out(n * moduleSize, n * moduleSize, QImage::Format_Grayscale8);
    out.fill(Qt::white);
    QPainter p(&out);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                p.fillRect(x * moduleSize, y * moduleSize, moduleSize, moduleSize, Qt::black);
    return out;
}

QCoro::Task<> showSyncQr(QWidget *context)
{
    // Taken before the first wait: the page can be destroyed during either read, and the bare
    // pointer could not tell.
    QPointer<QWidget> view(context);
    SyncService &sync = SyncService::instance();
    CredentialStore::askAgain(); // the user's own request for the code
    auto payloadReading = sync.qrPayload();
    const QString payload = co_await payloadReading;
    auto codeReading = sync.pairingCode();
    const QString code = co_await codeReading;
    const QString address = SyncService::localIp();
    // Leaving here also skips clearing the waits below, so they are lifted only when a dialog
    // really opens.
    if (!view || !view->isVisible())
        co_return;
    // Pairing again: the device about to type the code is not to wait for a guesser's waits.
    sync.clearCodeWaits();

    auto *dlg = new VexoModal(view->window());
    dlg->setObjectName(QStringLiteral("pairDialog"));
    dlg->setCardWidth(340);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(0);
    QLabel *title = vLabel(QStringLiteral("Pair a device"), TextRole::titleLarge);
    title->setStyleSheet(QStringLiteral("font-size: 16px;"));
    col->addWidget(title);
    col->addSpacing(16);

    // At one pixel per module the image's width is the module count. A 33-module code then gets
    // 220 / 33 = 6 pixels per module, 198 in all. A 77-module code would get 2, is raised to 3 and
    // so grows to 231. A null probe must not reach the division, as its width is 0.
    const QImage probe = qrImage(payload, 1);
    const int module = probe.isNull() ? 1 : std::max(3, kCodeSide / probe.width());
    auto *qr = new QrView(qrImage(payload, module), dlg->card());
    col->addWidget(qr, 0, Qt::AlignHCenter);
    col->addSpacing(12);

    auto *hint = new QLabel(QStringLiteral("Scan this in the phone's Settings \u2192 Device sync.\nOr type it in: ") +
                            address + QStringLiteral(" \u00b7 code ") + code);
    hint->setObjectName(QStringLiteral("pairingHint"));
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Vexo::muted.name(QColor::HexArgb)));
    col->addWidget(hint);
    // Codes typed now would be refused: the other device is to wait until the time it names.
    auto *refused = new QLabel;
    refused->setObjectName(QStringLiteral("pairingRefused"));
    refused->setAlignment(Qt::AlignHCenter);
    refused->setWordWrap(true);
    refused->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Vexo::err.name(QColor::HexArgb)));
    const auto showRefusal = [refused] {
        refused->setText(SyncService::instance().codeRefusal.text());
        refused->setVisible(!refused->text().isEmpty());
    };
    showRefusal();
    // The label is the context of the connection, so the captured pointer is not used once the
    // label is destroyed with the dialog.
    QObject::connect(&sync.codeRefusal, &ServiceStatus::changed, refused, showRefusal);
    col->addSpacing(8);
    col->addWidget(refused);
    col->addSpacing(6);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    setButtonKind(close, ButtonKind::text);
    close->setAutoDefault(false);
    row->addWidget(close);
    col->addLayout(row);
    QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::accept);
    auto running = runModal(dlg);
    // The result is not looked at: however the dialog ends, the caller only learns that it has
    // closed.
    co_await running;
}

} // namespace vexo
