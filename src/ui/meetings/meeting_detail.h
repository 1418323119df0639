// The selected meeting: title with rename and delete, start, length and project picker, the
// transcribe and hand-off buttons, and the transcript (or why there is none).
#pragma once

#include "core/records/events.h"
#include "core/records/projects.h"

#include <QList>
#include <QRgb>
#include <QWidget>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QToolButton;
class QStackedWidget;

namespace vexo {

class ElideLabel;
class Spinner;

class MeetingDetail : public QWidget {
    Q_OBJECT
public:
    explicit MeetingDetail(QWidget *parent = nullptr);

    // `full` is the meeting with its transcript; before it has been read, `fromList` stands in
    // and the transcript area says it is loading.
    void showMeeting(const Meeting &fromList, const std::optional<Meeting> &full, bool transcribed,
                     const QList<Project> &projects, bool busy);

Q_SIGNALS:
    void renameAsked(qint64 id);
    void deleteAsked(qint64 id);
    void transcribeAsked(qint64 id);
    void draftAsked(qint64 id);
    void projectPicked(qint64 id, std::optional<qint64> projectId);

private:
    std::optional<qint64> m_id;
    ElideLabel *m_title;
    QToolButton *m_rename;
    QToolButton *m_delete;
    QLabel *m_when;
    QLabel *m_length;
    QComboBox *m_project;
    Spinner *m_spinner;
    QPushButton *m_transcribe;
    QPushButton *m_draft;
    QLabel *m_caption;
    QTextBrowser *m_text;
    QLabel *m_placeholder;
    QString m_shownTranscript;
    QList<std::pair<qint64, QString>> m_projectEntries; // in the picker, after "No project"
    QRgb m_projectMuted = 0;                            // the colour "No project" was given
    bool m_filling = false;
};

} // namespace vexo
