#include "ui/assistant/assistant_data.h"
#include "core/tables.h"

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
    // The chat list shows each chat's count of messages; whether a key is stored decides what the
    // screen offers.
    return {{kAiProvider.change(), kAiModel.change(), kAiBase.change(), kAiKey.change(), table::kAiChats,
             table::kAiMessages},
            false,
            [](LiveReload::Ticket) { return loadAssistant(); }};
}

} // namespace vexo
