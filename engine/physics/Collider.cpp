/*
 * Turns the sizes set on a collider and its object's transform into world-space shapes, and keeps
 * the physics world told of changes. Each kind's Shape() starts from BasePose and adds its scaled
 * size; bounds() and ClosestPoint() work from that result, so they also answer for a collider that
 * is not registered. Setters refuse bad values, then call ShapeChanged. A mesh arrives in two
 * steps: a grid is built into prepared_, then ApplyPreparedMesh swaps it in and keeps the replaced
 * arrays and grid as spares for the next mesh.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/core/AssignWithRoom.h"
#include "engine/core/BackgroundFrameBatch.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/Backend.h"

namespace engine {

namespace {
// Atomic, so colliders constructed on different threads get different serials; counting starts at
// 1.
uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Returns a reference, so the name for a component without an object has to be a static.
const std::string& NameOf(const Component& c) {
    static const std::string none = "?";
    return c.gameObject() ? c.gameObject()->name : none;
}

// The capsule's axis as a world-space unit vector; the clamp keeps the index inside the vector.
Vector3 AxisOf(const ColliderShape& s) {
    Vector3 a(0);
    a[std::clamp(s.axis, 0, 2)] = 1;
    return s.rotation * a;
}

// t is how far along the segment p projects: from (0,0,0) to (0,4,0), p (1,1,0) gives 4/16 = 0.25,
// the point (0,1,0). A segment of no length, as in a capsule that is all cap, answers a instead of
// dividing by zero.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// Zero is allowed; NaN, infinity and negative values are not.
bool FiniteSize(float v) { return std::isfinite(v) && v >= 0; }
}  // namespace

// ---------------------------------------------------------------- Collider

Collider::Collider() : serial_(NextSerial()) {}
// The copy gets a serial of its own and does not take over the source's registration.
Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center), serial_(NextSerial()) {}
// The derived part is already destroyed here, so Remove can reach no override of Shape().
Collider::~Collider() {
    if (rec_ && physics_) physics_->Remove(*this);
}

void Collider::OnEnable() {
    if (!world()) return;
    // center is a public field and may have been set without SetCenter, so it is checked again
    // before the physics world sees it.
    if (!math::IsFinite(center)) {
        Log::Warn("physics: collider centre on '{}' is not finite; using the object's origin", NameOf(*this));
        center = Vector3(0);
    }
    world()->Service<PhysicsWorld>().Add(*this);
}

void Collider::OnDisable() {
    if (rec_ && physics_) physics_->Remove(*this);
}

void Collider::OnDestroy() {
    if (rec_ && physics_) physics_->Remove(*this);
}

// Does nothing while unregistered; Shape() reads the current fields whenever it is asked.
void Collider::ShapeChanged() {
    if (rec_ && physics_) physics_->ShapeChanged(*this);
}

// Writing isTrigger directly skips this notice to the physics world.
void Collider::SetTrigger(bool value) {
    if (isTrigger == value) return;
    isTrigger = value;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& value) {
    if (!math::IsFinite(value)) {
        Log::Warn("physics: collider centre on '{}' refused: not finite", NameOf(*this));
        return;
    }
    center = value;
    ShapeChanged();
}

// The centre is scaled, then rotated, then moved: centre (1,0,0) at scale 2, turned 90 degrees
// about z on an object at (5,0,0), lands at (5,2,0). Without a transform the centre itself is the
// position and the rotation stays as the caller's shape had it.
void Collider::BasePose(ColliderShape& s, Vector3& scale) const {
    const Transform* t = transform();
    if (!t) {
        scale = Vector3(1);
        s.position = center;
        return;
    }
    scale = t->lossyScale();
    s.rotation = t->rotation();
    s.position = t->position() + s.rotation * (center * scale);
}

// While registered, the physics record decides, even when its answer is no body; otherwise the
// object's parents are searched.
Rigidbody* Collider::attachedRigidbody() const {
    if (rec_) return rec_->body ? rec_->body->body : nullptr;
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Bounds Collider::bounds() const {
    const ColliderShape s = Shape();
    // The rotation with absolute entries maps half extents to those of the enclosing axis-aligned
    // box: (2,1,1) turned 90 degrees about z becomes (1,2,1). Bounds takes the full size, hence
    // the doubling below.
    const glm::mat3 abs = [&] {
        glm::mat3 m = glm::mat3_cast(s.rotation);
        for (int c = 0; c < 3; ++c) m[c] = glm::abs(m[c]);
        return m;
    }();
    switch (s.kind) {
        case ColliderShape::Kind::Box: return Bounds(s.position, 2.0f * (abs * s.halfExtents));
        case ColliderShape::Kind::Sphere: return Bounds(s.position, Vector3(2 * s.radius));
        case ColliderShape::Kind::Capsule: {
            // The reach of the core segment along each world axis, plus the radius: upright with
            // halfHeight 0.5 and radius 0.5 this is (0.5, 1, 0.5).
            const Vector3 e = glm::abs(AxisOf(s)) * s.halfHeight + Vector3(s.radius);
            return Bounds(s.position, 2.0f * e);
        }
        case ColliderShape::Kind::Mesh: {
            if (!s.mesh || s.mesh->empty()) return Bounds(s.position, Vector3(0));
            const Vector3 lo = s.mesh->boundsMin(), hi = s.mesh->boundsMax();
            // Encloses the mesh's rotated local box, not its rotated vertices, so it can be larger
            // than the tightest fit. The scale does not appear because the grid was built with it.
            const Vector3 c = s.position + s.rotation * ((lo + hi) * 0.5f);
            return Bounds(c, abs * (hi - lo));
        }
    }
    return Bounds(s.position, Vector3(0));
}

// For the box, sphere and capsule a point inside is its own answer, give or take rounding.
Vector3 Collider::ClosestPoint(const Vector3& p) const {
    const ColliderShape s = Shape();
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const Vector3 local = glm::inverse(s.rotation) * (p - s.position);
            return s.position + s.rotation * glm::clamp(local, -s.halfExtents, s.halfExtents);
        }
        case ColliderShape::Kind::Sphere: {
            const Vector3 d = p - s.position;
            const float len = glm::length(d);
            // The comparison also covers len = 0, so the division never meets it. With radius 1
            // and p at distance 4, d is shortened to a quarter.
            return len <= s.radius ? p : s.position + d * (s.radius / len);
        }
        case ColliderShape::Kind::Capsule: {
            const Vector3 axis = AxisOf(s) * s.halfHeight;
            // A capsule is the set of points within the radius of its core segment, so the rest is
            // the sphere case around q.
            const Vector3 q = ClosestOnSegment(p, s.position - axis, s.position + axis);
            const Vector3 d = p - q;
            const float len = glm::length(d);
            return len <= s.radius ? p : q + d * (s.radius / len);
        }
        case ColliderShape::Kind::Mesh: {
            if (!s.mesh || s.mesh->empty()) return s.position;
            const Vector3 local = glm::inverse(s.rotation) * (p - s.position);
            return s.position + s.rotation * s.mesh->ClosestPoint(local);
        }
    }
    return p;
}

// ---------------------------------------------------------------- primitives

void BoxCollider::SetSize(const Vector3& value) {
    // All three sides are checked before anything is stored, so a refused size changes nothing.
    if (!FiniteSize(value.x) || !FiniteSize(value.y) || !FiniteSize(value.z)) {
        Log::Warn("physics: box size ({}, {}, {}) on '{}' refused", value.x, value.y, value.z, NameOf(*this));
        return;
    }
    size = value;
    ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    Vector3 scale;
    BasePose(s, scale);
    s.kind = ColliderShape::Kind::Box;
    // The absolute value keeps extents positive under a mirroring scale: size 2 at scale -3 gives
    // 3.
    s.halfExtents = glm::abs(size * scale) * 0.5f;
    return s;
}

void SphereCollider::SetRadius(float value) {
    if (!FiniteSize(value)) {
        Log::Warn("physics: sphere radius {} on '{}' refused", value, NameOf(*this));
        return;
    }
    radius = value;
    ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    Vector3 scale;
    BasePose(s, scale);
    s.kind = ColliderShape::Kind::Sphere;
    const Vector3 a = glm::abs(scale);
    // The shape stays a sphere under uneven scale by following the largest axis: radius 0.5 at
    // scale (1,2,3) becomes 1.5.
    s.radius = std::abs(radius) * std::max(a.x, std::max(a.y, a.z));
    return s;
}

void CapsuleCollider::SetRadius(float value) {
    if (!FiniteSize(value)) {
        Log::Warn("physics: capsule radius {} on '{}' refused", value, NameOf(*this));
        return;
    }
    radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (!FiniteSize(value)) {
        Log::Warn("physics: capsule height {} on '{}' refused", value, NameOf(*this));
        return;
    }
    height = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Warn("physics: capsule direction {} on '{}' refused (0, 1 or 2)", axis, NameOf(*this));
        return;
    }
    direction = axis;
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    Vector3 scale;
    BasePose(s, scale);
    s.kind = ColliderShape::Kind::Capsule;
    // direction is a public field, so a value that bypassed SetDirection is clamped before it is
    // used as an index.
    s.axis = std::clamp(direction, 0, 2);
    const Vector3 a = glm::abs(scale);
    // The radius follows the larger scale of the two axes across the capsule, the height the scale
    // along it. Radius 0.5 and height 2 along y at scale (1,2,1) give radius 0.5 and halfHeight 2
    // * 2 * 0.5 - 0.5 = 1.5.
    const float across = s.axis == 0 ? std::max(a.y, a.z) : s.axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
    s.radius = std::abs(radius) * across;
    s.halfHeight = std::max(0.0f, std::abs(height) * a[s.axis] * 0.5f - s.radius);
    return s;
}

// ---------------------------------------------------------------- mesh

namespace {

void WarnNoTriangles(const MeshCollider& c) {
    Log::Warn("physics: mesh for MeshCollider on '{}' has no triangles; the collider takes part in nothing", NameOf(c));
}

}  // namespace

MeshCollider::MeshCollider() = default;
// The copy shares the vertex and index arrays but not the grid, which Grid() builds when first
// asked.
MeshCollider::MeshCollider(const MeshCollider& o) : Collider(o), vertices_(o.vertices_), indices_(o.indices_) {}
MeshCollider::~MeshCollider() = default;

const std::vector<Vector3>& MeshCollider::vertices() const {
    static const Vertices kNone;
    return vertices_ ? *vertices_ : kNone;
}

const std::vector<uint32_t>& MeshCollider::indices() const {
    static const Indices kNone;
    return indices_ ? *indices_ : kNone;
}

bool MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
    if (!PrepareShared(std::make_shared<Vertices>(std::move(vertices)), std::make_shared<Indices>(std::move(indices)),
                       GridWork::OnFirstQuery) ||
        !ApplyPreparedMesh())
        return false;
    // Told at once, unlike a prepared mesh whose triangles are only sorted out when asked.
    if (grid_->mayHaveTriangles() && grid_->empty()) WarnNoTriangles(*this);
    return true;
}

bool MeshCollider::PrepareMesh(const std::vector<Vector3>& vertices, const std::vector<uint32_t>& indices,
                               GridWork work) {
    // The grid before last lets go of the arrays before last (if the physics shape no longer
    // holds it); whichever of them nothing else holds now takes the new mesh, so a collider
    // changed on every carve stops allocating.
    if (spare_ && spare_.use_count() == 1) spare_->Release();
    // Takes the spare array when nothing else holds it, else makes a new one; either way the spare
    // slot ends up empty. Overwriting an array that a copy or a grid still shares would change it
    // under them.
    auto reuse = [](auto& spare) {
        using Array = typename std::decay_t<decltype(spare)>::element_type;
        auto array = spare && spare.use_count() == 1 ? std::move(spare) : std::make_shared<Array>();
        spare.reset();
        return array;
    };
    std::shared_ptr<Vertices> v = reuse(spareVertices_);
    std::shared_ptr<Indices> i = reuse(spareIndices_);
    AssignWithRoom(*v, vertices.begin(), vertices.end());
    AssignWithRoom(*i, indices.begin(), indices.end());
    return PrepareShared(std::move(v), std::move(i), work);
}

bool MeshCollider::PrepareShared(std::shared_ptr<Vertices> vertices, std::shared_ptr<Indices> indices, GridWork work) {
    // Cleared first, so a refused mesh also cancels one prepared earlier and not yet applied.
    prepared_.ready = false;
    const Vector3 scale = transform() ? transform()->lossyScale() : Vector3(1);
    // The physics shape may still hold the current grid; the one before it is free again.
    std::shared_ptr<detail::TriangleGrid> grid =
        spare_ && spare_.use_count() == 1 ? std::move(spare_) : std::make_shared<detail::TriangleGrid>();
    // If something else still holds the old grid, this only lets go of our reference and the
    // holder keeps it alive.
    spare_.reset();
    std::string error;
    if (!grid->Build(vertices, scale, indices, error)) {
        Log::Warn("physics: mesh for MeshCollider on '{}' refused: {}; the previous mesh stays", NameOf(*this), error);
        // The refused mesh's storage becomes the spares, so the next attempt can reuse it; the
        // mesh in use is untouched.
        spare_ = std::move(grid);
        spareVertices_ = std::move(vertices);
        spareIndices_ = std::move(indices);
        return false;
    }
    if (work == GridWork::SortNow) grid->triangleCount();  // sorts the triangles out
    if (work == GridWork::InBackground) {
        if (World* w = world()) w->Service<BackgroundFrameBatch>();
        detail::TriangleGrid::BuildInBackground(grid);
    }
    if (!grid->mayHaveTriangles()) WarnNoTriangles(*this);
    prepared_.vertices = std::move(vertices);
    prepared_.indices = std::move(indices);
    prepared_.grid = std::move(grid);
    // Kept with the grid so Grid() can tell whether the object was rescaled between preparing and
    // applying.
    prepared_.scale = scale;
    prepared_.ready = true;
    return true;
}

// A prepared mesh can be applied once; a second call answers false until another is prepared.
bool MeshCollider::ApplyPreparedMesh() {
    if (!prepared_.ready) return false;
    prepared_.ready = false;
    spareVertices_ = std::exchange(vertices_, std::move(prepared_.vertices));
    spareIndices_ = std::exchange(indices_, std::move(prepared_.indices));
    spare_ = std::move(grid_);
    grid_ = std::move(prepared_.grid);
    gridScale_ = prepared_.scale;
    // Comes last, so the physics world sees the new arrays, grid and scale together.
    ShapeChanged();
    return true;
}

size_t MeshCollider::triangleCount() const {
    const detail::TriangleGrid* g = Grid();
    return g ? g->triangleCount() : 0;
}

// Builds a new grid instead of changing the current one, which others may hold through
// SharedGrid(). The returned pointer lasts until the mesh is replaced or a change of scale causes
// a rebuild.
const detail::TriangleGrid* MeshCollider::Grid() const {
    const Vector3 scale = transform() ? transform()->lossyScale() : Vector3(1);
    if (!grid_ || scale != gridScale_) {
        // Rebuilt lazily for a copy made from a template, or after a change of scale.
        auto grid = std::make_shared<detail::TriangleGrid>();
        std::string error;
        grid->Build(vertices_, scale, indices_, error);
        grid_ = std::move(grid);
        gridScale_ = scale;
    }
    return grid_.get();
}

std::shared_ptr<const detail::TriangleGrid> MeshCollider::SharedGrid() const {
    // Called for its effect: it brings grid_ up to date before the pointer is shared.
    Grid();
    return grid_;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    Vector3 scale;
    BasePose(s, scale);
    s.kind = ColliderShape::Kind::Mesh;
    // A plain pointer that does not keep the grid alive; code that needs it past the next mesh or
    // scale change takes SharedGrid().
    s.mesh = Grid();
    return s;
}

}  // namespace engine
