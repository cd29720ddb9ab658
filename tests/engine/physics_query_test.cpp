// Queries (ray casts, sphere overlaps, capsule checks, closest points), mesh colliders
// rebuilt at run time, and contact and trigger callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/BackgroundWorker.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/TriangleGrid.h"
#include "support/BackgroundWorkerHold.h"

using namespace engine;

namespace {

// Fifty steps make one simulated second, so Frames(100) below runs two seconds.
constexpr float kDt = 0.02f;

// gtest builds a new fixture for every test, so each starts with its own empty World and no object
// carries over. The raw pointers the helpers return belong to objects in that world and go stale
// once an object is destroyed.
class PhysicsQuery : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsComponents();
        physics = &world.Service<PhysicsWorld>();
        debris = Layers::NameToLayer("debris");
        ground = Layers::NameToLayer("ground");
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to build a
        // mask from layer -1.
        ASSERT_GE(debris, 0);
        ASSERT_GE(ground, 0);
    }
    // The size is the full edge length and pos is the centre: size 1 at x = 5 puts the near face
    // at 4.5. Layer and position are set before the collider is added.
    GameObject* Box(const char* name, const Vector3& pos, const Vector3& size, int layer = 0, bool trigger = false) {
        GameObject* g = world.CreateGameObject(name);
        g->layer = layer;
        g->transform().SetPosition(pos);
        auto* box = g->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return g;
    }
    GameObject* Ball(const char* name, const Vector3& pos, float radius, int layer = 0) {
        GameObject* g = world.CreateGameObject(name);
        g->layer = layer;
        g->transform().SetPosition(pos);
        g->AddComponent<SphereCollider>()->SetRadius(radius);
        return g;
    }
    // A kinematic body below the origin: a box and, as a child "part", a ball.
    GameObject* TwoColliderBody() {
        // The box spans y -1.45 to -0.95. The ball's centre lies about 1.34 from the origin, so
        // its surface comes within 1.04; a sphere of radius 1.1 round the origin therefore touches
        // both. The box is made before the ball, and the overlap test relies on that order.
        GameObject* body = Box("body", {0, -1.2f, 0}, {1, 0.5f, 1}, debris);
        GameObject* part = world.CreateGameObject("part", &body->transform());
        part->layer = debris;
        part->transform().SetLocalPosition({0.6f, 0, 0});
        part->AddComponent<SphereCollider>()->SetRadius(0.3f);
        // The Rigidbody comes last, when the object's box and the child's ball already exist.
        // Being kinematic, it stays where it was put instead of falling.
        body->AddComponent<Rigidbody>()->SetKinematic(true);
        return body;
    }
    // A mesh collider on the planet's chunk layer, as a voxel body's chunks have.
    MeshCollider* CoreChunk() {
        // The collider comes back without a mesh, so the caller has to set one before a query can
        // hit it. The name "chunk" matters: a test counts log entries by it.
        GameObject* chunk = world.CreateGameObject("chunk");
        chunk->layer = Layers::NameToLayer("core planet");
        return chunk->AddComponent<MeshCollider>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    World world;
    PhysicsWorld* physics = nullptr;
    int debris = -1, ground = -1;
};

// A flat square of n x n quads at height y, centred on the origin, in object space.
void Plane(int n, float size, float y, std::vector<Vector3>& v, std::vector<uint32_t>& idx) {
    // Clearing first lets callers refill the same two vectors again and again. The result has (n +
    // 1) * (n + 1) vertices and 2 * n * n triangles, so n = 8 gives 128.
    v.clear();
    idx.clear();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) v.emplace_back(-size / 2 + size * x / n, y, -size / 2 + size * z / n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // For n = 2 the quad at x = 1, z = 1 has corners 4, 5, 7 and 8, the last being the
            // final one of nine vertices. The order a, c, b turns from +z towards +x, which makes
            // the normals point up (+y); the rebuilt-mesh test checks that normal.
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
}

