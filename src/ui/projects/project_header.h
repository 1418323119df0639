// The project page's header card: the project's identity on a tinted card with its avatar as a
// watermark, back and edit buttons, the run and link buttons and, once known, the store ratings.
#pragma once

#include "core/records/projects.h"
#include "services/store_stats_data.h"

#include <QFrame>
#include <optional>

class QLabel;
class QPainter;
class QPushButton;

namespace vexo {

class ChipView;
class FlowLayout;
class GlyphButton;

class ProjectHeaderCard : public QFrame {
    Q_OBJECT
public:
    explicit ProjectHeaderCard(QWidget *parent = nullptr);
    void setProject(const Project &p);
    void setStats(const std::optional<StoreStatsData> &stats);
    void setNarrow(bool narrow);

    // The run button and the link buttons, in order (tests).
    QList<QPushButton *> linkButtons() const;
    QStringList ratingTexts() const;

Q_SIGNALS:
    void backRequested();
    void editRequested();
    void runRequested();
    void linkRequested(QString target);
    void refreshRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void paintCard(QPainter &p) const;
    void fitTexts();
    void rebuildLinks();

    Project m_project;
    bool m_narrow = false;
    GlyphButton *m_back;
    GlyphButton *m_edit;
    QWidget *m_avatar;
    QLabel *m_name;
    ChipView *m_badge;
    QLabel *m_tagline;
    QWidget *m_tagLine;
    FlowLayout *m_tagFlow;
    QWidget *m_linkLine;
    FlowLayout *m_linkFlow;
    QWidget *m_ratingsLine;
    FlowLayout *m_ratingsFlow;
    GlyphButton *m_refresh;
    QWidget *m_textColumn;
};

} // namespace vexo
