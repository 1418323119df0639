// The latest-meeting block: the newest meeting and a follow-up draft.
#pragma once

#include "core/records/events.h"
#include "core/records/projects.h"
#include "core/records/tracking.h"
#include "services/store_stats.h"
#include "ui/dashboard/blocks/self_block.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/view_kit.h"

#include <QJsonArray>
#include <QTimer>
#include <QWidget>

namespace vexo {

class LatestMeetingBlock : public SelfBlock {
    Q_OBJECT
public:
    explicit LatestMeetingBlock(QWidget *parent = nullptr);
    void show(std::optional<Meeting> m);
    static QString draftPrompt(const Meeting &m);

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    std::optional<Meeting> m_meeting;
};

} // namespace vexo
