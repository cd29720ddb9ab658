// Cameras, materials and meshes without a GPU: conversions, instancing, recipes, templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Rotator.h"
#include "engine/render/StaticBatchRenderer.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// Checks cameras, materials, meshes, textures and draw lists on the CPU, with a Renderer that
// reports no GPU. The scene tests each build their own World, attach components to objects and
// read the outcome back from the components or from the world's Renderer service. Those that clone
// objects or parse templates call RegisterRenderComponents before doing so. Expected values are
// mostly worked out by hand from simple geometry, and ExpectNear compares vectors one axis at a
// time so a failure shows which axis is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Takes each camera pose through four pixels: a screen point goes to the world and back, and must
// also lie on the ray cast through the same pixel. The z of a screen point is its distance in
// front of the camera, so the samples all use a positive one.
TEST(Camera, ScreenAndWorldRoundTripForBothProjections) {
    struct Case {
        bool ortho;
        Vector3 position;
        Vector3 euler;
    };
    const Case cases[] = {
        {false, {0, 0, -10}, {0, 0, 0}},
        {false, {3, 4, 5}, {20, 135, 0}},
        {true, {0, 0, -10}, {0, 0, 0}},
        {true, {-2, 8, 1}, {60, -30, 10}},
    };
    for (const auto& c : cases) {
        World world;
        GameObject* obj = world.CreateGameObject("cam");
        obj->transform().SetPosition(c.position);
        obj->transform().SetEulerAngles(c.euler);
        auto* cam = obj->AddComponent<Camera>();
        cam->orthographic = c.ortho;
        cam->orthographicSize = 6;
        // An 800 by 600 view has its centre at pixel 400, 300, which the check at the end of the
        // loop body relies on.
        cam->SetPixelSize(800, 600);
        for (Vector3 s : {Vector3(400, 300, 10), Vector3(0, 0, 5), Vector3(799, 13, 42), Vector3(120, 580, 1)}) {
            const Vector3 w = cam->ScreenToWorldPoint(s);
            ExpectNear(cam->WorldToScreenPoint(w), s, 1e-2f, "screen -> world -> screen");
            const Ray ray = cam->ScreenPointToRay({s.x, s.y});
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f);
            // The world point lies on the ray through the same pixel.
            const Vector3 rel = w - ray.origin;
            // The direction has unit length, as checked above, so the dot product is a distance
            // along the ray. GetPoint at that distance gives the ray's nearest point to w, which
            // must be w itself.
            const float along = glm::dot(rel, ray.direction);
            // The tolerance grows with distance: a point 40 units along may be off by 0.04, while
            // one closer than a unit still gets 0.001.
            ExpectNear(ray.GetPoint(along), w, 1e-3f * std::max(1.0f, along), "point on ray");
            // Rules out a ray that points away from the world point, which the check above would
            // accept with a negative distance.
            EXPECT_GT(along, 0);
        }
        // The centre of the screen looks straight ahead.
        const Ray centre = cam->ScreenPointToRay({400, 300});
        ExpectNear(centre.direction, obj->transform().forward(), 1e-4f, "centre ray is forward");
    }
}