// The boxes sit on the x axis with near faces at 4.5 (near), 9.5 (far) and 1.5 (the trigger), so a
// ray that wrongly stopped at the trigger would show up as a distance of 1.5.
TEST_F(PhysicsQuery, RaycastFindsTheNearestHitWithinReachAndMask) {
    GameObject* near = Box("near", {5, 0, 0}, {1, 1, 1}, debris);
    GameObject* far = Box("far", {10, 0, 0}, {1, 1, 1}, ground);
    Box("sensor", {2, 0, 0}, {1, 1, 1}, debris, true);
    struct Case {
        const char* what;
        Vector3 dir;
        float maxDistance;
        LayerMask mask;
        GameObject* expected;
        float distance;
    };
    // Distances are in world units whatever the length of the direction: {3, 0, 0} must still give
    // 4.5, not 1.5. A reach of 4.4 ends 0.1 before the face, while 4.51 leaves a little room for
    // rounding. A mask made from an unknown layer name selects nothing, rather than falling back
    // to every layer.
    const Case cases[] = {
        {"nearest, trigger ignored", {1, 0, 0}, Physics::kInfinity, kAllLayers, near, 4.5f},
        {"mask skips the nearer", {1, 0, 0}, 100, Layers::MaskOf(ground), far, 9.5f},
        {"unnormalised direction", {3, 0, 0}, 100, kAllLayers, near, 4.5f},
        {"short of the first", {1, 0, 0}, 4.4f, kAllLayers, nullptr, 0},
        {"exactly reaching", {1, 0, 0}, 4.51f, kAllLayers, near, 4.5f},
        {"mask of nothing", {1, 0, 0}, 100, Layers::GetMask({"no such layer"}), nullptr, 0},
        {"away from everything", {-1, 0, 0}, 100, kAllLayers, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto hit = physics->Raycast({0, 0, 0}, c.dir, c.maxDistance, c.mask);
        ASSERT_EQ(hit.has_value(), c.expected != nullptr) << c.what;
        // An expected miss has no hit to look into, and the assertion above has already checked
        // that it was expected.
        if (!hit) continue;
        EXPECT_EQ(hit->collider->gameObject(), c.expected) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
        // The ray starts at the origin and runs along +x, so the x of the hit point equals the
        // distance.
        EXPECT_NEAR(hit->point.x, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(glm::distance(hit->normal, Vector3(-1, 0, 0)), 0, 1e-3f) << c.what;
    }
    // The same through the static entry point on the current world.
    auto hit = Physics::Raycast({0, 0, 0}, {1, 0, 0});
    // The static call leaves out reach and mask, so this also checks that the defaults reach the
    // near box.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->transform(), &near->transform());
}

// From the origin the surfaces lie at 1.0 (a), 0.5 (b) and 0.7 (c). Sorted by distance they would
// come as b, c, a, so the expected a, b, c can only be creation order. The trigger contains the
// origin and must still be left out.
TEST_F(PhysicsQuery, OverlapSphereAnswersInCreationOrderFilteredByMask) {
    GameObject* a = Ball("a", {1.5f, 0, 0}, 0.5f, debris);
    GameObject* b = Box("b", {-1, 0, 0}, {1, 1, 1}, ground);
    GameObject* c = Ball("c", {0, 1.2f, 0}, 0.5f, debris);
    Ball("out of reach", {0, 0, 3}, 0.5f, debris);
    Box("trigger", {0, 0, 0}, {1, 1, 1}, debris, true);
    // A body of two colliders reports each of them.
    GameObject* body = TwoColliderBody();
    GameObject* part = body->transform().GetChild(0)->gameObject();
    struct Case {
        LayerMask mask;
        std::vector<GameObject*> expected;
    };
    // The lists are compared in order, not as sets. Mask 0 selects no layer and gives an empty
    // answer.
    const Case cases[] = {
        {kAllLayers, {a, b, c, body, part}},
        {Layers::MaskOf(debris), {a, c, body, part}},
        {Layers::GetMask({"ground"}), {b}},
        {0, {}},
    };
    for (const Case& k : cases) {
        // Asking twice shows that a query leaves nothing behind that changes the next answer or
        // its order.
        for (int repeat = 0; repeat < 2; ++repeat) {
            std::vector<GameObject*> got;
            for (Collider* col : physics->OverlapSphere({0, 0, 0}, 1.1f, k.mask)) got.push_back(col->gameObject());
            EXPECT_EQ(got, k.expected) << "mask " << k.mask;
        }
    }
    // Touching counts; just apart does not.
    EXPECT_EQ(physics->OverlapSphere({3, 0, 0}, 1.0f).size(), 1u);
    // The surface of ball a ends at x = 2. Radius 1 round x = 3 reaches exactly that far; radius
    // 0.99 round 3.01 stops at 2.02.
    EXPECT_EQ(physics->OverlapSphere({3.01f, 0, 0}, 0.99f).size(), 0u);
}

// The car's near face is at x = 4 and its top at y = 0.5; the road's top is at y = -0.75. The
// cases place the capsule just on either side of these planes.
TEST_F(PhysicsQuery, CheckCapsuleSeesSolidCollidersOnTheMask) {
    Box("car ahead", {5, 0, 0}, {2, 1, 1}, debris);
    Box("road", {0, -1, 0}, {20, 0.5f, 4}, Layers::NameToLayer("road"));
    Box("zone", {-5, 0, 0}, {2, 2, 2}, debris, true);
    struct Case {
        const char* what;
        Vector3 a, b;
        float radius;
        LayerMask mask;
        bool expected;
    };
    // The points a and b are the ends of the inner segment, and the radius reaches beyond them:
    // 3.7 + 0.2 = 3.9 stops short of the car, 3.85 + 0.2 = 4.05 touches it. Over the road, -0.4 -
    // 0.2 = -0.6 is clear and -0.6 - 0.2 = -0.8 is in. The zero-length capsule reaches down to
    // 0.45, below the car's top.
    const Case cases[] = {
        {"through the car", {2, 0, 0}, {4.5f, 0, 0}, 0.2f, kAllLayers, true},
        {"short of the car", {2, 0, 0}, {3.7f, 0, 0}, 0.2f, kAllLayers, false},
        {"radius reaches the face", {2, 0, 0}, {3.85f, 0, 0}, 0.2f, kAllLayers, true},
        {"masked away", {2, 0, 0}, {4.5f, 0, 0}, 0.2f, Layers::MaskOf(ground), false},
        {"road below, clear of it", {-1, -0.4f, 0}, {1, -0.4f, 0}, 0.2f, kAllLayers, false},
        {"road below, touching", {-1, -0.6f, 0}, {1, -0.6f, 0}, 0.2f, kAllLayers, true},
        {"trigger only", {-6, 0, 0}, {-4, 0, 0}, 0.2f, kAllLayers, false},
        {"zero length is a sphere", {5, 0.7f, 0}, {5, 0.7f, 0}, 0.25f, kAllLayers, true},
    };
    for (const Case& c : cases) EXPECT_EQ(physics->CheckCapsule(c.a, c.b, c.radius, c.mask), c.expected) << c.what;
    EXPECT_TRUE(Physics::CheckCapsule({2, 0, 0}, {4.5f, 0, 0}, 0.2f));
}

TEST_F(PhysicsQuery, ClosestPointAndBoundsOfEachShape) {
    GameObject* box = Box("box", {0, 0, 0}, {2, 2, 2});
    // Turned 45 degrees about y, the box points a vertical edge along +x, at half its diagonal
    // (the square root of 2) from the centre. Its flat faces now look along the diagonals, 1 away.
    box->transform().SetEulerAngles({0, 45, 0});
    GameObject* ball = Ball("ball", {10, 0, 0}, 1);
    GameObject* cap = world.CreateGameObject("capsule");
    cap->transform().SetPosition({0, 10, 0});
    auto* capsule = cap->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3);
    // Direction 0 lays the capsule along x. The height of 3 includes the round caps, so the tips
    // are at x = -1.5 and 1.5 and the straight part runs from -1 to 1.
    capsule->SetDirection(0);
    GameObject* scaled = Box("scaled", {0, -10, 0}, {1, 1, 1});
    // The size stays 1 and the transform's scale stretches it to 4 wide, so the face is at x = 2.
    scaled->transform().SetLocalScale({4, 1, 1});
    GameObject* mesh = world.CreateGameObject("mesh");
    mesh->transform().SetPosition({0, 20, 0});
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    Plane(4, 4, 0, v, idx);
    ASSERT_TRUE(mesh->AddComponent<MeshCollider>()->SetMesh(v, idx));
    const float s = std::sqrt(2.0f);
    struct Case {
        const char* what;
        Collider* collider;
        Vector3 p, expected;
    };
    // A point inside a solid shape is its own closest point. The capsule side case at x = 0.5 is
    // above the straight part, so the answer keeps that x and only drops to y = 10.5. The mesh is
    // a flat 4 x 4 sheet at y = 20: points above it drop straight down, points beside it go to its
    // edge.
    const Case cases[] = {
        {"rotated box corner", box->GetComponent<Collider>(), {5, 0, 0}, {s, 0, 0}},
        {"rotated box face", box->GetComponent<Collider>(), {3, 0, 3}, {s / 2, 0, s / 2}},
        {"inside the box", box->GetComponent<Collider>(), {0.2f, 0.3f, 0}, {0.2f, 0.3f, 0}},
        {"sphere", ball->GetComponent<Collider>(), {10, 5, 0}, {10, 1, 0}},
        {"capsule side", capsule, {0.5f, 12, 0}, {0.5f, 10.5f, 0}},
        {"capsule cap", capsule, {5, 10, 0}, {1.5f, 10, 0}},
        {"scaled box", scaled->GetComponent<Collider>(), {5, -10, 0}, {2, -10, 0}},
        {"mesh above", mesh->GetComponent<Collider>(), {1, 25, 1}, {1, 20, 1}},
        {"mesh beyond an edge", mesh->GetComponent<Collider>(), {5, 20, 0}, {2, 20, 0}},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(glm::distance(c.collider->ClosestPoint(c.p), c.expected), 0, 1e-4f) << c.what;
    // Extents are half sizes while size() is the full span, hence s here for the turned box but 3
    // and 4 for the next two shapes.
    EXPECT_NEAR(glm::distance(box->GetComponent<Collider>()->bounds().extents, Vector3(s, 1, s)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(capsule->bounds().size(), Vector3(3, 1, 1)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(scaled->GetComponent<Collider>()->bounds().size(), Vector3(4, 1, 1)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(mesh->GetComponent<Collider>()->bounds().min(), Vector3(-2, 20, -2)), 0, 1e-4f);
}

// The expected answer is worked out separately for each sphere, from the closest point of every
// solid collider, and then compared with OverlapSphere and CheckSphere. No frame is stepped, so
// nothing moves between the two computations.
TEST_F(PhysicsQuery, SphereQueriesFindWhatComesWithinTheRadius) {
    // A solid collider added to this scene must be pushed here too, or the comparison fails
    // wherever a sphere reaches it.
    std::vector<Collider*> solid;  // every non-trigger collider, to check the answers by hand
    solid.push_back(Ball("ball", {1.5f, 0, 0}, 0.5f, debris)->GetComponent<Collider>());
    solid.push_back(Box("box", {-1, 0, 0}, {1, 1, 1}, ground)->GetComponent<Collider>());
    Box("trigger", {0, 0, 2}, {1, 1, 1}, debris, true);
    GameObject* body = TwoColliderBody();
    solid.push_back(body->GetComponent<Collider>());
    solid.push_back(body->transform().GetChild(0)->gameObject()->GetComponent<Collider>());
    // A tilted sheet of triangles, the kind of collider a carved body is made of.
    GameObject* sheet = world.CreateGameObject("sheet");
    sheet->layer = Layers::NameToLayer("core planet");
    sheet->transform().SetPosition({0, 1.5f, 0});
    sheet->transform().SetRotation(math::Euler(20, 0, 10));
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    Plane(8, 4, 0, v, idx);
    ASSERT_TRUE(sheet->AddComponent<MeshCollider>()->SetMesh(v, idx));
    solid.push_back(sheet->GetComponent<Collider>());
    const LayerMask masks[] = {kAllLayers, Layers::MaskOf(debris), Layers::GetMask({"ground"}),
                               Layers::GetMask({"core planet"}), 0};
    int some = 0, none = 0;
    // Five masks, three radii and 11 x 10 x 4 centres make 6,600 spheres. The steps of 0.5 are
    // exact in binary, so the float loops hit their end values reliably.
    for (LayerMask mask : masks)
        for (float r : {0.05f, 0.4f, 1.0f})
            for (float x = -2.5f; x <= 2.5f; x += 0.5f)
                for (float y = -2.0f; y <= 2.5f; y += 0.5f)
                    for (float z : {-0.6f, 0.0f, 0.5f, 2.0f}) {
                        const Vector3 c(x, y, z);
                        std::vector<Collider*> within;  // by each collider's closest point
                        for (Collider* col : solid) {
                            const Vector3 q = col->ClosestPoint(c);
                            // For a centre inside a solid shape the closest point is the centre
                            // itself, giving distance 0 and a match at any of these radii. The
                            // comparison includes equality because touching counts as overlap.
                            if ((mask & Layers::MaskOf(col->gameObject()->layer)) && glm::dot(q - c, q - c) <= r * r)
                                within.push_back(col);
                        }
                        std::vector<Collider*> got = physics->OverlapSphere(c, r, mask);
                        // Both lists are sorted by address because only membership matters here;
                        // the order of the answer has its own test above.
                        std::sort(got.begin(), got.end());
                        std::sort(within.begin(), within.end());
                        const std::string at = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
                                               " r " + std::to_string(r) + " mask " + std::to_string(mask);
                        // ASSERT rather than EXPECT: the first mismatch ends the test with its
                        // centre, radius and mask, instead of repeating the failure for thousands
                        // of spheres.
                        ASSERT_EQ(got, within) << at;
                        ASSERT_EQ(physics->CheckSphere(c, r, mask), !within.empty()) << at;
                        (within.empty() ? none : some) += 1;
                    }
    // Both answers come up often, so the agreement says something.
    EXPECT_GT(some, 100);
    EXPECT_GT(none, 100);
    EXPECT_TRUE(Physics::CheckSphere({1.5f, 0, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 2}, 0.1f));  // only the trigger there
    // The centre lies inside the ball, yet a negative radius must find nothing. A test on the
    // squared radius alone would take -1 for 1 and report a hit.
    EXPECT_FALSE(physics->CheckSphere({1.5f, 0, 0}, -1));
}

// A collider sorts its grid on the first query after a change: one replaced several
// times with nothing asking in between answers from its last mesh, and a recycled grid
// never answers from the mesh it held before.
TEST_F(PhysicsQuery, MeshColliderReplacedUnqueriedAnswersFromItsLastMesh) {
    auto* mesh = CoreChunk();
    const LayerMask core = Layers::GetMask({"core planet"});
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    // The outer loop runs twice on one collider, so the second round replaces a mesh whose grid
    // has already answered queries. Within a round only the last of four meshes is asked about.
    for (float height : {1.0f, -1.0f}) {
        for (float h : {4.0f, -3.0f, 2.0f, height}) {
            Plane(30, 10, h, v, idx);
            ASSERT_TRUE(mesh->SetMesh(v, idx));
        }
        // The planes are 10 wide and the ray drops from y = 10 inside them, so a leftover mesh at
        // 4 or 2 would be hit first and show in the height.
        auto hit = physics->Raycast({1.3f, 10, -2.1f}, {0, -1, 0}, 100, core);
        ASSERT_TRUE(hit) << height;
        EXPECT_NEAR(hit->point.y, height, 1e-4f);
        // The sphere's centre is 0.5 above the surface and its radius 0.6, so it dips 0.1 through
        // the sheet.
        EXPECT_TRUE(physics->OverlapSphere({0, height + 0.5f, 0}, 0.6f, core).size() == 1u) << height;
        EXPECT_TRUE(physics->OverlapSphere({0, 2.5f, 0}, 0.4f, core).empty()) << height;
    }
}

// A collider reuses the arrays of the mesh before last for its next one, but only those no
// one else holds: a copy of it (shared arrays) and a grid the physics shape still holds keep
// their triangles however often the collider changes.
TEST_F(PhysicsQuery, MeshesAColliderMovesOnFromStayWithWhoeverHoldsThem) {
    auto* mesh = CoreChunk();
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    Plane(8, 4, 1, v, idx);
    ASSERT_TRUE(mesh->SetMesh(v, idx));
    // A real copy is needed, since v is refilled for the later meshes.
    const std::vector<Vector3> first = v;
    // The copy is taken while the collider is on its first mesh (y = 1), so it goes on sharing
    // those arrays when the collider moves on.
    const MeshCollider copy(*mesh);
    Plane(8, 4, 2, v, idx);
    // The short circuit matters: a mesh that PrepareMesh refuses is never applied.
    ASSERT_TRUE(mesh->PrepareMesh(v, idx) && mesh->ApplyPreparedMesh());
    // Holding the grid of the second mesh (y = 2) stands for a physics shape that has not let go
    // of it yet.
    const std::shared_ptr<const detail::TriangleGrid> held = mesh->SharedGrid();
    // Four more changes are enough for the reuse of older arrays to come round several times while
    // the copy and the held grid are both alive.
    for (float h : {3.0f, 4.0f, 5.0f, 6.0f}) {
        Plane(8, 4, h, v, idx);
        // The worker may not have built the grid when the ray below is cast; the ray has to find
        // the new mesh either way.
        ASSERT_TRUE(mesh->PrepareMesh(v, idx, MeshCollider::GridWork::InBackground) && mesh->ApplyPreparedMesh());
        EXPECT_EQ(mesh->vertices(), v);
        EXPECT_EQ(copy.vertices(), first) << h;
        ASSERT_EQ(held->triangleCount(), 128u);
        for (uint32_t t = 0; t < held->triangleCount(); ++t) {
            Vector3 a, b, c;
            held->Triangle(t, a, b, c);
            // Exact comparison is right here: the height 2 was written directly and is exact as a
            // float. If the held arrays had been refilled, the triangles would show one of the
            // later heights.
            ASSERT_TRUE(a.y == 2 && b.y == 2 && c.y == 2) << h << " triangle " << t;
        }
        auto hit = physics->Raycast({0.3f, 10, -0.2f}, {0, -1, 0}, 100, Layers::GetMask({"core planet"}));
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->point.y, h, 1e-5f);
    }
}

// Colliders that hand their grids to the background worker leave it asleep: the grids ride
// the frame's next flush, all of them on one wake, and the next ray finds them.
TEST_F(PhysicsQuery, GridsHandedToTheWorkerRideOneWakeOfTheFrame) {
    BackgroundWorker& worker = BackgroundWorker::Get();
    // Posting an empty job and waiting for it, then waiting for the worker to sleep, keeps
    // leftover activity out of the wake count read next.
    worker.Wait(worker.Post([] {}));
    ASSERT_TRUE(WorkerAsleepSoon(worker));
    // The count is only compared as a difference, because the worker outlives this test and may
    // have woken before.
    const uint64_t before = worker.wakes();
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    for (int i = 0; i < 4; ++i) {
        // The sheets lie at y = 1, 2, 3 and 4 above one another, so the ray from above must end on
        // the last one made.
        Plane(8, 4, 1.0f + i, v, idx);
        MeshCollider* chunk = CoreChunk();
        ASSERT_TRUE(chunk->PrepareMesh(v, idx, MeshCollider::GridWork::InBackground) && chunk->ApplyPreparedMesh());
    }
    // Handing over four grids must not have woken the worker yet; the step below does it, once for
    // the four together.
    EXPECT_EQ(worker.wakes(), before);
    world.Step(kDt);
    EXPECT_EQ(worker.wakes(), before + 1);
    auto hit = physics->Raycast({0.3f, 10, -0.2f}, {0, -1, 0}, 100, Layers::GetMask({"core planet"}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 4.0f, 1e-5f);
}

TEST_F(PhysicsQuery, RebuiltMeshColliderIsHitByTheVeryNextRay) {
    auto* mesh = CoreChunk();
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    // Two triangles for each of 70 x 70 quads.
    Plane(70, 20, 0, v, idx);  // 9,800 triangles
    ASSERT_TRUE(mesh->SetMesh(v, idx));
    EXPECT_EQ(mesh->triangleCount(), 9800u);
    const LayerMask core = Layers::GetMask({"core planet"});
    for (float height : {0.0f, -2.5f, 3.0f}) {
        Plane(70, 20, height, v, idx);
        ASSERT_TRUE(mesh->SetMesh(v, idx));
        // No frame is stepped between SetMesh and the ray, so the change has to be visible to
        // queries straight away.
        auto hit = physics->Raycast({3.3f, 10, -4.1f}, {0, -1, 0}, 100, core);
        ASSERT_TRUE(hit) << height;
        EXPECT_NEAR(hit->point.y, height, 1e-4f);
        EXPECT_NEAR(glm::distance(hit->normal, Vector3(0, 1, 0)), 0, 1e-4f);
        EXPECT_EQ(hit->collider, mesh);
        EXPECT_EQ(physics->OverlapSphere({0, height + 0.5f, 0}, 0.6f, core).size(), 1u);
    }
    // A slanted ray walks the grid to the right cell.
    auto slanted = physics->Raycast({-9, 10, -9}, {1, -0.4f, 1}, 100, core);
    // From y = 10 the ray falls 0.4 for each unit along x and z. It needs 17.5 of them to reach y
    // = 3 and lands at x = z = 8.5, still on the sheet, which ends at 10. The world distance is
    // about 25.7, well within the reach of 100.
    ASSERT_TRUE(slanted);
    EXPECT_NEAR(slanted->point.y, 3, 1e-3f);
    // A body dropped on it comes to rest on the surface.
    GameObject* rock = Ball("rock", {1, 5, 1}, 0.5f);
    rock->AddComponent<Rigidbody>();
    // Two seconds let the ball fall from y = 5 and settle with its centre one radius above the
    // sheet: 3 + 0.5.
    Frames(100);
    EXPECT_NEAR(rock->transform().position().y, 3.5f, 0.05f);
    // Carved away: the ray goes through at once.
    const std::vector<uint32_t> none;
    LogCapture log;
    // An empty index list is accepted, not refused: the collider ends up with no triangles and
    // says so once in the log. The capture starts just before, so only this change is counted.
    EXPECT_TRUE(mesh->SetMesh(v, none));
    EXPECT_EQ(log.Count("chunk"), 1u);
    EXPECT_FALSE(physics->Raycast({3.3f, 10, -4.1f}, {0, -1, 0}, 100, core));
}

// Mesh colliders are walked nearest box first and the walk stops at a hit before the next
// box: the nearest hit must win whatever order the meshes were made in, also over a mesh
// whose box the ray enters first but whose triangles lie beyond.
TEST_F(PhysicsQuery, ARayThroughManyMeshesHitsTheNearest) {
    const int core = Layers::NameToLayer("core planet");
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    // The lambda reads v and idx at the time of the call, so they must be filled before it. It
    // uses EXPECT because ASSERT returns without a value, which a lambda returning a pointer
    // cannot do.
    auto meshObject = [&](const char* name) {
        GameObject* g = world.CreateGameObject(name);
        g->layer = core;
        EXPECT_TRUE(g->AddComponent<MeshCollider>()->SetMesh(v, idx));
        return g;
    };
    Plane(8, 10, -3, v, idx);
    meshObject("low");
    // A tall sliver beside the ray (its box holds the ray's start) and a small floor below.
    v = {{4, -5, -1}, {4, 9, 0}, {4, -5, 1}, {-1, -4, -1}, {1, -4, -1}, {0, -4, 1}};
    // The first triangle is the upright sliver at x = 4, the second the floor at y = -4. Together
    // they give a box from y = -5 to 9, which a ray falling at x = 0.3 enters long before the
    // plane at y = 2, though the only triangle under it is far below.
    idx = {0, 1, 2, 3, 5, 4};
    GameObject* deep = meshObject("deep");
    Plane(8, 10, 2, v, idx);
    GameObject* high = meshObject("high");
    Plane(8, 10, 0, v, idx);
    GameObject* middle = meshObject("middle");
    // The lid's top is at y = 5.5, above the meshes, and it spans x -0.2 to 0.8. It is a box
    // collider, so a ray on the full mask has to weigh it against the meshes.
    GameObject* lid = Box("lid", {0.3f, 5, 0.2f}, {1, 1, 1}, debris);
    const LayerMask coreOnly = Layers::GetMask({"core planet"});
    struct Case {
        const char* what;
        Vector3 origin, dir;
        LayerMask mask;
        GameObject* expected;
        float y;
    };
    // The upward ray meets the deep floor from behind, so back faces count as hits. The slanted
    // ray passes the lid's height at x of about -2, clear of it, and reaches y = 2 at x = -1.4, z
    // = -2.2.
    const Case cases[] = {
        {"nearest of the meshes", {0.3f, 10, 0.2f}, {0, -1, 0}, coreOnly, high, 2},
        {"a box before the meshes", {0.3f, 10, 0.2f}, {0, -1, 0}, kAllLayers, lid, 5.5f},
        {"from between the meshes", {0.3f, 1, 0.2f}, {0, -1, 0}, coreOnly, middle, 0},
        {"up from below them all", {0.1f, -4.5f, 0.1f}, {0, 1, 0}, coreOnly, deep, -4},
        {"slanted past the lid", {-3, 10, -3}, {0.2f, -1, 0.1f}, kAllLayers, high, 2},
    };
    for (const Case& c : cases) {
        auto hit = physics->Raycast(c.origin, c.dir, 100, c.mask);
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->collider->gameObject(), c.expected) << c.what;
        EXPECT_NEAR(hit->point.y, c.y, 1e-4f) << c.what;
    }
}

TEST_F(PhysicsQuery, BadMeshesAreRefusedAndTheOldOneStays) {
    GameObject* chunk = world.CreateGameObject("chunk");
    auto* mesh = chunk->AddComponent<MeshCollider>();
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    // Two by two quads make the 8 triangles that a refused mesh must leave in place.
    Plane(2, 4, 0, v, idx);
    ASSERT_TRUE(mesh->SetMesh(v, idx));
    struct Case {
        const char* what;
        std::vector<Vector3> vertices;
        std::vector<uint32_t> indices;
        bool accepted;
        size_t triangles;
    };
    const float nan = std::nanf("");
    // Refusal and emptiness are different outcomes. A bad index, a broken triple or a NaN leaves
    // the old 8 triangles; three points on a line are valid input, so that mesh replaces the old
    // one and ends with 0. In the last case one of two triangles survives.
    const Case cases[] = {
        {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, false, 8},
        {"not whole triangles", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, false, 8},
        {"NaN vertex", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2}, false, 8},
        {"only degenerate triangles", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, true, 0},
        {"degenerate ones dropped", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 3, 1}, true, 1},
    };
    for (const Case& c : cases) {
        // The good mesh is set again for each case, since an accepted case replaces it. Its
        // SetMesh comes before the log capture, so it adds nothing to the count.
        Plane(2, 4, 0, v, idx);
        ASSERT_TRUE(mesh->SetMesh(v, idx));
        LogCapture log;
        EXPECT_EQ(mesh->SetMesh(c.vertices, c.indices), c.accepted) << c.what;
        EXPECT_EQ(mesh->triangleCount(), c.triangles) << c.what;
        // One log entry is due for a refusal and one for a mesh left empty. Dropping degenerate
        // triangles while others remain is silent.
        EXPECT_EQ(log.Count("chunk"), c.triangles == 1 ? 0u : 1u) << c.what;
        // After a refusal the ray still lands on the old sheet. In the last case it falls at x =
        // 0.5, z = 0.2, inside the surviving triangle, where x + z stays below 1.
        EXPECT_EQ(physics->Raycast({0.5f, 5, 0.2f}, {0, -1, 0}).has_value(), c.triangles > 0) << c.what;
    }
}

// Records what physics tells its object.
class Recorder : public Component {
public:
    void OnCollisionEnter(const Collision& c) override {
        // The collision is copied and counted before anything is destroyed, because the tests read
        // both afterwards.
        collisions.push_back(c);
        if (enterCount) ++*enterCount;
        if (destroyOther && c.gameObject) world()->Destroy(c.gameObject);
        if (destroySelf) world()->Destroy(gameObject());
    }
    void OnTriggerEnter(Collider& other) override {
        ++triggerEnters;
        // A plain pointer, valid only as long as the other collider lives. It keeps its last value
        // between enters, so readers should check the count first.
        lastOther = &other;
    }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
    std::vector<Collision> collisions;
    int triggerEnters = 0, triggerStays = 0;
    Collider* lastOther = nullptr;
    bool destroyOther = false, destroySelf = false;
    int* enterCount = nullptr;  // survives the recorder when it destroys itself
};

// A resting ball touches the floor for many steps, but the enter callback must come only once
// until the contact has been broken. Both sides get their own record of the same touch, with the
// signs turned round.
TEST_F(PhysicsQuery, CollisionEnterOncePerTouchOnBothSides) {
    GameObject* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10}, ground);
    GameObject* ball = Ball("ball", {0, 2, 0}, 0.5f);
    auto* body = ball->AddComponent<Rigidbody>();
    auto* onFloor = floor->AddComponent<Recorder>();
    auto* onBall = ball->AddComponent<Recorder>();
    Frames(100);
    ASSERT_EQ(onBall->collisions.size(), 1u);
    ASSERT_EQ(onFloor->collisions.size(), 1u);
    // These references point into the recorders' vectors. The second landing below appends to them
    // and may move the elements, so b and f must not be used after it.
    const Collision& b = onBall->collisions[0];
    const Collision& f = onFloor->collisions[0];
    EXPECT_EQ(b.collider, floor->GetComponent<Collider>());
    // The floor has no Rigidbody, so the ball is told null; collider and gameObject are still
    // filled in.
    EXPECT_EQ(b.rigidbody, nullptr);
    EXPECT_EQ(b.gameObject, floor);
    EXPECT_EQ(f.collider, ball->GetComponent<Collider>());
    EXPECT_EQ(f.rigidbody, body);
    EXPECT_EQ(f.gameObject, ball);
    ASSERT_FALSE(b.contacts.empty());
    for (const ContactPoint& p : b.contacts) {
        EXPECT_NEAR(p.point.y, 0, 0.02f);                                              // floor's top face
        EXPECT_NEAR(glm::distance(p.point, ball->transform().position()), 0.5f, 0.02f);  // ball's surface
        // The normal points towards the object being told: up for the ball, down for the floor.
        EXPECT_NEAR(glm::distance(p.normal, Vector3(0, 1, 0)), 0, 1e-3f);
    }
    EXPECT_NEAR(glm::distance(f.contacts[0].normal, Vector3(0, -1, 0)), 0, 1e-3f);
    EXPECT_GT(b.impulse.y, 0);
    EXPECT_NEAR(glm::distance(f.impulse, -b.impulse), 0, 1e-5f);
    // The velocity is the other object's minus one's own. The floor is still and the ball is
    // falling, so the ball sees a positive y.
    EXPECT_GT(b.relativeVelocity.y, 2);  // the floor seen from the falling ball comes up
    EXPECT_NEAR(glm::distance(f.relativeVelocity, -b.relativeVelocity), 0, 1e-5f);
    // Thrown up, it lands again: a second touch.
    body->SetVelocity({0, 5, 0});
    Frames(100);
    EXPECT_EQ(onBall->collisions.size(), 2u);
    EXPECT_EQ(onFloor->collisions.size(), 2u);
}

