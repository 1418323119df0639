// The latest-meeting block: the newest meeting and a follow-up draft.
#pragma once

#include "core/records/events.h"
#include "ui/dashboard/blocks/column_block.h"

#include <QWidget>

namespace vexo {

class LatestMeetingBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit LatestMeetingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(std::optional<Meeting> m);
    static QString draftPrompt(const Meeting &m);

protected:
    void rebuild() override;

private:
    std::optional<Meeting> m_meeting;
};

} // namespace vexo
