// Triangles of the marching-cubes cell cases, built once at start-up from the cube's
// geometry rather than typed in. Corner c of a cell sits at (c & 1, c >> 1 & 1, c >> 2 & 1);
// a case sets bit c when corner c is solid. Each triangle lists three cell edges; edge e
// runs from corner edgeCorners[e][0] to edgeCorners[e][1] along one axis (the lower corner
// first). Faces whose corners alternate solid/empty are always split so the solid corners
// stay apart, which both cells sharing the face agree on: the surface is watertight.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class MarchingCubesTable {
public:
    static constexpr int kMaxTriangles = 12;

    struct Case {
        uint8_t triangleCount = 0;
        std::array<uint8_t, kMaxTriangles * 3> edges{};
    };

    static const MarchingCubesTable& Get();

    const Case& operator[](int caseIndex) const { return cases_[caseIndex]; }
    // Corners of edge e (lower first) and the axis it runs along (0 x, 1 y, 2 z).
    std::array<std::array<uint8_t, 2>, 12> edgeCorners{};
    std::array<uint8_t, 12> edgeAxis{};

private:
    MarchingCubesTable();
    std::array<Case, 256> cases_{};
};

}  // namespace engine