TEST(Camera, PerspectiveEdgesMatchTheFieldOfViewAndOrthoRaysAreParallel) {
    World world;
    GameObject* obj = world.CreateGameObject("cam");
    auto* cam = obj->AddComponent<Camera>();
    // The field of view is the vertical one: 90 degrees leaves 45 above the axis, and the width
    // follows from the pixel size.
    cam->fieldOfView = 90;
    cam->SetPixelSize(200, 100);
    // Top edge at distance 10 is 10 units up (tan 45 = 1); the screen's right is world -x.
    ExpectNear(cam->ScreenToWorldPoint({100, 100, 10}), {0, 10, 10}, 1e-4f, "top edge");
    // Half the height is 10 units at this distance, and a 200 by 100 view is twice as wide as it
    // is high, so the right edge sits 20 units out.
    ExpectNear(cam->ScreenToWorldPoint({200, 50, 10}), {-20, 0, 10}, 1e-4f, "right edge");
    cam->orthographic = true;
    // The size is half the view's height: 3 gives 6 units of height and, at 200 by 100, 12 of
    // width. That is the offset {-12, 6, 0} between the bottom left ray and the top right one.
    cam->orthographicSize = 3;
    const Ray a = cam->ScreenPointToRay({0, 0}), b = cam->ScreenPointToRay({200, 100});
    ExpectNear(a.direction, b.direction, 1e-6f, "parallel");
    ExpectNear(b.origin - a.origin, {-12, 6, 0}, 1e-4f, "ortho extent");
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    World world;
    // Camera::main takes no world, so the one to search has to be made current first.
    world.MakeCurrent();
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = world.CreateGameObject("untagged");
    // Created first and enabled, but without the tag, so it must be passed over.
    a->AddComponent<Camera>();
    GameObject* b = world.CreateGameObject("main");
    b->tag = "MainCamera";
    auto* cb = b->AddComponent<Camera>();
    GameObject* c = world.CreateGameObject("main2");
    c->tag = "MainCamera";
    auto* cc = c->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cb);
    cb->SetEnabled(false);
    EXPECT_EQ(Camera::main(), cc);
    // Switching off the object counts like disabling its camera. The first tagged camera is still
    // disabled here, so none is left.
    c->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(MeshRenderer, MaterialInstanceOnFirstWriteLeavesTheSharedOneAlone) {
    RegisterRenderComponents();
    World world;
    auto shared = std::make_shared<Material>("Standard");
    shared->SetColor("_TintColor", Color(0, 1, 0));
    shared->SetFloat("_SliceRange", 7.0f);
    auto* a = world.CreateGameObject("a")->AddComponent<MeshRenderer>();
    auto* b = world.CreateGameObject("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    EXPECT_FALSE(a->hasMaterialInstance());
    // This call makes the private copy, even though nothing has been written yet. sharedMaterial()
    // hands out the shared object itself, as the write through b further down shows.
    Material* inst = a->material();
    EXPECT_NE(inst, shared.get());
    EXPECT_EQ(a->material(), inst) << "the same instance from then on";
    inst->SetColor("_TintColor", Color(1, 0, 0));
    EXPECT_EQ(shared->GetColor("_TintColor"), Color(0, 1, 0));
    EXPECT_EQ(b->sharedMaterial()->GetColor("_TintColor"), Color(0, 1, 0));
    EXPECT_FLOAT_EQ(inst->GetFloat("_SliceRange"), 7.0f) << "the instance starts as a copy";
    // Writing the shared material reaches every renderer without an instance.
    b->sharedMaterial()->SetFloat("_SliceRange", 8.8f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_SliceRange"), 8.8f);
    // The instance was copied while the shared value was 7, so the later 8.8 does not reach it.
    EXPECT_FLOAT_EQ(inst->GetFloat("_SliceRange"), 7.0f);
    // A cloned object gets its own copy of the instance.
    GameObject* copy = world.Instantiate(*a->gameObject());
    ASSERT_TRUE(copy->GetComponent<MeshRenderer>());
    // The clone must show the red that was set on the instance, not the green of the shared
    // material, and through a material of its own.
    Material* copyInst = copy->GetComponent<MeshRenderer>()->material();
    EXPECT_NE(copyInst, inst);
    EXPECT_EQ(copyInst->GetColor("_TintColor"), Color(1, 0, 0));
}

TEST(Material, LoadsFromContentAndRefusesBadFiles) {
    auto m = Material::Load("Materials/PlanetRock");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader, "Standard");
    EXPECT_EQ(m->queue, RenderQueue::Opaque);
    ASSERT_TRUE(m->GetTexture("_MainTex"));
    EXPECT_TRUE(m->GetTexture("_MainTex")->srgb);
    // Compares pointers: a second load gives the same object, so a change made through one holder
    // is seen by the others.
    EXPECT_EQ(Material::Load("Materials/PlanetRock"), m) << "cached";
    auto p = Material::Load("Materials/ParticleAdditive");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->queue, RenderQueue::Additive);
    // Blended materials are seen from both sides unless their file says otherwise.
    struct Sides {
        const char* json;
        bool doubleSided;
    };
    const Sides sides[] = {
        {R"({"queue": "opaque"})", false},
        {R"({"queue": "alpha"})", true},
        {R"({"queue": "additive"})", true},
        {R"({"queue": "alpha", "doubleSided": false})", false},
        {R"({"queue": "opaque", "doubleSided": true})", true},
    };
    for (const auto& c : sides) {
        std::string error;
        auto m2 = Material::FromJson(nlohmann::json::parse(c.json), "test", error);
        ASSERT_TRUE(m2) << error;
        EXPECT_EQ(m2->doubleSided, c.doubleSided) << c.json;
        // Clone has to carry the flag whether it came from the queue's default or was set by the
        // file.
        EXPECT_EQ(m2->Clone()->doubleSided, c.doubleSided) << c.json;
    }
    EXPECT_EQ(Material::Load("Materials/Nope"), nullptr);
    // The same name loads above without the leading dot-dot; a path that climbs out of the content
    // folder gives null.
    EXPECT_EQ(Material::Load("../Materials/PlanetRock"), nullptr);
    struct Bad {
        const char* json;
        // Text the error must contain. For a known key with a bad value it is the key in quotes,
        // so whoever edits the file can find the mistake.
        const char* fragment;
    };
    const Bad bad[] = {
        {R"({"shader": 3})", "'shader'"},
        {R"({"queue": "sideways"})", "'queue'"},
        {R"({"properties": {"_Color": [1, 2]}})", "'_Color'"},
        {R"({"properties": {"_MainTex": "texture:nothing"}})", "'_MainTex'"},
        {R"({"colour": 1})", "unknown key"},
    };
    for (const auto& b : bad) {
        std::string error;
        EXPECT_EQ(Material::FromJson(nlohmann::json::parse(b.json), "test", error), nullptr) << b.json;
        EXPECT_NE(error.find(b.fragment), std::string::npos) << error;
    }
}

