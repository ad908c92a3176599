// Heights moved by a step, and typed values (tables: see operation_table.h).
#include "operation_table.h"

#include "document/heights.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace operation_table;
using doc::Surface;

const std::vector<glm::vec2> ROOM = square(0, 0); // over the start point (1, 1)
const std::vector<glm::vec2> EAST = square(2, 0); // shares ROOM's east wall
// Portals count sectors from 1, and 0 is a plain wall: ROOM's second wall leads to 2 and EAST's
// last wall back to 1. Moving heights must leave corners and portals alone, so the successful
// cases with two rooms all expect this layout.
const char* const BOTH = "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n";

// Sectors are given as indices from 0, while layouts and reasons number them from 1: index 4 is
// refused as "sector 5". The arguments are captured by value because the operation runs after this
// function has returned.
auto shift(std::vector<std::size_t> sectors, Surface surface, float by) {
    return [=](Document& d) { return doc::shift_heights(d, sectors, surface, by); };
}

TEST(DocumentHeights, ShiftByAStep) {
    // Drawn rooms start with floor 0 and ceiling 4, which the expected heights build on: moving
    // both surfaces of EAST by -0.5 gives -0.5/3.5. Equal heights are refused too, so raising a
    // floor by 4 fails at 4 against 4. The step's text names a count only when more than one
    // sector moves, and a sector listed twice counts once.
    run({
        {"two floors up a step",
         {ROOM, EAST},
         shift({0, 1}, Surface::floor, 0.25f),
         BOTH,
         nullptr,
         "raise floors of 2 sectors by 0.25",
         "0.25/4 0.25/4"},
        {"a ceiling down",
         {ROOM, EAST},
         shift({1}, Surface::ceiling, -1),
         BOTH,
         nullptr,
         "lower ceiling by 1",
         "0/4 0/3"},
        {"both: the sector moves down",
         {ROOM, EAST},
         shift({1}, Surface::both, -0.5f),
         BOTH,
         nullptr,
         "lower sector by 0.5",
         "0/4 -0.5/3.5"},
        {"both of two sectors",
         {ROOM, EAST},
         shift({1, 0}, Surface::both, 2),
         BOTH,
         nullptr,
         "raise 2 sectors by 2",
         "2/6 2/6"},
        {"a sector selected twice moves once",
         {ROOM},
         shift({0, 0}, Surface::floor, 1),
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n",
         nullptr,
         "raise floor by 1",
         "1/4"},
        {"a floor up to its ceiling",
         {ROOM, EAST},
         shift({0, 1}, Surface::floor, 4),
         nullptr,
         "sector 1's ceiling 4 would be at or below its floor 4"},
        {"a ceiling down through its floor",
         {ROOM},
         shift({0}, Surface::ceiling, -5),
         nullptr,
         "sector 1's ceiling -1 would be at or below its floor 0"},
        {"a step of 0", {ROOM}, shift({0}, Surface::floor, 0), nullptr, "the step is 0"},
        {"a step that is no number",
         {ROOM},
         shift({0}, Surface::floor, NAN),
         nullptr,
         "the step is not a finite number"},
        {"nothing selected",
         {ROOM},
         shift({}, Surface::floor, 1),
         nullptr,
         "no sector is selected"},
        {"no such sector",
         {ROOM},
         shift({4}, Surface::floor, 1),
         nullptr,
         "sector 5 does not exist"},
    });
}

TEST(DocumentHeights, ARefusalForOneSectorChangesNoneOfThem) {
    Document d = drawn({ROOM, EAST});
    // Only sector 2's ceiling is set, to 1; the empty optional leaves its floor at 0. Raising both
    // floors by 1 then suits sector 1 (1/4) but not sector 2 (1/1). The failing sector is listed
    // last, so a shift that wrote heights as it went would be caught with sector 1 already
    // changed.
    ASSERT_TRUE(doc::set_heights(d, {1}, std::nullopt, 1.0f).ok);
    const Document before = d;
    const Result r = doc::shift_heights(d, {0, 1}, Surface::floor, 1);
    EXPECT_EQ(r.reason, "sector 2's ceiling 1 would be at or below its floor 1");
    EXPECT_TRUE(d == before);
    // Adding FLT_MAX to this ceiling overflows to infinity, while sector 2's ceiling of 1 stays
    // finite under the same step. The list {1, 0} again names the sector that can move first.
    ASSERT_TRUE(doc::set_heights(d, {0}, std::nullopt, FLT_MAX).ok);
    const Document high = d;
    EXPECT_EQ(doc::shift_heights(d, {1, 0}, Surface::ceiling, FLT_MAX).reason,
              "sector 1's heights would go beyond the range of numbers");
    EXPECT_TRUE(d == high);
}

