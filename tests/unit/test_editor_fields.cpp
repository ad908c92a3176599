// What the inspector's fields read (numbers as typed, or the reason they are
// refused), the value several sectors share, and where a label beside the
// pointer goes so that it stays whole inside the plan.
#include "document_support.h"
#include "editor/fields.h"
#include "editor/layout.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorFields, ANumberIsTheWholeTextOrItsRefusalSaysWhy) {
    struct Case {
        const char* typed;
        bool whole;
        bool ok;
        // Whole numbers are compared through this float too. In refused rows it is only a filler
        // and is not looked at.
        float value;
        const char* reason;
    };
    const Case cases[] = {
        {"0.5", false, true, 0.5f, ""},
        {" -3 ", false, true, -3.0f, ""},
        {"1e2", false, true, 100.0f, ""},
        {"abc", false, false, 0, "the floor \"abc\" is not a number"},
        {"2m", false, false, 0, "the floor \"2m\" is not a number"},
        {"nan", false, false, 0, "the floor \"nan\" is not a finite number"},
        {"-inf", false, false, 0, "the floor \"-inf\" is not a finite number"},
        {"1e39", false, false, 0, "the floor \"1e39\" is not a finite number"},
        {"", false, false, 0, "the floor is empty: type a number"},
        {"12", true, true, 12.0f, ""},
        {"1.5", true, false, 0, "the floor \"1.5\" is not a whole number"},
        {"4294967296", true, false, 0, "the floor \"4294967296\" does not fit 32 bits"},
        {"abc", true, false, 0, "the floor \"abc\" is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string reason;
        // No row expects -1, so a parser that reports success without storing a number is caught.
        float value = -1.0f;
        int32_t whole = -1;
        // The second argument is the field's name, which the reasons repeat. Rows near the limits
        // show the ranges: 1e39 is beyond the largest float, about 3.4e38, and 4294967296 is 2 to
        // the power 32.
        const bool ok = c.whole ? parse_whole(c.typed, "floor", whole, reason)
                                : parse_number(c.typed, "floor", value, reason);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(reason, c.reason);
        if (ok) {
            EXPECT_EQ(c.whole ? float(whole) : value, c.value);
        }
    }
}

TEST(EditorFields, ALabelThatDoesNotFitEndsInAnEllipsis) {
    // Seven units a byte makes the widths easy to count: 98 allows 14 characters, so 11 of the
    // text and three dots. A text of exactly the width is kept whole, and the dots appear even
    // where they do not fit, as at width 5.
    const auto seven = [](const std::string& t) { return 7.0f * float(t.size()); };
    struct Case {
        const char* text;
        float width;
        const char* shown;
    };
    const Case cases[] = {
        {"steps", 35, "steps"},
        {"ceilings rise with the steps", 98, "ceilings ri..."},
        {"ceilings rise with the steps", 70, "ceiling..."},
        {"split concave outlines", 63, "split..."}, // no space before the dots
        {"floor 0 \u2192 0.25", 70, "floor 0..."},
        {"anything", 5, "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitted_text(c.text, c.width, seven), c.shown) << c.text;
    }
    // A character of several bytes is never cut in two.
    const auto characters = [](const std::string& t) {
        float n = 0;
        for (unsigned char b : t) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and count nothing, so the
            // three-byte arrow is 7 wide. A width of 42 holds six characters: "0", a space, the
            // arrow and three dots.
            n += (b & 0xC0) == 0x80 ? 0.0f : 7.0f;
        }
        return n;
    };
    EXPECT_EQ(fitted_text("0 \u2192 0.25 and more", 42, characters), "0 \u2192...");
}

TEST(EditorFields, SectorsOfDifferentHeightsShowNoValue) {
    const doc::Document d = open_text("[SECTOR]\n"
                                      "1 0 4 0 3\n"
                                      "2 4 4 0.5 3\n"
                                      "[WALL]\n"
                                      "0 0 4 0 0\n4 0 4 4 2\n4 4 0 4 0\n0 4 0 0 0\n"
                                      "4 0 8 0 0\n8 0 8 4 0\n8 4 4 4 0\n4 4 4 0 1\n");
    // The floors are 0 and 0.5, so there is no common value to show; the ceilings are both 3.
    EXPECT_EQ(shared_value(d, {0, 1}, &doc::DocSector::floor), std::nullopt);
    EXPECT_EQ(shared_value(d, {0, 1}, &doc::DocSector::ceiling), 3.0f);
    EXPECT_EQ(shared_value(d, {1}, &doc::DocSector::floor), 0.5f);
    // No sectors at all gives the same empty result as sectors that differ.
    EXPECT_EQ(shared_value(d, {}, &doc::DocSector::floor), std::nullopt);
}

TEST(EditorFields, ALabelBesideThePointerStaysInsideItsArea) {
    // The second pair is a size, so the area spans x 100..400 and y 20..220.
    const Rect plan{{100.0, 20.0}, {300.0, 200.0}};
    struct Case {
        const char* what;
        glm::dvec2 pointer;
        glm::dvec2 size;
        glm::dvec2 at;
    };
    const Case cases[] = {
        {"below and right where it fits", {150, 50}, {80, 20}, {162, 62}},
        {"left of a pointer near the right edge", {380, 50}, {80, 20}, {288, 62}},
        {"above a pointer near the bottom", {150, 210}, {80, 20}, {162, 178}},
        {"against the right edge when neither side fits", {250, 50}, {250, 20}, {146, 62}},
        {"from the top-left when larger than the area", {250, 50}, {400, 300}, {104, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gap to the pointer is 12 and the margin to the edges 4. At x = 380 a label 80 wide
        // flips to 380 - 12 - 80 = 288. One 250 wide fits on neither side of x = 250 and ends at
        // the margin: 400 - 4 - 250 = 146.
        EXPECT_EQ(label_at(plan, c.pointer, c.size, 12.0, 4.0), c.at);
    }
}

} // namespace
