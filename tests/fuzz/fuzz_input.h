// What every fuzz target shares: stored text arrives from SQLite as UTF-8 bytes, possibly
// invalid, so each target decodes the input the way a row read does.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vexo::fuzz {

inline QString storedText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken invariant is a finding like a crash: print what failed and abort so that libFuzzer
// keeps the input.
[[noreturn]] inline void fail(const char *what, const QString &input)
{
    std::fprintf(stderr, "invariant broken: %s\ninput: %s\n", what, input.toUtf8().constData());
    std::abort();
}

} // namespace vexo::fuzz

#define FUZZ_CHECK(cond, input)                                                                                        \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::vexo::fuzz::fail(#cond, input);                                                                          \
    } while (0)
