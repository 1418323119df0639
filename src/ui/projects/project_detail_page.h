// The page of one project that the section shows in place of the grid: for now its header
// (avatar, name, status, category, tagline, links and run button) with back and edit actions;
// the project's notes, to-dos, files and builds join it later.
#pragma once

#include "ui/projects/projects_data.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace vexo {

class ProjectDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDetailPage(QWidget *parent = nullptr);
    void setProject(const Project &p, int openCount, const QString &catLabel, const QColor &catColor);
    const Project &project() const { return m_project; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *editButton() const { return m_edit; }
    QLabel *nameLabel() const { return m_name; }

Q_SIGNALS:
    void backRequested();
    void editRequested();
    void runRequested();
    void linkRequested(QString target);

private:
    Project m_project;
    QPushButton *m_back;
    QPushButton *m_edit;
    QWidget *m_avatar;
    QLabel *m_name;
    QWidget *m_badges;
    QLabel *m_tagline;
    QLabel *m_counts;
    QHBoxLayout *m_links;
};

} // namespace vexo
