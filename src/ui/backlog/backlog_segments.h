// A row of joined segments, one selectable at a time and none when the owner's value matches
// no segment; the selected one is filled with the deep purple. Used for the hub's tab picker
// (glyph and label) and poster-size picker (glyph only, with a tooltip).
#pragma once

#include <QWidget>

class QToolButton;

namespace vexo {

class BacklogSegments : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString value;
        QString glyph;
        QString label;   // "" for a glyph-only segment
        QString tooltip; // "" for none
    };
    explicit BacklogSegments(QList<Segment> segments, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString selected() const; // "" when no segment is
    void setLabel(int i, const QString &label);
    QToolButton *segment(int i) const { return m_buttons.value(i); }
    int count() const { return int(m_buttons.size()); }

Q_SIGNALS:
    void chosen(QString value);

private:
    void restyle();

    QList<Segment> m_segments;
    QList<QToolButton *> m_buttons;
    QString m_value;
};

} // namespace vexo