TEST(Mesh, RecipesAreDeterministicClosedAndFaceOutwards) {
    const char* recipes[] = {"mesh:sphere?segments=24", "mesh:icosphere?subdiv=2", "mesh:box", "mesh:cylinder",
                             "mesh:capsule", "mesh:cone", "mesh:rock?seed=1"};
    for (const char* r : recipes) {
        // Cleared before both loads, or the second could return the cached mesh and the comparison
        // would set it against itself. The first mesh is still read after the second clear, so
        // what Load returns has to outlive its cache entry.
        Mesh::ClearCache();
        auto a = Mesh::Load(r);
        ASSERT_TRUE(a) << r;
        Mesh::ClearCache();
        auto b = Mesh::Load(r);
        ASSERT_TRUE(b);
        EXPECT_EQ(a->positions, b->positions) << r;
        EXPECT_EQ(a->indices, b->indices) << r;
        EXPECT_GT(a->triangleCount(), 8u) << r;
        // Triangles wind counter-clockwise seen from outside: the signed volume is positive.
        double volume = 0;
        for (size_t i = 0; i < a->indices.size(); i += 3) {
            const Vector3 p0 = a->positions[a->indices[i]], p1 = a->positions[a->indices[i + 1]], p2 = a->positions[a->indices[i + 2]];
            // A triangle and the origin span a tetrahedron of signed volume p0 · (p1 × p2) / 6.
            // Over a closed mesh the parts outside cancel and the sum is the enclosed volume: a
            // box of side 1 gives 1, and -1 with its faces flipped.
            volume += glm::dot(p0, glm::cross(p1, p2)) / 6.0;
        }
        // A floor above zero also fails a flat mesh, or one whose windings are mixed so that the
        // terms nearly cancel.
        EXPECT_GT(volume, 0.05) << r;
        EXPECT_GT(a->bounds().extents.x, 0.2f) << r;
    }
    // The seed must change the shape, and the cache must tell the two recipes apart by their
    // parameters.
    EXPECT_NE(Mesh::Load("mesh:rock?seed=1")->positions, Mesh::Load("mesh:rock?seed=2")->positions);
    auto ring = Mesh::Load("mesh:ring?inner=1.2&outer=2");
    ASSERT_TRUE(ring);
    for (const auto& p : ring->positions) {
        // The ring lies flat around the y axis, so its radius is measured in x and z. Vertices may
        // sit on the inner or the outer circle, with none in between.
        const float r = glm::length(Vector2(p.x, p.z));
        EXPECT_TRUE(std::abs(r - 1.2f) < 1e-4f || std::abs(r - 2.0f) < 1e-4f);
    }
    EXPECT_EQ(Mesh::Load("mesh:teapot"), nullptr);
    // A recipe of another kind gives null, just as an unknown shape does.
    EXPECT_EQ(Mesh::Load("texture:noise"), nullptr);
}

