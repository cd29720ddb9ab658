#include "engine/voxel/MarchingCubesTable.h"

#include <vector>

#include "engine/core/Math.h"

namespace engine {
namespace {

Vector3 CornerPos(int c) { return Vector3(c & 1, (c >> 1) & 1, (c >> 2) & 1); }

// True when edges e1 and e2 lie on one face of the cell: their four corners agree on one
// axis bit.
bool OnCommonFace(const std::array<std::array<uint8_t, 2>, 12>& corners, int e1, int e2) {
    for (int axis = 0; axis < 3; ++axis) {
        const int b = 1 << axis;
        const int a0 = corners[e1][0] & b, a1 = corners[e1][1] & b, b0 = corners[e2][0] & b, b1 = corners[e2][1] & b;
        if (a0 == a1 && a1 == b0 && b0 == b1) return true;
    }
    return false;
}

// Splits a boundary loop into triangles. A diagonal between two vertices on the same cell
// face would lie in that face, where the neighbouring cell has no such edge: such
// diagonals are refused. Every loop of the 256 cases has such a split.
bool TriangulateLoop(const std::array<std::array<uint8_t, 2>, 12>& corners, const std::vector<int>& poly,
                     std::vector<std::array<int, 3>>& out) {
    const size_t n = poly.size();
    if (n < 3) return true;
    if (n == 3) {
        out.push_back({poly[0], poly[1], poly[2]});
        return true;
    }
    for (size_t k = 2; k < n; ++k) {
        const bool d1 = k == 2 || !OnCommonFace(corners, poly[1], poly[k]);
        const bool d2 = k == n - 1 || !OnCommonFace(corners, poly[k], poly[0]);
        if (!(d1 && d2)) continue;
        const size_t mark = out.size();
        std::vector<int> left(poly.begin() + 1, poly.begin() + k + 1);
        std::vector<int> right(poly.begin() + k, poly.end());
        right.push_back(poly[0]);
        out.push_back({poly[0], poly[1], poly[k]});
        if (TriangulateLoop(corners, left, out) && TriangulateLoop(corners, right, out)) return true;
        out.resize(mark);
    }
    return false;
}

}  // namespace

const MarchingCubesTable& MarchingCubesTable::Get() {
    static const MarchingCubesTable table;
    return table;
}

MarchingCubesTable::MarchingCubesTable() {
    int edgeOf[8][8];
    int e = 0;
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b) {
            edgeOf[a][b] = edgeOf[b][a] = -1;
            const int diff = a ^ b;
            if (diff == 1 || diff == 2 || diff == 4) {
                edgeCorners[e] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
                edgeAxis[e] = static_cast<uint8_t>(diff == 1 ? 0 : diff == 2 ? 1 : 2);
                edgeOf[a][b] = edgeOf[b][a] = e++;
            }
        }

    // Each face's corners in counter-clockwise order seen from outside the cell.
    int faces[6][4];
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            int* f = faces[axis * 2 + side];
            for (int i = 0; i < 4; ++i) {
                const int k = side == 1 ? i : 3 - i;  // (u, v, axis) is right-handed
                f[i] = (side << axis) | (uv[k][0] << u) | (uv[k][1] << v);
            }
        }

    for (int c = 0; c < 256; ++c) {
        // next[e]: where the surface's boundary goes from crossing edge e, walking each face
        // from the edge it leaves the solid by to the edge it re-enters by.
        int next[12];
        for (int& n : next) n = -1;
        for (const auto& f : faces) {
            bool solid[4];
            int edge[4];
            for (int i = 0; i < 4; ++i) {
                solid[i] = (c >> f[i]) & 1;
                edge[i] = edgeOf[f[i]][f[(i + 1) % 4]];
            }
            for (int i = 0; i < 4; ++i) {
                if (!(solid[i] && !solid[(i + 1) % 4])) continue;
                for (int j = 1; j < 4; ++j) {
                    const int k = (i + 4 - j) % 4;
                    if (solid[k] != solid[(k + 1) % 4]) {
                        next[edge[i]] = edge[k];
                        break;
                    }
                }
            }
        }
        Case& out = cases_[c];
        bool seen[12] = {};
        for (int start = 0; start < 12; ++start) {
            if (next[start] < 0 || seen[start]) continue;
            std::vector<int> loop;
            for (int x = start; !seen[x]; x = next[x]) {
                seen[x] = true;
                loop.push_back(x);
            }
            std::vector<std::array<int, 3>> tris;
            TriangulateLoop(edgeCorners, loop, tris);
            for (const auto& tri : tris) {
                uint8_t* t = &out.edges[out.triangleCount * 3];
                for (int k = 0; k < 3; ++k) t[k] = static_cast<uint8_t>(tri[k]);
                ++out.triangleCount;
            }
        }
    }

    // The loop direction fixes the winding of every case alike; make it face out of the
    // solid, checked on a lone solid corner 0 whose outside lies towards (1, 1, 1).
    auto mid = [&](int edge) { return (CornerPos(edgeCorners[edge][0]) + CornerPos(edgeCorners[edge][1])) * 0.5f; };
    const uint8_t* t = cases_[1].edges.data();
    const Vector3 n = glm::cross(mid(t[1]) - mid(t[0]), mid(t[2]) - mid(t[0]));
    if (glm::dot(n, Vector3(1, 1, 1)) < 0)
        for (Case& cs : cases_)
            for (int i = 0; i < cs.triangleCount; ++i) std::swap(cs.edges[i * 3 + 1], cs.edges[i * 3 + 2]);
}

}  // namespace engine
