#include "ui/shots.h"

#include "services/artwork.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace vexo::test {

QString shotsDir()
{
    const QString dir = qEnvironmentVariable("VEXO_SHOTS_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

bool shoot(QWidget *w, const QString &name, int settleMs)
{
    // Checked before the wait, so a run without pictures loses no time. False also comes back when
    // saving fails.
    const QString dir = shotsDir();
    if (dir.isEmpty())
        return false;
    QTest::qWait(settleMs);
    return w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QString posterArt(const QString &name, QColor a, QColor b, QSize size, int fontPx)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 200));
    QFont f;
    f.setPixelSize(fontPx);
    f.setBold(true);
    p.setFont(f);
    // The name sits in the upper part, as a title does on a cover.
    const int inset = fontPx / 3;
    // With fontPx 30 the inset is 10 and the bottom margin 100, which centres the text above the
    // middle.
    p.drawText(img.rect().adjusted(inset, inset, -inset, -fontPx * 10 / 3), Qt::AlignCenter | Qt::TextWordWrap,
               name.toUpper());
    // The painter must let go of the image before it is saved.
    p.end();
    const QString path = QDir(Artwork::_artDir()).filePath(QStringLiteral("shot_%1.jpg").arg(Artwork::_safe(name)));
    img.save(path, "JPG");
    return path;
}

} // namespace vexo::test