// The collider sits on the child while the Rigidbody sits on the rocket, so the rocket's recorder
// is the one to be told. It destroys its own object inside the callback, while physics is still
// delivering the touch.
TEST_F(PhysicsQuery, CollisionCallbacksGoToTheBodysObjectAndSurviveDestruction) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* rocket = world.CreateGameObject("rocket");
    // A Ref turns false once its object is gone, which makes it usable after the destruction,
    // unlike the plain pointers rocket, rec and nose.
    const Ref<GameObject> rocketRef(rocket);
    rocket->transform().SetPosition({0, 1, 0});
    auto* rec = rocket->AddComponent<Recorder>();
    rocket->AddComponent<Rigidbody>();
    GameObject* nose = world.CreateGameObject("nose", &rocket->transform());
    nose->AddComponent<SphereCollider>()->SetRadius(0.3f);
    auto* onNose = nose->AddComponent<Recorder>();
    rec->destroySelf = true;
    int enters = 0;
    // The counter lives in the test, since rec can no longer be read after it has destroyed
    // itself.
    rec->enterCount = &enters;
    Frames(50);
    EXPECT_EQ(enters, 1);
    EXPECT_FALSE(rocketRef);
    (void)onNose;  // destroyed with the rocket before its turn: it must not be called
    // More steps after the destruction show that the world runs on without the body.
    Frames(10);
}

