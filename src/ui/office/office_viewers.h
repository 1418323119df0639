// The two read-only viewers: a picture on a small card that pans and zooms, and a PDF over the
// whole window with a way to hand it to the system's own reader.
#pragma once

#include <QGraphicsView>
#include <QString>
#include <qcoro/qcorotask.h>

class QPdfDocument;

namespace vexo {

// A picture that the wheel zooms (0.1× to 8×, the toolkit's own limits for the gesture) and a
// drag pans; a file that is no picture shows a line saying so.
class PictureView : public QGraphicsView {
public:
    explicit PictureView(const QString &path, QWidget *parent = nullptr);
    bool hasPicture() const { return m_picture; }
    double zoom() const { return m_zoom; }
    void zoomBy(double factor);

protected:
    void wheelEvent(QWheelEvent *e) override;

private:
    bool m_picture = false;
    double m_zoom = 1;
};

// Complete when their dialog closes. Nothing is read before the dialog opens.
QCoro::Task<> openPicture(QWidget *context, QString path);
QCoro::Task<> openPdf(QWidget *context, QString path);

} // namespace vexo
