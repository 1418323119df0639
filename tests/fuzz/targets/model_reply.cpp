// A model service's reply body: the first byte picks the service (Anthropic, OpenAI-compatible,
// Ollama), the rest is the body. Whatever it holds, the reply is read into a turn or refused with
// an exception the session shows, never a crash; a turn's text splits into answer and reasoning.
#include "ai/anthropic_provider.h"
#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "ai/reply_text.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString input = QString::fromUtf8(body);
    AiTurn turn;
    try {
        switch (data[0] % 3) {
        case 0:
            turn = AnthropicProvider::read(body);
            break;
        case 1:
            turn = OpenAiProvider::read(body);
            break;
        default:
            turn = OllamaProvider::read(body);
            break;
        }
    } catch (const std::exception &) {
        return 0;
    }
    for (const AiToolCall &call : turn.toolCalls)
        (void)call.input.dump();
    const ReplyText split = ReplyText::split(turn.text);
    (void)split;
    (void)ReplyText::from(input, std::nullopt);
    return 0;
}