TEST_F(PhysicsQuery, TriggerEnterOnceAndStayEveryStep) {
    GameObject* zone = Box("zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    auto* onZone = zone->AddComponent<Recorder>();
    GameObject* bullet = Ball("bullet", {0, 0, 0}, 0.2f);
    auto* rb = bullet->AddComponent<Rigidbody>();
    // Without gravity the bullet stays in the zone, so the number of stays depends only on the
    // number of steps.
    rb->SetUseGravity(false);
    auto* onBullet = bullet->AddComponent<Recorder>();
    Frames(10);
    EXPECT_EQ(onZone->triggerEnters, 1);
    // Ten steps give ten stays and one enter, so the step that reports the enter reports a stay as
    // well.
    EXPECT_EQ(onZone->triggerStays, 10);
    EXPECT_EQ(onBullet->triggerEnters, 1);
    EXPECT_EQ(onBullet->lastOther, zone->GetComponent<Collider>());
    EXPECT_EQ(onZone->lastOther, bullet->GetComponent<Collider>());
    // Out, and nothing; in again, a new enter.
    bullet->transform().SetPosition({10, 0, 0});
    Frames(5);
    EXPECT_EQ(onZone->triggerStays, 10);
    bullet->transform().SetPosition({1, 0, 0});
    Frames(3);
    EXPECT_EQ(onZone->triggerEnters, 2);
    // Ten from the first visit and three from the second; the five steps outside added none.
    EXPECT_EQ(onZone->triggerStays, 13);
    // Triggers are not hit by queries.
    EXPECT_FALSE(physics->Raycast({-10, 1.5f, 0}, {1, 0, 0}, 20));
    // A disabled collider or an inactive object takes part in nothing, at once.
    bullet->GetComponent<Collider>()->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(onZone->triggerStays, 13);
    bullet->GetComponent<Collider>()->SetEnabled(true);
    // The collider is enabled again and the object switched off with no step between, so the
    // return is never seen and the count stays at 13.
    bullet->SetActive(false);
    Frames(3);
    EXPECT_EQ(onZone->triggerStays, 13);
    bullet->SetActive(true);
    Frames(1);
    // Coming back counts as a new touch: the third enter, after the start and the move back in.
    EXPECT_EQ(onZone->triggerEnters, 3);
}

// A kinematic body whose only collider is a trigger, moved by its transform (a pooled flame
// puff): its trigger meets static, kinematic and dynamic colliders alike, and taking it out
// of the world leaves a settled body beside it asleep, where a solid body leaving wakes it.
TEST_F(PhysicsQuery, AKinematicBodyCarryingOnlyATriggerMeetsEverythingAndWakesNothingWhenItGoes) {
    PhysicsSettings settings = physics->settings();
    // A short settle time lets the crate fall asleep well within the 60 frames (1.2 seconds) it is
    // given below.
    settings.settleTime = 0.3f;
    physics->SetSettings(settings);
    Box("ground", {0, -0.5f, 0}, {40, 1, 40}, ground);
    GameObject* wall = Box("wall", {4, 1, 0}, {1, 1, 1});
    GameObject* lift = Box("lift", {8, 1, 0}, {1, 1, 1});
    lift->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* ball = Ball("ball", {12, 1, 0}, 0.5f);
    // Without gravity the dynamic ball waits at y = 1, in the puff's path.
    ball->AddComponent<Rigidbody>()->SetUseGravity(false);

    GameObject* puff = world.CreateGameObject("puff");
    puff->transform().SetPosition({0, 1, 0});
    auto* body = puff->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->SetUseGravity(false);
    auto* sphere = puff->AddComponent<SphereCollider>();
    sphere->SetRadius(0.3f);
    sphere->SetTrigger(true);
    auto* seen = puff->AddComponent<Recorder>();
    std::vector<const GameObject*> met;
    // The puff moves 0.1 a step from x = 0 to 13.9, past the wall at 4, the lift at 8 and the ball
    // at 12. Its lowest point is y = 0.7, so it does not touch the ground, which is why the ground
    // is missing from the expected list.
    for (int i = 0; i < 140; ++i) {
        puff->transform().SetPosition({0.1f * static_cast<float>(i), 1, 0});
        const int before = seen->triggerEnters;
        Frames(1);
        // The pointer is read only in a step where the count went up, because it keeps its old
        // value otherwise. The three obstacles stand 4 apart, so no two are entered in one step.
        if (seen->triggerEnters > before) met.push_back(seen->lastOther->gameObject());
    }
    EXPECT_EQ(met, (std::vector<const GameObject*>{wall, lift, ball})) << "static, kinematic, dynamic";

    GameObject* crate = Box("crate", {20, 0.5f, 0}, {1, 1, 1}, debris);
    auto* crateBody = crate->AddComponent<Rigidbody>();
    Frames(60);
    ASSERT_TRUE(crateBody->IsSleeping());
    // The puff reaches z = 0.6 and the crate's face is at 0.5: close beside it, but not touching.
    puff->transform().SetPosition({20, 0.5f, 0.9f});
    Frames(1);
    puff->SetActive(false);
    Frames(1);
    EXPECT_TRUE(crateBody->IsSleeping()) << "the puff met nothing and disturbs nothing";
    // The solid counterpart: its face is at z = 0.52, a gap of 0.02 from the crate.
    GameObject* plank = Box("plank", {20, 0.5f, 1.02f}, {1, 1, 1});
    plank->AddComponent<Rigidbody>()->isKinematic = true;
    // The crate is given time to be asleep again after the plank's arrival, so that what is seen
    // next comes from the plank leaving.
    Frames(60);
    ASSERT_TRUE(crateBody->IsSleeping());
    plank->SetActive(false);
    Frames(1);
    EXPECT_FALSE(crateBody->IsSleeping()) << "a solid body leaving may have held it up";
}

// No frame is stepped in this test: destroying, switching off and switching on must each show in
// the very next query.
TEST_F(PhysicsQuery, DestroyedObjectsLeaveTheWorldAtOnce) {
    GameObject* wall = Box("wall", {5, 0, 0}, {1, 4, 4});
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {1, 0, 0}));
    world.Destroy(wall);
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}));
    GameObject* crate = Box("crate", {5, 0, 0}, {1, 1, 1});
    crate->AddComponent<Rigidbody>();
    crate->SetActive(false);
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}));
    // The sphere is centred on the crate, so only its being out of the world can make the answer
    // empty.
    EXPECT_TRUE(physics->OverlapSphere({5, 0, 0}, 1).empty());
    crate->SetActive(true);
    EXPECT_TRUE(physics->Raycast({0, 0, 0}, {1, 0, 0}));
}

