// The one segmented control: joined segments, at most one selected (none when the owner's value
// matches no segment). A press says which segment was picked; the owner sets the selection, so a
// press that the owner refuses changes nothing on screen.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

namespace vexo {

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        Segment() = default;
        Segment(QString value, QString label, QString glyph = {}, QString tooltip = {})
            : value(std::move(value)), label(std::move(label)), glyph(std::move(glyph)), tooltip(std::move(tooltip))
        {
        }
        QString value;
        QString label;   // "" for a glyph-only segment
        QString glyph;   // "" for a label-only segment
        QString tooltip; // "" for none
    };
    // How the segments are drawn; each place keeps the size it was designed at.
    struct Look {
        enum class Fill {
            Deep,   // selected on purpleDeep with white ink
            Purple, // selected on purple with white ink
            Soft,   // selected on purple at 45 % with a purpleHi border; the others transparent
        };
        int height = 32; // 0: as tall as the padding makes it
        int radius = 8;
        double fontPx = 12.5;
        int weightOn = QFont::DemiBold;
        int weightOff = QFont::DemiBold;
        int iconPx = 16;
        int glyphOnlyWidth = 40;
        Fill fill = Fill::Deep;
        bool textInk = false;     // labels in the body text colour whether selected or not
        bool sharedEdges = false; // neighbours share one border line
        bool hoverBorder = false;
        QString padding = QStringLiteral("0 12px");
    };
    SegmentedControl(QList<Segment> segments, const Look &look, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const { return m_value; }
    QString selected() const;  // "" when no segment is
    int selectedIndex() const; // -1 when no segment is
    void setIndex(int i) { setValue(m_segments.value(i).value); }
    void setLabel(int i, const QString &label);
    QToolButton *segment(int i) const { return m_buttons.value(i); }
    int count() const { return int(m_buttons.size()); }
    // Whether pressing the selected segment again says so (for an owner that acts on every press).
    void setRepeatPicks(bool on) { m_repeat = on; }

Q_SIGNALS:
    void chosen(QString value);
    void picked(int index);

private:
    void restyle();

    QList<Segment> m_segments;
    Look m_look;
    QList<QToolButton *> m_buttons;
    QString m_value;
    bool m_repeat = false;
};

} // namespace vexo