TEST(RenderComponents, TemplatesSetFieldsByNameAndTheNullRendererDrawsNothing) {
    RegisterRenderComponents();
    std::string error;
    auto tmpl = Template::ParseText(R"({"name": "Planet", "components": [
        {"type": "MeshRenderer", "mesh": "mesh:sphere?segments=16", "material": "Materials/PlanetRock"},
        {"type": "Rotator", "degreesPerSecond": [0, 90, 0]}],
      "children": [{"name": "cam", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 35, "orthographic": false, "backgroundColor": "#102030"}]}]})",
                                    "test", error);
    ASSERT_TRUE(tmpl) << error;
    World world;
    GameObject* obj = world.Instantiate(*tmpl);
    auto* r = obj->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->mesh.Get());
    ASSERT_TRUE(r->sharedMaterial());
    // Reaching the camera by name through the parent's transform also shows that the template's
    // children are created under its root.
    auto* cam = obj->transform().Find("cam")->gameObject()->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 35);
    // Sixty steps of 1/60 s make one second, so 90 degrees per second must turn the planet by 90.
    // The half degree of slack covers rounding added up over the steps.
    for (int i = 0; i < 60; ++i) world.Step(1 / 60.0f);
    EXPECT_NEAR(obj->transform().eulerAngles().y, 90, 0.5f);
    auto& renderer = world.Service<Renderer>();
    EXPECT_FALSE(renderer.hasGpu());
    // Only the mesh renderer joins the list, not the camera or the rotator. It is listed even
    // without a GPU, while the draw call count stays at 0.
    EXPECT_EQ(renderer.drawables().size(), 1u);
    EXPECT_EQ(renderer.stats().drawCalls, 0);
    // A mesh value that is no usable reference must fail during parsing, before an object is made
    // from it, and the error must name the field.
    auto bad = Template::ParseText(R"({"components": [{"type": "MeshRenderer", "mesh": "Models/rock"}]})", "bad", error);
    EXPECT_FALSE(bad);
    EXPECT_NE(error.find("mesh"), std::string::npos) << error;
}

}  // namespace