TEST(PhysicsTemplates, ComponentsAreWrittenByTemplates) {
    // This test does without the fixture, so it has to register the component types itself before
    // the template names them.
    RegisterPhysicsComponents();
    std::string error;
    auto tmpl = Template::ParseText(R"({"name": "Asteroid1", "components": [
        {"type": "Rigidbody", "mass": 2.5, "useGravity": false, "constraints": 126},
        {"type": "SphereCollider", "radius": 0.45, "isTrigger": true},
        {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0]},
        {"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 2}]})",
                                    "test", error);
    ASSERT_TRUE(tmpl) << error;
    World world;
    GameObject* g = world.Instantiate(*tmpl);
    auto* rb = g->GetComponent<Rigidbody>();
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->mass, 2.5f);
    EXPECT_FALSE(rb->useGravity);
    // The template's constraints number 126 sets bits 1 to 6 (2 + 4 + 8 + 16 + 32 + 64) and has to
    // equal FreezeAll; changing the flag values would change what such templates mean.
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(g->GetComponent<SphereCollider>()->isTrigger);
    EXPECT_EQ(g->GetComponent<BoxCollider>()->size, Vector3(1, 2, 3));
    EXPECT_EQ(g->GetComponent<BoxCollider>()->center, Vector3(0, 1, 0));
    EXPECT_EQ(g->GetComponent<CapsuleCollider>()->direction, 2);
    auto bad = Template::ParseText(R"({"name": "x", "components": [{"type": "Rigidbody", "mass": "heavy"}]})", "bad", error);
    EXPECT_FALSE(bad);
    // The refusal must name the offending field, so that whoever wrote the template can find it.
    EXPECT_NE(error.find("mass"), std::string::npos);
}

}  // namespace

