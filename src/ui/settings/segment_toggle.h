// Two segments side by side, one of them selected: drawn on purpleDeep, the other on bg2, both
// with a border in the line colour and no check mark. The caller sets the selection.
#pragma once

#include <QWidget>

class QPushButton;

namespace vexo {

class SegmentToggle : public QWidget {
    Q_OBJECT
public:
    // `icons` may be empty (labels only); glyph names of the icon font otherwise.
    SegmentToggle(const QString &first, const QString &second, const QString &firstIcon = {},
                  const QString &secondIcon = {}, QWidget *parent = nullptr);
    int selected() const { return m_selected; }
    void setSelected(int index);
    QPushButton *segment(int i) const { return i == 0 ? m_first : m_second; }

Q_SIGNALS:
    // A segment was pressed; picking the selected one again says nothing.
    void picked(int index);

private:
    void restyle();
    QPushButton *m_first;
    QPushButton *m_second;
    QString m_icons[2];
    int m_selected = 0;
};

} // namespace vexo
