// The entry points of the microphone module (libvexo_audio), shared by the module and the
// recorder that loads it. Qt Multimedia and the sound libraries behind it live in the module
// alone, so that they are mapped only when a recording starts.
#pragma once

class QIODevice;

// 1 when the system has a default audio input, else 0.
using VexoMicHasInput = int (*)();
// 0 when the default input can record signed 16-bit PCM at `sampleRate` Hz with `channels`
// channels, else a VexoMicError value.
using VexoMicCheck = int (*)(int sampleRate, int channels);
// Starts recording the default input as signed 16-bit PCM at `sampleRate` Hz with `channels`
// channels into `sink`. Returns the open microphone, or null with `error` set to one of the
// VexoMicError values.
using VexoMicOpen = void *(*)(QIODevice *sink, int sampleRate, int channels, int *error);
// Pause, go on, and close (which also frees) an open microphone.
using VexoMicControl = void (*)(void *mic);

enum VexoMicError { kVexoMicNoDevice = 1, kVexoMicFormat = 2, kVexoMicOpenFailed = 3 };

inline constexpr char kVexoMicModule[] = "audio";
inline constexpr char kVexoMicHasInput[] = "vexo_mic_has_input";
inline constexpr char kVexoMicCheck[] = "vexo_mic_check";
inline constexpr char kVexoMicOpen[] = "vexo_mic_open";
inline constexpr char kVexoMicSuspend[] = "vexo_mic_suspend";
inline constexpr char kVexoMicResume[] = "vexo_mic_resume";
inline constexpr char kVexoMicClose[] = "vexo_mic_close";
