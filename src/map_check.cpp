/*
 * Tallies the diagnostics a check has gathered, while the remaining functions give fixed answers.
 */
#include "map_check.h"

// Walks the list anew on each call, so the count follows later changes to diagnostics; an empty
// list gives 0.
std::size_t MapCheck::count(Severity severity) const {
    std::size_t n = 0;
    for (const Diagnostic& d : diagnostics) {
        n += d.severity == severity ? 1 : 0;
    }
    return n;
}

bool check_map_stream(FILE*, const char*, MapCheck&, std::string& reason) {
    reason = "not built yet";
    return false;
}

bool check_map(const char*, MapCheck&, std::string& reason) {
    reason = "not built yet";
    return false;
}

std::string format_diagnostic(const char*, const Diagnostic&) {
    return "";
}

std::string format_summary(const MapCheck&) {
    return "";
}
