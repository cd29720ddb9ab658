// A static triangle-mesh collider, rebuilt whenever its mesh changes (the voxel body hands
// each chunk's triangles here after every carve). SetMesh takes effect at once: the very
// next ray or overlap sees the new surface, and contacts use it from the next step.
//
//   collider->SetMesh(std::move(vertices), std::move(indices));   // object-space triangles
//
// The mesh never moves as a body: under a Rigidbody it follows its object like a kinematic
// shape. Degenerate triangles are skipped; a mesh with bad indices or non-finite vertices
// is refused (logged, the previous mesh stays); an empty one leaves the collider without
// triangles (logged), so it takes part in nothing until it gets a mesh again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    MeshCollider();
    MeshCollider(const MeshCollider& other);
    ~MeshCollider() override;

    // False when refused.
    bool SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices);
    // SetMesh in two halves, for a caller that changes many colliders at once (the voxel
    // body after a carve): PrepareMesh checks and copies the mesh once, for the collider and
    // its query grid alike (whose triangles and cells are sorted out on the first query, so
    // a chunk nothing asks about costs no more than the copy) and touches nothing shared, so
    // different colliders may prepare on worker threads while the main thread waits;
    // ApplyPreparedMesh installs the result on the main thread. False when refused. Only
    // SetMesh reports a mesh whose triangles are all degenerate (a prepared one just takes
    // part in nothing). `work` says
    // when the grid's triangles are sorted out and its cells laid out: on the first query
    // (a chunk nothing asks about never pays), at once for the triangles (a caller preparing
    // many in parallel, so they are sorted beside one another instead of one after another
    // on first queries), or on the background worker, for a caller on the main thread that
    // will query the collider soon (the laser's next ray meets the chunk it just carved); the
    // collider's world then batches the worker's wakes (BackgroundFrameBatch), so the grids
    // ride the wake the frame's other background jobs pay for.
    enum class GridWork { OnFirstQuery, SortNow, InBackground };
    bool PrepareMesh(const std::vector<Vector3>& vertices, const std::vector<uint32_t>& indices,
                     GridWork work = GridWork::OnFirstQuery);
    bool ApplyPreparedMesh();
    // The mesh as last given, before scaling (empty until one is).
    const std::vector<Vector3>& vertices() const;
    const std::vector<uint32_t>& indices() const;
    size_t triangleCount() const;
    // The built grid the physics backend shares (internal).
    std::shared_ptr<const detail::TriangleGrid> SharedGrid() const;

    ColliderShape Shape() const override;

private:
    using Vertices = std::vector<Vector3>;
    using Indices = std::vector<uint32_t>;
    const detail::TriangleGrid* Grid() const;
    // Checks the arrays, which nothing changes from here on, and builds a grid over them.
    bool PrepareShared(std::shared_ptr<Vertices> vertices, std::shared_ptr<Indices> indices, GridWork work);

    // Shared with this collider's grids and with copies of it; a new mesh gets new arrays
    // (or the ones before last, once nothing else holds them).
    std::shared_ptr<Vertices> vertices_;
    std::shared_ptr<Indices> indices_;
    mutable std::shared_ptr<detail::TriangleGrid> grid_;
    std::shared_ptr<detail::TriangleGrid> spare_;  // the grid before last, rebuilt in place
    std::shared_ptr<Vertices> spareVertices_;      // the arrays before last, refilled in place
    std::shared_ptr<Indices> spareIndices_;
    struct Prepared {
        std::shared_ptr<Vertices> vertices;
        std::shared_ptr<Indices> indices;
        std::shared_ptr<detail::TriangleGrid> grid;
        Vector3 scale{1};
        bool ready = false;
    };
    Prepared prepared_;
    mutable Vector3 gridScale_{0};
};

}  // namespace engine
