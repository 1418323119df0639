// The assistant's and the transcription service's settings: each key with its default, spelled
// here once. A connection belongs to the device that can reach it: the chosen service, its models
// and addresses are this device's own (a synced service or model without the key or address that
// works with it left the other device with no model), and the keys live in the credential store.
// Exports still carry the service and the models, as older peers and files expect.
#pragma once

#include "core/settings/setting.h"

namespace vexo {

inline constexpr char kAiDefaultProvider[] = "ollama";
inline constexpr char kSttDefaultBase[] = "https://api.openai.com/v1";
inline constexpr char kSttDefaultModel[] = "whisper-1";

// The chosen service; a name no service answers to reads as the default.
inline constexpr settings::Setting<QString> kAiProvider{"ai_provider", kAiDefaultProvider,
                                                        settings::Scope::DeviceLocal};
// Per service: "ai_model_" + service, "ai_key_" + service (a secret), "ai_base_" + service.
inline constexpr settings::Family<QString> kAiModel{"ai_model_", nullptr, settings::Scope::DeviceLocal};
inline constexpr settings::Family<QString> kAiKey{"ai_key_", nullptr, settings::Scope::Secret};
inline constexpr settings::Family<QString> kAiBase{"ai_base_", nullptr, settings::Scope::DeviceLocal};

// A blank address or model reads as the default.
inline constexpr settings::Setting<QString> kSttBase{"stt_base", kSttDefaultBase, settings::Scope::DeviceLocal,
                                                     settings::kBlankIsDefault};
inline constexpr settings::Setting<QString> kSttKey{"stt_key", nullptr, settings::Scope::Secret};
inline constexpr settings::Setting<QString> kSttModel{"stt_model", kSttDefaultModel, settings::Scope::DeviceLocal,
                                                      settings::kBlankIsDefault};
inline constexpr settings::Setting<QString> kSttLanguage{"stt_language", nullptr, settings::Scope::Synced};

namespace assistant_settings {
inline constexpr settings::KeyRow kTable[] = {kAiProvider, kSttBase, kSttKey, kSttModel, kSttLanguage};
inline constexpr settings::FamilyRow kFamilies[] = {kAiModel, kAiKey, kAiBase};
} // namespace assistant_settings

} // namespace vexo
