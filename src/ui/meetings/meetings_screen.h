// The meetings section: the header with the count and the record controls, then the empty
// state, or the list (alone on narrow windows or without a selection) beside the selected
// meeting's detail. The state object holds the data and the recording; this view draws it.
#pragma once

#include "services/audio_recorder.h"

#include <QWidget>
#include <memory>

class QLabel;
class QStackedWidget;

namespace vexo {

class MeetingDetail;
class ScreenBinding;
class MeetingListView;
class MeetingsEmpty;
class MeetingsState;
class RecordControls;

class MeetingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MeetingsScreen(QWidget *parent = nullptr);
    explicit MeetingsScreen(std::unique_ptr<AudioRecorder> recorder, QWidget *parent = nullptr);
    ~MeetingsScreen() override;

    static constexpr int kListWidth = 300;
    static constexpr int kGap = 14;

    enum class Page { loading, failed, empty, list };
    Page page() const;
    MeetingsState *state() const { return m_state; }
    ScreenBinding *binding() const { return m_binding; }
    RecordControls *controls() const { return m_controls; }
    MeetingListView *list() const { return m_list; }
    MeetingDetail *detail() const { return m_detail; }
    MeetingsEmpty *emptyState() const { return m_empty; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void apply();
    // Dialog flows of the detail pane.
    QCoro::Task<> renameFlow(qint64 id);
    QCoro::Task<> deleteFlow(qint64 id);

    MeetingsState *m_state;
    ScreenBinding *m_binding;
    QLabel *m_count;
    RecordControls *m_controls;
    QStackedWidget *m_body;
    QLabel *m_loading;
    QLabel *m_failed;
    MeetingsEmpty *m_empty;
    QWidget *m_split;
    MeetingListView *m_list;
    MeetingDetail *m_detail;
    bool m_mobile = false;
};

} // namespace vexo