TEST(DocumentHeights, TypedValues) {
    struct Parse {
        const char* text;
        bool parses;
        bool relative;
        float value;
    };
    // A leading sign makes the value a change to the present height; "=" in front makes it a
    // height to set, which is how a negative height is typed: "-1" lowers by 1, "=-0.5" sets -0.5.
    // Forms that strtof would take, such as "inf", "nan" and "0x10", must be refused, and so must
    // "1e40", which is beyond the largest float, about 3.4e38.
    const Parse cases[] = {
        {"2", true, false, 2},     {"+0.25", true, true, 0.25f},  {"-1", true, true, -1},
        {"  -1 ", true, true, -1}, {"=-0.5", true, false, -0.5f}, {"= 3", true, false, 3},
        {"=+1", true, false, 1},   {"1e2", true, false, 100},     {"-1e-1", true, true, -0.1f},
        {".5", true, false, 0.5f}, {"", false, false, 0},         {"+", false, false, 0},
        {"=", false, false, 0},    {"abc", false, false, 0},      {"1.2.3", false, false, 0},
        {"--1", false, false, 0},  {"1 2", false, false, 0},      {"e5", false, false, 0},
        {"inf", false, false, 0},  {"nan", false, false, 0},      {"0x10", false, false, 0},
        {"1e40", false, false, 0}, {"2m", false, false, 0},
    };
    for (const Parse& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<doc::HeightValue> v = doc::parse_height_value(c.text);
        // The values beside a text that must not parse are fillers and are not compared.
        ASSERT_EQ(v.has_value(), c.parses);
        if (v) {
            EXPECT_EQ(v->relative, c.relative);
            EXPECT_EQ(v->value, c.value);
        }
    }
    // Applies the text to both sectors. The parsed value is dereferenced unchecked, so only texts
    // that parse may be passed, even in cases that expect a refusal.
    auto apply = [](Surface surface, const char* text) {
        return [=](Document& d) {
            return doc::apply_height_value(d, {0, 1}, surface, *doc::parse_height_value(text));
        };
    };
    // The first case raises sector 2's floor to 1 beforehand, so "+0.25" has to give 0.25 and
    // 1.25: a change works from each sector's own height. The step compared is that of the second
    // operation, since `then` returns its result. Capturing by reference works because `run`
    // finishes before `apply` goes out of scope.
    run({
        {"a change to each floor",
         {ROOM, EAST},
         [&](Document& d) {
             return then(doc::shift_heights(d, {1}, Surface::floor, 1),
                         [&] { return apply(Surface::floor, "+0.25")(d); });
         },
         BOTH,
         nullptr,
         "raise floors of 2 sectors by 0.25",
         "0.25/4 1.25/4"},
        {"one ceiling for all",
         {ROOM, EAST},
         apply(Surface::ceiling, "3"),
         BOTH,
         nullptr,
         "set ceiling of 2 sectors",
         "0/3 0/3"},
        {"a negative floor for all",
         {ROOM, EAST},
         apply(Surface::floor, "=-0.5"),
         BOTH,
         nullptr,
         "set floor of 2 sectors",
         "-0.5/4 -0.5/4"},
        {"both moved by a change",
         {ROOM, EAST},
         apply(Surface::both, "-1"),
         BOTH,
         nullptr,
         "lower 2 sectors by 1",
         "-1/3 -1/3"},
        {"both set to one number",
         {ROOM, EAST},
         apply(Surface::both, "2"),
         nullptr,
         "one number cannot be both the floor and the ceiling"},
        {"a change through the ceiling",
         {ROOM, EAST},
         apply(Surface::floor, "+4"),
         nullptr,
         "sector 1's ceiling 4 would be at or below its floor 4"},
    });
}

} // namespace
