// What the assistant section reads when it opens, without widgets: the model settings and the
// list of past chats.
#pragma once

#include "ai/ai_settings.h"
#include "ai/chat_store.h"
#include "ui/kit/section_loader.h"

#include <QList>

namespace vexo {

struct AssistantLoad {
    AiSettings settings;
    QList<ChatSummary> chats;
};
QCoro::Task<AssistantLoad> loadAssistant();
// The section's loader: it reads again when the model settings or the stored chats change
// from elsewhere (the section keeps its own list up to date after its own writes).
SectionLoader<AssistantLoad> assistantLoader();

} // namespace vexo
