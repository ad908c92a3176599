// What the targets share: the input bytes as a stream, and a quiet stdout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The loaders print their complaints; libFuzzer reports on stderr, so only
// the programs' own messages go.
inline void silenceStdout() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
}

// A read-only stream over exactly the input's bytes, NULs included; libFuzzer
// may hand an empty input a null pointer, which fmemopen does not take.
inline FILE* openBytes(const uint8_t* data, size_t size) {
    static uint8_t empty[1];
    void* bytes = size == 0 ? empty : const_cast<uint8_t*>(data);
    FILE* file = fmemopen(bytes, size, "r");
    if (file == nullptr) {
        std::abort();
    }
    return file;
}
