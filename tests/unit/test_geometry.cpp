/*
 * Checks the polygon overlap and clipping functions on small outlines whose answers can be worked
 * out by hand. A table of outline pairs feeds one parameterised test, which measures each pair in
 * both orders and once more with the first outline reversed. Two further tests look at what the
 * areas alone can't show: the point returned with an overlap, and the winding and bounds of a
 * clipped piece.
 */
#include "map/geometry.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs counter-clockwise with y up, provided x0 < x1 and y0 < y1; corners 0 and 2 are then the
// lowest and the highest.
Outline box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Outline reversed(Outline o) {
    std::reverse(o.begin(), o.end());
    return o;
}

// An L: the 4 x 4 box without its top-right 2 x 2 quarter, from its inner
// corner (2, 2), whose fan covers it exactly.
const Outline L_FROM_INNER_CORNER = {{2, 2}, {2, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 2}};
// The same L from (4, 2): the fan's first triangle lies in the notch, wound
// the other way, and the later ones overhang the notch by as much.
const Outline L_FROM_OUTER_CORNER = {{4, 2}, {2, 2}, {2, 4}, {0, 4}, {0, 0}, {4, 0}};

// Reads only corners 0 and 2, so b must come straight from box(): reversed, its y bounds swap and
// no point passes.
bool strictly_inside_box(glm::dvec2 p, const Outline& b) {
    return p.x > b[0].x && p.x < b[2].x && p.y > b[0].y && p.y < b[2].y;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ShareCase {
    std::string name;
    Outline a;
    Outline b;
    double area;
};

class SharedAreaTable : public testing::TestWithParam<ShareCase> {};

TEST_P(SharedAreaTable, IsTheAreaInsideBothWhicheverComesFirst) {
    const ShareCase& c = GetParam();
    EXPECT_NEAR(shared_area(c.a, c.b).area, c.area, 1e-12);
    EXPECT_NEAR(shared_area(c.b, c.a).area, c.area, 1e-12);
    // Reversing also changes the first corner: the L from (4, 2) now starts at (4, 0).
    EXPECT_NEAR(shared_area(reversed(c.a), c.b).area, c.area, 1e-12);
}

// The square over the notch has area 4 and loses the 1 x 1 part in the notch, leaving 3.
INSTANTIATE_TEST_SUITE_P(
    Outlines, SharedAreaTable,
    testing::Values(ShareCase{"TouchingAtACorner", box(0, 0, 4, 4), box(4, 4, 8, 8), 0},
                    ShareCase{"SharingAnEdge", box(0, 0, 4, 4), box(4, 0, 8, 4), 0},
                    ShareCase{"SharingPartOfAnEdge", box(0, 0, 4, 4), box(4, 1, 8, 3), 0},
                    ShareCase{"ApartFromEachOther", box(0, 0, 4, 4), box(5, 0, 9, 4), 0},
                    ShareCase{"OverlappingByAStrip", box(0, 0, 4, 4), box(3, 0, 7, 4), 4},
                    ShareCase{"OneInsideTheOther", box(0, 0, 4, 4), box(1, 1, 2, 3), 2},
                    ShareCase{"Equal", box(0, 0, 4, 4), box(0, 0, 4, 4), 16},
                    ShareCase{"CrossingLikeAPlus", box(0, 2, 6, 4), box(2, 0, 4, 6), 4},
                    ShareCase{"TriangleOverASquare",
                              box(0, 0, 4, 4),
                              {{2, 2}, {5, 2}, {2, 5}},
                              // the square's top-right quarter less the corner past
                              // the hypotenuse, a right triangle of legs 1
                              4 - 0.5},
                    ShareCase{"SquareInTheNotchOfAnL", L_FROM_OUTER_CORNER, box(2, 2, 4, 4), 0},
                    ShareCase{"SquareInTheNotchFromTheInnerCorner", L_FROM_INNER_CORNER,
                              box(2, 2, 4, 4), 0},
                    ShareCase{"SquareOverTheNotchOfAnL", L_FROM_OUTER_CORNER, box(1, 1, 3, 3), 3},
                    ShareCase{"TwoLs", L_FROM_OUTER_CORNER, L_FROM_INNER_CORNER, 12},
                    ShareCase{"TooFewCorners", {{0, 0}, {4, 4}}, box(0, 0, 4, 4), 0}),
    [](const testing::TestParamInfo<ShareCase>& info) { return info.param.name; });

TEST(SharedArea, PointIsInsideBothConvexOutlines) {
    const Outline a = box(0, 0, 4, 4);
    const Outline b = box(3, 0, 7, 4);
    const SharedArea shared = shared_area(a, b);
    // The overlap spans x 3 to 4 and y 0 to 4, so its centre is (3.5, 2).
    EXPECT_NEAR(shared.at.x, 3.5, 1e-12);
    EXPECT_NEAR(shared.at.y, 2.0, 1e-12);
    EXPECT_TRUE(strictly_inside_box(shared.at, a) && strictly_inside_box(shared.at, b));
}

TEST(ClipToConvex, KeepsTheSubjectsWindingAndCutsAtTheClipEdges) {
    const Outline piece = clip_to_convex(reversed(box(0, 0, 4, 4)), box(3, -1, 7, 5));
    // The piece is 1 x 4 and still clockwise, hence the minus sign. An empty piece would fail
    // here, though it would pass the loop below.
    EXPECT_DOUBLE_EQ(twice_signed_area(piece), -2 * 4);
    for (const glm::dvec2& p : piece) {
        EXPECT_TRUE(p.x >= 3 && p.x <= 4 && p.y >= 0 && p.y <= 4) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(clip_to_convex(box(0, 0, 1, 1), box(2, 2, 3, 3)).empty());
}

} // namespace