TEST(Texture, TakesGivenPixelsOrFallsBackToTransparentAndFillsOnlyWhenAsked) {
    std::vector<uint8_t> rgba(2 * 3 * 4);
    // The 24 bytes run from 1 to 162 (23 * 7 + 1) without wrapping past 255, so no two are alike
    // and a swapped row or channel would show.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + 1);
    const Texture given(2, 3, rgba);
    EXPECT_EQ(given.pixels(), rgba);
    // Pixels handed over at construction do not count as a change.
    EXPECT_TRUE(given.dirtyRect().empty());
    // Five bytes cannot fill the 24 that 2 by 3 texels need. They are dropped altogether, not used
    // for the first texels.
    const Texture wrongSize(2, 3, std::vector<uint8_t>(5, 9));
    EXPECT_EQ(wrongSize.pixels(), std::vector<uint8_t>(24, 0));
    const Texture clear(2, 2);
    EXPECT_EQ(clear.pixels(), std::vector<uint8_t>(16, 0));
    const Texture red(1, 2, Color(1, 0, 0, 1));
    EXPECT_EQ(red.pixels(), (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
}

TEST(Renderer, ListsEnabledDrawablesInTheOrderTheyCameThroughManyDisables) {
    // Despawning a crowd unlists many drawables at once: what stays must keep its order, a
    // drawable enabled again goes to the end once, and a copy of a listed one is not taken
    // for listed.
    RegisterRenderComponents();
    World world;
    auto label = [](int i) { return "d" + std::to_string(i); };
    std::vector<GameObject*> objs;
    for (int i = 0; i < 300; ++i) {
        GameObject* o = world.CreateGameObject(label(i));
        o->AddComponent<MeshRenderer>();
        objs.push_back(o);
    }
    auto& renderer = world.Service<Renderer>();
    // Built afresh on each call, so it shows the list as it stands at that moment.
    auto names = [&renderer] {
        std::vector<std::string> out;
        for (Drawable* d : renderer.drawables()) out.push_back(d->gameObject()->name);
        return out;
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i)
        if (i % 3 != 0) expected.push_back(label(i));
    // Takes out 100 of the 300, beginning with the very first, so gaps open along the whole list.
    for (int i = 0; i < 300; i += 3) objs[static_cast<size_t>(i)]->SetActive(false);
    EXPECT_EQ(names(), expected);
    objs[0]->SetActive(true);
    // The repeated call changes nothing and must not list the drawable twice.
    objs[0]->SetActive(true);
    expected.push_back("d0");
    EXPECT_EQ(names(), expected);
    // Starts at 1 so that d0 stays. The multiples of three are already off, and switching them off
    // again must not disturb the list.
    for (int i = 1; i < 300; ++i) objs[static_cast<size_t>(i)]->SetActive(false);
    EXPECT_EQ(names(), std::vector<std::string>{"d0"});
    GameObject* copy = world.Instantiate(*objs[0]);
    ASSERT_TRUE(copy);
    // A clone that inherited the original's place in the list would be missing here. Its name is
    // read from the object, so the test does not depend on how clones are named.
    EXPECT_EQ(names(), (std::vector<std::string>{"d0", copy->name}));
    copy->SetActive(false);
    objs[0]->SetActive(false);
    EXPECT_TRUE(renderer.drawables().empty());
}

TEST(StaticBatchRenderer, DrawsItsPiecesAsOneMeshPerMaterialWhileCombined) {
    RegisterRenderComponents();
    World world;
    auto stone = std::make_shared<Material>("Standard");
    auto glass = std::make_shared<Material>("Standard");
    GameObject* building = world.CreateGameObject("building");
    building->transform().SetPosition({10, 0, 0});
    // Moved and turned so that a mesh combined in world space would fail below: the glass box at
    // local x = 2 ends up at world x = 10 after the quarter turn.
    building->transform().SetRotation(math::Euler({0, 90, 0}));
    struct Piece {
        Vector3 pos;
        std::shared_ptr<Material> mat;
    };
    std::vector<MeshRenderer*> renderers;
    for (const Piece& p : {Piece{{0, 0.5f, 0}, stone}, Piece{{0, 1.5f, 0}, stone}, Piece{{2, 0.5f, 0}, glass}}) {
        GameObject* f = world.CreateGameObject("f", &building->transform());
        f->transform().SetLocalPosition(p.pos);
        auto* r = f->AddComponent<MeshRenderer>();
        r->mesh = MeshRef("mesh:box?size=1");
        r->SetSharedMaterial(p.mat);
        renderers.push_back(r);
    }
    // The pieces are in place before the batch is added, and the checks that follow expect it to
    // have combined them without a further call.
    auto* batch = building->AddComponent<StaticBatchRenderer>();
    EXPECT_EQ(batch->BatchCount(), 2) << "one mesh per material";
    for (MeshRenderer* r : renderers) EXPECT_FALSE(r->enabled()) << "the pieces do not draw themselves";

    std::vector<DrawItem> items;
    batch->Collect(ViewInfo{}, items);
    ASSERT_EQ(items.size(), 2u);
    const size_t boxTriangles = Mesh::Load("mesh:box?size=1")->triangleCount();
    for (const DrawItem& item : items) {
        const bool isStone = item.material == stone.get();
        // The stone boxes touch at y = 1, yet both keep their full triangle count: faces hidden
        // between pieces are not removed.
        EXPECT_EQ(item.mesh->triangleCount(), (isStone ? 2 : 1) * boxTriangles);
        // The combined mesh is in the building's space: the stone pair spans 0..2 in y.
        if (isStone) {
            EXPECT_NEAR(item.mesh->bounds().min().y, 0.0f, 1e-5f);
            EXPECT_NEAR(item.mesh->bounds().max().y, 2.0f, 1e-5f);
        } else {
            EXPECT_NEAR(item.mesh->bounds().center.x, 2.0f, 1e-5f);
        }
        // The vertices are relative to the building, so the item has to carry the building's own
        // matrix to place them in the world.
        EXPECT_EQ(item.model, building->transform().localToWorldMatrix());
    }

    batch->SetCombined(false);
    // Emptied by hand, so items left from the first Collect cannot be mistaken for new ones.
    items.clear();
    batch->Collect(ViewInfo{}, items);
    EXPECT_TRUE(items.empty());
    for (MeshRenderer* r : renderers) EXPECT_TRUE(r->enabled()) << "loose pieces draw themselves";
    // The batch must still know its pieces after letting them loose, and hide them again.
    batch->SetCombined(true);
    for (MeshRenderer* r : renderers) EXPECT_FALSE(r->enabled());
}

// A lazily drawn texture is made on first use, once, and every copy of the field (a
// screen's image keeps its own copy of a sprite) sees the same texture.
TEST(TextureRef, LazyTexturesAreDrawnOnFirstUseOnceForAllCopies) {
    int draws = 0;
    TextureRef lazy = TextureRef::Lazy([&draws] {
        ++draws;
        return std::make_shared<Texture>(4, 2, Color(1, 0, 0, 1));
    });
    // A lazy reference is not empty even before its texture exists, so empty() does not tell
    // whether it has been drawn.
    EXPECT_FALSE(lazy.empty());
    EXPECT_TRUE(TextureRef().empty());
    TextureRef copy = lazy;
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(copy == lazy);
    // Testing a reference as a condition counts as a use: the count was 0 above and must be 1
    // after this.
    ASSERT_TRUE(copy);
    EXPECT_EQ(draws, 1);
    // The copy was used first, yet the original gives the same texture, so the two share one
    // result and do not each draw their own.
    EXPECT_EQ(lazy.Get(), copy.Get());
    EXPECT_EQ(lazy.Get()->width(), 4);
    EXPECT_EQ(draws, 1);
    // References from separate Lazy calls are unequal; equality holds between copies of one.
    EXPECT_FALSE(lazy == TextureRef::Lazy([] { return std::shared_ptr<Texture>(); }));
    EXPECT_FALSE(lazy == TextureRef());
}
