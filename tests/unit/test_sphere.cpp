/*
 * Checks the vertex and index arrays that generateSphere fills, mostly on one mesh of radius 0.05
 * with 36 sectors and 18 stacks. Vertices run ring by ring from +z to -z, and a ring has one more
 * vertex than there are sectors, because the seam is stored twice with different uv. Vertex
 * (stack, sector) is therefore at stack * (sectors + 1) + sector, which the expected numbers rely
 * on. The remaining tests cover a single stack, counts below 1 and arrays that already hold a
 * mesh.
 */
#include "world/sphere.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Mesh {
    std::vector<SphereVertex> vertices;
    std::vector<unsigned int> indices;
};

Mesh sphere(float radius, int sectors, int stacks) {
    Mesh m;
    generateSphere(radius, sectors, stacks, m.vertices, m.indices);
    return m;
}

// The size check returns before the loop could index past the shorter array. Exact equality is
// right here because both meshes come from the same arithmetic on the same arguments.
void expect_same(const Mesh& a, const Mesh& b) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(a.vertices[i].position, b.vertices[i].position) << "vertex " << i;
        EXPECT_EQ(a.vertices[i].normal, b.vertices[i].normal) << "vertex " << i;
        EXPECT_EQ(a.vertices[i].uv, b.vertices[i].uv) << "vertex " << i;
    }
    EXPECT_EQ(a.indices, b.indices);
}

// The tolerance is absolute because a sine or cosine that should be 0 comes out as a tiny float,
// which a comparison relative to 0 would reject.
void expect_vec(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- the ball's sphere (0.05, 36, 18) ----

class BallSphere : public testing::Test {
  protected:
    // Built once for the suite and shared, so the tests must only read it.
    static void SetUpTestSuite() { mesh = sphere(0.05f, 36, 18); }
    static Mesh mesh;
};
Mesh BallSphere::mesh;

TEST_F(BallSphere, Counts) {
    // 19 rings of 37 vertices make 703. 18 * 36 quads of 6 indices make 3888, less 3 for each of
    // the 72 quads touching a pole, which gives 3672.
    EXPECT_EQ(mesh.vertices.size(), 703u);
    EXPECT_EQ(mesh.indices.size(), 3672u);
    for (unsigned int index : mesh.indices) {
        ASSERT_LT(index, 703u);
    }
}

struct VertexCase {
    std::size_t index;
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

TEST_F(BallSphere, NorthPoleEquatorAndSouthPole) {
    // Vertex 342 is 9 * 37 + 9: a quarter turn on the equator, so u is 9/36 and v is 9/18. Vertex
    // 702 is 18 * 37 + 36, the last one.
    const VertexCase cases[] = {
        {0, {0, 0, 0.05f}, {0, 0, 1}, {0, 0}},
        {333, {0.05f, 0, 0}, {1, 0, 0}, {0, 0.5f}},     // stack 9, sector 0
        {342, {0, 0.05f, 0}, {0, 1, 0}, {0.25f, 0.5f}}, // sector angle grows towards +y
        {702, {0, 0, -0.05f}, {0, 0, -1}, {1, 1}},
    };
    for (const VertexCase& c : cases) {
        SCOPED_TRACE("vertex " + std::to_string(c.index));
        const SphereVertex& v = mesh.vertices[c.index];
        // Floats near 0.05 lie about 3.7e-9 apart, so 1e-8 allows an error of only a few steps.
        expect_vec(v.position, c.position, 1e-8f);
        expect_vec(v.normal, c.normal, 1e-6f);
        EXPECT_FLOAT_EQ(v.uv.x, c.uv.x);
        EXPECT_FLOAT_EQ(v.uv.y, c.uv.y);
    }
}

TEST_F(BallSphere, FirstAndLastIndexRuns) {
    // A pole band gives one triangle per sector: at the top 1, 37, 38, with 37 starting the second
    // ring. At the bottom the upper ring starts at 629, so sector 34 gives 663, 700, 664.
    const std::vector<unsigned int> first(mesh.indices.begin(), mesh.indices.begin() + 9);
    const std::vector<unsigned int> last(mesh.indices.end() - 6, mesh.indices.end());
    EXPECT_EQ(first, (std::vector<unsigned int>{1, 37, 38, 2, 38, 39, 3, 39, 40}));
    EXPECT_EQ(last, (std::vector<unsigned int>{663, 700, 664, 664, 701, 665}));
}

// Counter-clockwise seen from outside: every face normal points away from the
// centre, and none is degenerate at the poles.
TEST_F(BallSphere, TrianglesFaceOutward) {
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const glm::vec3 a = mesh.vertices[mesh.indices[t]].position;
        const glm::vec3 b = mesh.vertices[mesh.indices[t + 1]].position;
        const glm::vec3 c = mesh.vertices[mesh.indices[t + 2]].position;
        const glm::vec3 n = glm::cross(b - a, c - a);
        // a + b + c points from the centre through the middle of the triangle. A triangle without
        // area gives 0 and fails too.
        EXPECT_GT(glm::dot(n, a + b + c), 0.0f) << "triangle " << t / 3;
    }
}

// ---- other arguments ----

TEST(SphereShape, OneStackIsTwoPoleRingsWithoutTriangles) {
    // Two rings of 9 make 18 vertices. The single band touches both poles, so both halves of its
    // quads are left out.
    const Mesh m = sphere(1, 8, 1);
    ASSERT_EQ(m.vertices.size(), 18u);
    EXPECT_TRUE(m.indices.empty());
    EXPECT_NEAR(m.vertices[0].position.z, 1, 1e-6f);
    EXPECT_NEAR(m.vertices[17].position.z, -1, 1e-6f);
}

struct EmptyCase {
    std::string name;
    int sectors;
    int stacks;
};

class SphereEmpty : public testing::TestWithParam<EmptyCase> {};

TEST_P(SphereEmpty, EmptiesWhatTheArraysHeld) {
    // Starts from a full mesh, so empty arrays afterwards show that they were cleared, not merely
    // left alone.
    Mesh m = sphere(0.05f, 36, 18);
    generateSphere(0.05f, GetParam().sectors, GetParam().stacks, m.vertices, m.indices);
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.indices.empty());
}

// A count of 0 would divide its angle step by zero; it is taken like a
// negative one.
INSTANTIATE_TEST_SUITE_P(
    Counts, SphereEmpty,
    testing::Values(EmptyCase{"NegativeStacks", 36, -1}, EmptyCase{"NegativeSectors", -1, 18},
                    EmptyCase{"BothNegative", -5, -5}, EmptyCase{"ZeroStacks", 36, 0},
                    EmptyCase{"ZeroSectors", 0, 18}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

TEST(SphereShape, ASecondCallReplacesTheFirst) {
    Mesh twice = sphere(0.05f, 36, 18);
    generateSphere(0.05f, 36, 18, twice.vertices, twice.indices);
    expect_same(twice, sphere(0.05f, 36, 18));

    // The smaller mesh has 15 vertices and 24 indices, so anything left of the 703 and 3672 would
    // show.
    generateSphere(1, 4, 2, twice.vertices, twice.indices);
    expect_same(twice, sphere(1, 4, 2));
}

} // namespace
