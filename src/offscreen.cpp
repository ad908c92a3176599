/*
 * Both functions return false and leave a reason in the caller's string.
 */
#include "offscreen.h"

bool makeOffscreenContext(std::string& error) {
    error = "not built yet";
    return false;
}

bool renderShot(const ShotView&, std::vector<unsigned char>&, std::string& error) {
    error = "not built yet";
    return false;
}
