// A built-in exercise's two pictures (start and end of the movement) as a small loop that flips
// between them at a fixed interval with a short cross-fade. A frame that can't be read leaves
// an empty box of the same size.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

namespace vexo {

class ExerciseFrames : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    struct Options {
        std::optional<int> size;
        std::optional<int> width;
        Fit fit = Fit::cover;
        bool animate = true;
        int interval = 900; // ms
        int radius = 7;
    };
    ExerciseFrames(const QString &asset, const Options &options, QWidget *parent = nullptr);

    // The resource of one frame (0 = start, 1 = end).
    static QString path(const QString &asset, int frame);
    // The frame's picture scaled to `size` with `fit`; null when it can't be read. Cached.
    static QPixmap framePixmap(const QString &asset, int frame, const QSize &size, Fit fit, qreal dpr);

    void setAsset(const QString &asset);   // back to frame 0, the timer keeps running
    void setAnimate(bool animate);         // restarts or stops the timer
    void setInterval(int ms);              // restarts the timer, keeps the frame
    bool frame() const { return m_frame; } // false = frame 0
    bool timerActive() const { return m_timer.isActive(); }
    QString asset() const { return m_asset; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void start();
    void flip();

    QString m_asset;
    Options m_o;
    bool m_frame = false;
    QTimer m_timer;
    QVariantAnimation m_fade;
    // The two frames as last painted, cut to the corners, with what they were made for: a
    // repaint at the same size draws them without looking them up again.
    QPixmap m_shown[2];
    QString m_shownAsset;
    QSize m_shownSize;
    qreal m_shownDpr = 0;
};

} // namespace vexo
