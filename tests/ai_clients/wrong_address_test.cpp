// A base address that reaches something other than a model service: the sentence says which
// address answered, and a 404 names the address beside the model.
#include "ai/anthropic_provider.h"
#include "ai/ollama_provider.h"
#include "ai/openai_provider.h"
#include "client_test_util.h"
#include "support/case_name.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Points each of the three providers at a server that answers wrongly or at another path, and
// checks the sentence the user would see. A row gives the address the client gets and, separately,
// the path the server answers; where the two do not fit together, the client runs into the
// server's 404.
struct WrongAddress {
    const char *name;
    const char *client; // "openai", "ollama" or "anthropic"
    const char *path;   // where the client is pointed, after the server's address
    const char *answerPath;
    int status;
    const char *contentType;
    const char *body;
    const char *sentence; // %1: the address the client was pointed at
};

// Found by GoogleTest through the argument type; without it, a failing row would be printed as raw
// bytes.
void PrintTo(const WrongAddress &c, std::ostream *os) { *os << c.name; }

class WrongAddresses : public ::testing::TestWithParam<WrongAddress> {};

TEST_P(WrongAddresses, SayWhichAddressAnswered)
{
    const WrongAddress &c = GetParam();
    RecordingServer server;
    // Replies only at answerPath; the server answers any other path with a 404.
    server.answer(c.answerPath, {c.status, c.contentType, c.body, false});
    const QString address = server.base(QString::fromLatin1(c.path));
    std::unique_ptr<AiProvider> provider;
    const QString client = QString::fromLatin1(c.client);
    // The constructors take the address in different positions, and all of the arguments are
    // strings, so a swap would still compile.
    if (client == QLatin1String("openai"))
        provider = std::make_unique<OpenAiProvider>(QStringLiteral("sk"), address, QStringLiteral("gpt-x"));
    else if (client == QLatin1String("ollama"))
        provider = std::make_unique<OllamaProvider>(address, QStringLiteral("llama-x"));
    else
        provider = std::make_unique<AnthropicProvider>(QStringLiteral("k"), QStringLiteral("claude-x"), address);
    // The port changes from run to run, so the address is filled in here. Using replace() instead
    // of arg() also works for a sentence without the marker.
    EXPECT_EQ(sendError(*provider), QString::fromUtf8(c.sentence).replace(QStringLiteral("%1"), address));
}

const char *kPage = "<!DOCTYPE html><html><body>It works!</body></html>";
const char *kNotService = "The server at %1 answered, but not as a model service (its reply is not JSON). Check the "
                          "address in Settings.";

// In the row pointed at /api, the answer waits at /v1/chat/completions, so the request misses it
// and the 404 sentence names both model and address. The Ollama row at /x works the same way. The
// Anthropic row ends in /v1/messages and is answered at exactly that path, so the client must not
// append it twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongAddresses,
    ::testing::Values(
        WrongAddress{"OpenAiAtAWebServer", "openai", "", "/chat/completions", 200, "text/html", kPage, kNotService},
        WrongAddress{"OpenAiGivenAJsonList", "openai", "/v1", "/v1/chat/completions", 200, "application/json", "[1,2]",
                     kNotService},
        WrongAddress{"OpenAiWithoutItsVersionPath", "openai", "/api", "/v1/chat/completions", 200, "application/json",
                     "{}", "No such model: \"gpt-x\" at %1. Pick another in Settings, or check the address there."},
        WrongAddress{"OllamaAtAWebServer", "ollama", "", "/api/chat", 200, "text/html", kPage, kNotService},
        WrongAddress{"OllamaAtAnotherPort", "ollama", "/x", "/api/chat", 200, "application/json", "{}",
                     "Ollama at %1 does not have \"llama-x\". Run: ollama pull llama-x"},
        WrongAddress{"AnthropicBehindAPortal", "anthropic", "/v1/messages", "/v1/messages", 200, "text/html", kPage,
                     "The server at %1 answered, but not as a model service (its reply is not JSON)."}),
    vexo::test::caseName);

} // namespace
