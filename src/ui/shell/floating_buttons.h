// The round buttons that float over the content's bottom right corner: the assistant's button
// and, while a focus session runs, the pill with its remaining time.
#pragma once

#include <QAbstractButton>
#include <QString>

class QFontMetrics;
class QPainter;

namespace vexo {

class AssistantFab : public QAbstractButton {
public:
    explicit AssistantFab(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void paintFace(QPainter &p) const; // also what the shadow is cast by
    bool m_shadowed = false;
};

// Taps open Focus; a lock glyph follows the time when the session holds a profile.
class FocusPill : public QAbstractButton {
public:
    explicit FocusPill(QWidget *parent = nullptr);
    // Takes the focus timer's state and resizes to fit it.
    void sync();
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void paintFace(QPainter &p) const; // also what the shadow is cast by
    bool m_running = false;
    bool m_locked = false;
    QString m_label;
};

// Puts the assistant's button `corner` px above the area's bottom edge and the pill above it.
void placeFloatingButtons(const QSize &area, int corner, AssistantFab *fab, FocusPill *pill);

} // namespace vexo
