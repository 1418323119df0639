#include "ui/assistant/assistant_data.h"

namespace vexo {

QCoro::Task<AssistantLoad> loadAssistant()
{
    AssistantLoad l;
    l.settings = co_await AiSettings::load();
    l.chats = co_await ChatStore::list();
    co_return l;
}

SectionLoader<AssistantLoad> assistantLoader()
{
    return {{kAiProvider.change(), kAiModel.change(), kAiBase.change(), QStringLiteral("ai_chats")},
            false,
            [](LiveReload::Ticket) { return loadAssistant(); }};
}

} // namespace vexo
