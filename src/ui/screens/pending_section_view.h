// The view of a section whose screen is not part of this build yet: the section's title and
// icon over a short note, so it reads as a deliberate placeholder and not as a broken page.
#pragma once

#include <QWidget>

namespace vexo {

class PendingSectionView : public QWidget {
    Q_OBJECT
public:
    // index: 0..16 a section, 17 Settings.
    explicit PendingSectionView(int index, QWidget *parent = nullptr);
    int viewIndex() const { return m_index; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    int m_index;
};

} // namespace vexo
