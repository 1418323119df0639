// Joined segments, one selected at a time, without a check mark: "Movie" / "Series" in the poster
// picker and the editor. The selected one is filled with the deep purple.
#pragma once

#include <QWidget>

class QToolButton;

namespace vexo {

class KindSwitch : public QWidget {
    Q_OBJECT
public:
    // Each segment: its value, its label and an optional glyph.
    struct Segment {
        QString value, label, glyph;
    };
    KindSwitch(QList<Segment> segments, int height, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const { return m_value; }
    QToolButton *segment(int i) const { return m_buttons.value(i); }

Q_SIGNALS:
    void chosen(QString value);

private:
    void restyle();

    QList<Segment> m_segments;
    QList<QToolButton *> m_buttons;
    QString m_value;
};

} // namespace vexo
