// The pairing dialog: this device's pairing text (services/sync_pairing.h) as a QR code that a
// phone build scans, with the address and code to type in by hand.
#pragma once

#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

// Reads the pairing text, address and code, then opens "Pair a device" over `context`'s window
// while `context` is still shown; completes when the dialog is closed.
QCoro::Task<> showSyncQr(QWidget *context);

// The QR code of `text`: black modules of `moduleSize` pixels on white, without margin. A null
// image when the text cannot be encoded.
QImage qrImage(const QString &text, int moduleSize);

} // namespace vexo