// A collider whose shape changes in place (a chunk re-meshed, a box resized, a trigger
// flipped) must leave the simulation exactly where taking it out and putting it back leaves
// it: the same bodies in the same poses, bit for bit, over many changes.
TEST(PhysicsReshape, ChangedCollidersStepAsIfTakenOutAndPutBack) {
    RegisterPhysicsComponents();
    // Two of these live at the same time, each with its own World, so the test works through the
    // scene's members and not through the static Physics calls.
    struct Scene {
        World world;
        MeshCollider* floor = nullptr;
        BoxCollider* wall = nullptr;
        SphereCollider* zone = nullptr;
        MeshCollider* carried = nullptr;  // a mesh on a kinematic body
        std::vector<Transform*> rocks;
    };
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    // Both scenes go through the same code in the same order, since a comparison bit for bit needs
    // equal starting points. The ASSERTs inside only leave this lambda, not the test.
    auto build = [&](Scene& s) {
        Plane(12, 12, 0, v, idx);
        s.floor = s.world.CreateGameObject("floor")->AddComponent<MeshCollider>();
        ASSERT_TRUE(s.floor->SetMesh(v, idx));
        GameObject* wall = s.world.CreateGameObject("wall");
        wall->transform().SetPosition({2, 1, 0});
        s.wall = wall->AddComponent<BoxCollider>();
        s.wall->SetSize({0.5f, 2, 4});
        GameObject* zone = s.world.CreateGameObject("zone");
        zone->transform().SetPosition({-1, 0.5f, 0});
        s.zone = zone->AddComponent<SphereCollider>();
        s.zone->SetRadius(1);
        GameObject* carrier = s.world.CreateGameObject("carrier");
        carrier->transform().SetPosition({-2.5f, 0.3f, 1});
        // The carrier is kinematic and holds the deck as a child, which covers a mesh belonging to
        // a body as well as the static floor.
        carrier->AddComponent<Rigidbody>()->SetKinematic(true);
        GameObject* deck = s.world.CreateGameObject("deck", &carrier->transform());
        Plane(4, 2, 0, v, idx);
        s.carried = deck->AddComponent<MeshCollider>();
        ASSERT_TRUE(s.carried->SetMesh(v, idx));
        // Boxes and balls take turns, at rising heights so that they land at different times.
        // Rocks 0, 3 and 6 start towards the wall at 1.5, the others drift the opposite way at
        // 0.5.
        for (int i = 0; i < 8; ++i) {
            GameObject* rock = s.world.CreateGameObject("rock");
            rock->transform().SetPosition({-3.0f + 0.8f * i, 1.5f + 0.4f * i, 0.3f * (i % 3) - 0.3f});
            if (i % 2)
                rock->AddComponent<SphereCollider>()->SetRadius(0.3f);
            else
                rock->AddComponent<BoxCollider>()->SetSize({0.5f, 0.4f, 0.6f});
            rock->AddComponent<Rigidbody>()->SetVelocity({i % 3 == 0 ? 1.5f : -0.5f, 0, 0});
            s.rocks.push_back(&rock->transform());
        }
    };
    auto reshaped = std::make_unique<Scene>();
    auto readded = std::make_unique<Scene>();
    build(*reshaped);
    build(*readded);
    // The same change on both: in place on one, between a disable and an enable on the other.
    auto change = [](Collider* c, bool inPlace, const std::function<void()>& what) {
        // Switching the collider off and on again is what takes it out of the simulation and puts
        // it back; the change itself is made in between.
        if (!inPlace) c->SetEnabled(false);
        what();
        if (!inPlace) c->SetEnabled(true);
    };
    // Three seconds of simulation. The periods 3, 5, 7 and 11 differ, so the changes fall together
    // in varying combinations.
    for (int step = 0; step < 150; ++step) {
        for (Scene* s : {reshaped.get(), readded.get()}) {
            const bool inPlace = s == reshaped.get();
            // The wall also creeps from x = 2 to about 1.4, the same way in both scenes.
            s->wall->transform()->SetPosition({2 - 0.004f * step, 1, 0});
            if (step % 3 == 0)
                change(s->floor, inPlace, [&] {
                    // The steps that get here are multiples of 3, alternately even and odd, so the
                    // floor switches between 0.01 and 0 at every change.
                    Plane(12, 12, step % 2 ? 0.0f : 0.01f, v, idx);
                    ASSERT_TRUE(s->floor->SetMesh(v, idx));
                });
            if (step % 7 == 0) change(s->wall, inPlace, [&] { s->wall->SetSize({0.5f + 0.01f * (step % 5), 2, 4}); });
            // The zone starts solid and turns into a trigger at step 0, then flips every 11 steps.
            // Both scenes flip equally often, so they stay alike.
            if (step % 11 == 0) change(s->zone, inPlace, [&] { s->zone->SetTrigger(!s->zone->isTrigger); });
            if (step % 5 == 0)
                change(s->carried, inPlace, [&] {
                    // At steps 0, 5, 10 and 15 the remainder is 0, 1, 2 and 3, so the deck rises
                    // in steps of 0.02 up to 0.06 and then drops back.
                    Plane(4, 2, 0.02f * (step % 4), v, idx);
                    ASSERT_TRUE(s->carried->SetMesh(v, idx));
                });
            s->world.Step(kDt);
        }
        for (size_t i = 0; i < reshaped->rocks.size(); ++i) {
            const Transform& a = *reshaped->rocks[i];
            const Transform& b = *readded->rocks[i];
            // Exact equality is meant, with no tolerance: a difference in the last bit would
            // already show that the two ways are not equivalent. Stopping at the first one names
            // the step where they part.
            ASSERT_EQ(a.position(), b.position()) << "rock " << i << " at step " << step;
            ASSERT_EQ(a.rotation(), b.rotation()) << "rock " << i << " at step " << step;
        }
    }
    // The rocks did meet the changing colliders: some rest on the floor, one leans on the wall.
    int resting = 0;
    // Each comparison adds 1 when true. A ball on the floor has its centre at about 0.3 and a box
    // no higher than its half size allows, so 0.6 leaves out rocks still in the air.
    for (Transform* t : reshaped->rocks) resting += t->position().y < 0.6f;
    EXPECT_GE(resting, 4);
}
