// The assistant's and the transcription service's settings: each key with its default, spelled
// here once. A connection belongs to the device that can reach it: the chosen service, its models
// and addresses are this device's own (a synced service or model without the key or address that
// works with it left the other device with no model), and the keys live in the credential store.
// Exports still carry the service and the models, as older peers and files expect.
#pragma once

#include "core/settings/setting.h"

namespace vexo {

inline constexpr char kAiProviderKey[] = "ai_provider";
inline constexpr char kAiDefaultProvider[] = "ollama";
inline constexpr char kAiModelKeyPrefix[] = "ai_model_"; // + service
inline constexpr char kAiKeyKeyPrefix[] = "ai_key_";     // + service
inline constexpr char kAiBaseKeyPrefix[] = "ai_base_";   // + service

inline constexpr char kSttBaseKey[] = "stt_base";
inline constexpr char kSttDefaultBase[] = "https://api.openai.com/v1";
inline constexpr char kSttKeyKey[] = "stt_key";
inline constexpr char kSttModelKey[] = "stt_model";
inline constexpr char kSttDefaultModel[] = "whisper-1";
inline constexpr char kSttLanguageKey[] = "stt_language";

namespace assistant_settings {
using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kAiProviderKey, kAiDefaultProvider, Scope::DeviceLocal},
    {kSttBaseKey, kSttDefaultBase, Scope::DeviceLocal},
    {kSttKeyKey, nullptr, Scope::Secret},
    {kSttModelKey, kSttDefaultModel, Scope::DeviceLocal},
    {kSttLanguageKey, nullptr, Scope::Synced},
};
inline constexpr settings::Family kFamilies[] = {
    {kAiModelKeyPrefix, Scope::DeviceLocal},
    {kAiKeyKeyPrefix, Scope::Secret},
    {kAiBaseKeyPrefix, Scope::DeviceLocal},
};
} // namespace assistant_settings

} // namespace vexo
