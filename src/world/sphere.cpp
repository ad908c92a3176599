#include "world/sphere.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

} // namespace

// The angle steps are divided in double and rounded to float; the per-vertex
// trigonometry is single precision. A count below 1 gives empty arrays: there
// is no step to take around or along the axis.
void generateSphere(float radius, int sectorCount, int stackCount,
                    std::vector<SphereVertex>& vertices, std::vector<unsigned int>& indices) {
    vertices.clear();
    indices.clear();
    if (sectorCount < 1 || stackCount < 1) {
        return;
    }

    const float sectorStep = static_cast<float>(2.0 * PI / sectorCount);
    const float stackStep = static_cast<float>(PI / stackCount);
    const float lengthInv = 1.0f / radius;

    for (int i = 0; i <= stackCount; ++i) {
        const float stackAngle =
            static_cast<float>(PI / 2.0 - static_cast<double>(stackStep * static_cast<float>(i)));
        const float xy = radius * std::cos(stackAngle);
        const float z = radius * std::sin(stackAngle);
        for (int j = 0; j <= sectorCount; ++j) {
            const float sectorAngle = sectorStep * static_cast<float>(j);
            const float x = xy * std::cos(sectorAngle);
            const float y = xy * std::sin(sectorAngle);
            SphereVertex v;
            v.position = {x, y, z};
            v.normal = {x * lengthInv, y * lengthInv, z * lengthInv};
            v.uv = {static_cast<float>(j) / static_cast<float>(sectorCount),
                    static_cast<float>(i) / static_cast<float>(stackCount)};
            vertices.push_back(v);
        }
    }

    // The pole stacks take only the triangle that does not collapse there.
    for (int i = 0; i < stackCount; ++i) {
        unsigned int k1 = static_cast<unsigned int>(i * (sectorCount + 1));
        unsigned int k2 = k1 + static_cast<unsigned int>(sectorCount) + 1;
        for (int j = 0; j < sectorCount; ++j, ++k1, ++k2) {
            if (i != 0) {
                indices.push_back(k1);
                indices.push_back(k2);
                indices.push_back(k1 + 1);
            }
            if (i != stackCount - 1) {
                indices.push_back(k1 + 1);
                indices.push_back(k2);
                indices.push_back(k2 + 1);
            }
        }
    }
}
