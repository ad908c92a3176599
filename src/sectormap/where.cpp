// where: the sector under a map point.
#include "command.h"

#include "map/float_text.h"
#include "map/map.h"

#include <string>

int runWhere(const Options& o) {
    MapState map{};
    std::string reason;
    if (!loadUsableMap(o.map, map, reason)) {
        return fail(reason);
    }
    const int slot = get_sector_at(map, o.x, o.z);
    std::string answer = std::to_string(slot);
    // A negative slot means no sector holds the point (-1): the answer is then that bare number,
    // and the command still succeeds, as only a failed load or a failed write goes through fail.
    if (slot >= 0) {
        const Sector& s = map.sectors.items[slot];
        answer += " floor " + floatText(s.floor_height) + " ceiling " + floatText(s.ceiling_height);
    }
    std::string error;
    if (!emit(o.output, answer + "\n", {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
