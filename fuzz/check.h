// What the fuzz targets share: turning the fuzzer's bytes into text, and stopping on a broken rule.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer keeps the input that got here; the message says which rule it broke
inline void check(bool holds, const char *rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken rule: %s\n", rule);
        std::abort();
    }
}

// seeds are text files, so the bytes are read as the UTF-8 the browser gets from its widgets
inline QString fuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}
