#include "map/float_text.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

// This C++ library (the web viewer's) has no std::to_chars for floats: the
// same text made here. The fewest significant digits that read back as the
// value, then printf's fixed or scientific form of them, whichever is
// shorter (fixed on a tie), as to_chars chooses.
std::string floatText(float value) {
    char text[48];
    if (value != value || value - value != 0.0f) { // NaN or infinite
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }
    if (value == 0.0f) {
        return std::signbit(value) ? "-0" : "0";
    }
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
    // "-d.ddde+XX": the digits and the exponent.
    const std::string scientific = text;
    const bool negative = scientific[0] == '-';
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') {
            digits += scientific[i];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string shortE = std::string(negative ? "-" : "") + digits[0];
    if (digits.size() > 1) {
        shortE += "." + digits.substr(1);
    }
    std::snprintf(text, sizeof text, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    shortE += text;
    std::string fixed = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent >= count - 1) {
        fixed += digits + std::string(static_cast<std::size_t>(exponent - count + 1), '0');
    } else {
        fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                 digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return fixed.size() <= shortE.size() ? fixed : shortE;
}

#else

std::string floatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

#endif
