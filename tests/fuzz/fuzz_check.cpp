// sectormap check's analysis on arbitrary bytes. Its promise is checked on
// every input: it reports an error exactly when the viewer's loader refuses
// the same bytes, and a map that loads it reads into the same tables (abort
// otherwise).
#include "fuzz_input.h"
#include "map/check.h"
#include "map/map.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = "fuzz.map";
    FILE* file = openBytes(data, size);
    MapCheck check;
    std::string reason;
    // A stream over memory always reads.
    require(check_map_stream(file, path, check, reason));
    std::fclose(file);

    // The viewer loads once, into tables that are zero at program start.
    MapState map{};
    file = openBytes(data, size);
    std::string message;
    const bool loaded = load_map_stream(map, file, path, message);
    std::fclose(file);
    require((check.count(Severity::Error) > 0) == !loaded);
    if (loaded) {
        require(same_tables(check.map, map));
    }

    std::size_t length = 0;
    for (const Diagnostic& diagnostic : check.diagnostics) {
        require(diagnostic.line >= 1);
        length += format_diagnostic(path, diagnostic).size();
    }
    length += format_summary(check).size();
    require(length > 0);
    return 0;
}
