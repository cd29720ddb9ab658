// The painted shell in play: a template-built PaintableTexture shows through its
// renderer's material, marks only what a dab changed for upload, painters without targets
// reach only enabled shells, erased alpha opens the shell onto the body beneath, and a
// shell painting deferred uploads every dab queued before the frame is drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/paint/DecalPainter.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/paint/SpherePainter.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "support/OffscreenScene.h"
#include "support/BackgroundWorkerHold.h"

using namespace engine;

namespace {

// The sphere mesh has radius 1, so this scale is also the shell's radius in world units. A unit
// direction times this lies on its surface.
constexpr float kShellScale = 5.51f;

// The name is pasted into the JSON unescaped, so it must not hold quotes or backslashes.
// Registration runs on each call, so a test can use this without any setup. The scale is applied
// after the texture component exists, so painting has to follow the object's transform as it is
// later.
GameObject* Shell(World& world, const char* name) {
    RegisterRenderComponents();
    RegisterPaintComponents();
    std::string error;
    auto tmpl = Template::ParseText(std::string(R"({ "name": ")") + name + R"(", "components": [
        { "type": "MeshRenderer", "mesh": "mesh:sphere?segments=64&radius=1", "material": "Materials/PlanetRock" },
        { "type": "PaintableTexture", "width": 512, "height": 256 } ] })",
                                    name, error);
    EXPECT_TRUE(tmpl) << error;
    GameObject* obj = world.Instantiate(*tmpl);
    obj->transform().SetLocalScale(Vector3(kShellScale));
    return obj;
}

// Turns the back axis onto the outward normal at p, so the painter's forward axis points into the
// shell.
Quaternion Facing(const Vector3& p) { return math::FromToRotation(math::back, glm::normalize(p)); }

TEST(PaintShell, ATemplateShellShowsItsPaintedTextureThroughItsOwnMaterial) {
    World world;
    GameObject* a = Shell(world, "Earth");
    GameObject* b = Shell(world, "Mars");
    auto* ta = a->GetComponent<PaintableTexture>();
    auto* ra = a->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ta && ta->texture());
    EXPECT_EQ(ta->width(), 512);
    // The texture has 512 x 256 = 131072 texels, and more than 102400 of them must be covered by
    // the mesh's uvs. Texels without a mapping have no surface position to paint at.
    EXPECT_GT(ta->mappedTexelCount(), 512u * 200);
    // Each shell draws its own texture; the shared material keeps its rock texture.
    EXPECT_EQ(ra->material()->GetTexture("_MainTex"), ta->texture());
    // material() is the renderer's own copy and sharedMaterial() the one both shells started from.
    // Writing the painted texture into the shared one would show one shell's paint on the other.
    EXPECT_NE(b->GetComponent<MeshRenderer>()->material()->GetTexture("_MainTex"), ta->texture());
    EXPECT_NE(ra->sharedMaterial()->GetTexture("_MainTex"), ta->texture());
    // The initial content came from the material's texture, not the white fill.
    int notWhite = 0;
    // Looks at the red byte of each texel only. The blank fill is 255 there, so more than half the
    // texels differing shows that the rock texture was copied in.
    for (size_t i = 0; i < ta->initialPixels().size(); i += 4) notWhite += ta->initialPixels()[i] != 255;
    EXPECT_GT(notWhite, 512 * 256 / 2);
}

TEST(PaintShell, ADabMarksOnlyTheRectangleItChangedForUpload) {
    World world;
    auto* tex = Shell(world, "Earth")->GetComponent<PaintableTexture>();
    // Two separate records are emptied here: the upload rectangle on the render texture and the
    // paint rectangle on the component. What setup left in them would hide the size of the dab.
    tex->texture()->ClearDirty();
    tex->TakeDirtyRect();
    DecalPainter decal;
    decal.targets = {tex};
    decal.radius = 1.2f;
    decal.blendMode = PaintBlendMode::EraseAlpha;
    const Vector3 hit = glm::normalize(Vector3(0.3f, 0.2f, -1)) * kShellScale;
    ASSERT_GT(decal.Paint(hit, Facing(hit)), 0);
    // Taking the rectangle also resets it, while dirtyRect() on the render texture only reads and
    // keeps its value until ClearDirty.
    const PaintRect changed = tex->TakeDirtyRect();
    const PixelRect upload = tex->texture()->dirtyRect();
    EXPECT_EQ(upload, (PixelRect{changed.x, changed.y, changed.width, changed.height}));
    // At most a twentieth of the texture, 6553 texels. The product is widened to 64 bits before it
    // is compared.
    EXPECT_LT(int64_t(upload.width) * upload.height, 512 * 256 / 20);
    // Texels outside the rectangle are untouched; clearing restores the inside too.
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x)
            if (!changed.Contains(x, y)) {
                ASSERT_EQ(std::memcmp(tex->PixelPtr(x, y), &tex->initialPixels()[(size_t(y) * 512 + x) * 4], 4), 0);
            }
    // Emptied again, so the rectangle checked at the end can come only from Clear, which must mark
    // the restored area and no more.
    tex->texture()->ClearDirty();
    tex->Clear();
    EXPECT_EQ(tex->pixels(), tex->initialPixels());
    EXPECT_EQ(tex->texture()->dirtyRect(), upload);
}

TEST(PaintShell, PaintersWithoutTargetsPaintOnlyTheShellsThatAreShowing) {
    World world;
    GameObject* earth = Shell(world, "Earth");
    GameObject* mars = Shell(world, "Mars");
    // Deactivated before painting: a painter with an empty target list searches its object's world
    // and must pass over shells that are switched off.
    mars->SetActive(false);
    GameObject* painterObj = world.CreateGameObject("SpherePainter");
    auto* sphere = painterObj->AddComponent<SpherePainter>();
    sphere->radius = 1.8f;
    sphere->blendMode = PaintBlendMode::Multiply;
    sphere->color = Color(0.1f, 0.1f, 0.1f);
    EXPECT_GT(sphere->Paint(Vector3(0, 0, -kShellScale), math::identity), 0);
    EXPECT_GT(earth->GetComponent<PaintableTexture>()->paintedTexels(), 0);
    EXPECT_EQ(mars->GetComponent<PaintableTexture>()->paintedTexels(), 0);
    // A painter that is on no object has no world to look in.
    SpherePainter loose;
    loose.radius = 1;
    EXPECT_EQ(loose.Paint(Vector3(0, 0, -kShellScale), math::identity), 0);
}

TEST(PaintShell, PainterTemplatesSetTheBrushAndTheDecalShape) {
    RegisterPaintComponents();
    World world;
    std::string error;
    auto tmpl = Template::ParseText(R"({ "name": "DecalPainter", "components": [
        { "type": "DecalPainter", "radius": 1.2, "hardness": 2, "blendMode": 2, "color": "#102030",
          "shape": "texture:circle?size=32" } ] })",
                                    "decal", error);
    ASSERT_TRUE(tmpl) << error;
    auto* decal = world.Instantiate(*tmpl)->GetComponent<DecalPainter>();
    ASSERT_TRUE(decal);
    EXPECT_FLOAT_EQ(decal->radius, 1.2f);
    EXPECT_FLOAT_EQ(decal->hardness, 2.0f);
    // The number 2 in the template stands for EraseAlpha, so reordering the enum would change what
    // existing templates paint.
    EXPECT_EQ(decal->blendMode, PaintBlendMode::EraseAlpha);
    auto mask = DecalPainter::MaskFromTexture(decal->shapeTexture.Get().get());
    ASSERT_TRUE(mask);
    EXPECT_GT(mask->Sample(0.5f, 0.5f), 0.9f);
    // The point (0.02, 0.02) is 0.68 from the centre in uv, outside a circle that can reach only
    // 0.5.
    EXPECT_LT(mask->Sample(0.02f, 0.02f), 0.1f);
    // A string where a number belongs must make the parse fail instead of falling back to a
    // default radius.
    auto bad = Template::ParseText(R"({ "components": [ { "type": "SpherePainter", "radius": "big" } ] })", "bad", error);
    EXPECT_FALSE(bad);
}

// The shell pictures share one offscreen window.
class PaintShellDrawn : public testing::Test {
protected:
    // Opened once for the whole suite and shared by its tests. The world is a member, so each test
    // gets a new one that is destroyed before the window is.
    static void SetUpTestSuite() { OpenOffscreenWindow(480, 360, window); }
    static void TearDownTestSuite() { window.reset(); }
    void SetUp() override {
        // If the window could not be opened, this fatal failure in SetUp keeps the test body from
        // running on a null window.
        ASSERT_TRUE(window);
        DrawInto(world, *window);
        world.sceneSettings.skyMaterial = "Materials/SkySpace";
        world.sceneSettings.ambientColor = Color(0.08f, 0.08f, 0.1f);
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->transform().SetPosition({0, 0, -26});
        cam->AddComponent<Camera>()->fieldOfView = 45;
        GameObject* sun = world.CreateGameObject("Sun");
        sun->transform().SetRotation(math::LookRotation(glm::normalize(Vector3(-0.6f, -0.5f, 1.0f))));
        sun->AddComponent<Light>()->intensity = 1.4f;
    }
    static std::unique_ptr<Window> window;
    World world;
};

std::unique_ptr<Window> PaintShellDrawn::window;

// A shell over a glowing core: decals erase the shell's alpha and the core shows through.
TEST_F(PaintShellDrawn, ErasedAlphaOpensTheShellOntoTheBodyBelow) {
    GameObject* core = world.CreateGameObject("go_fake_core");
    auto* coreRenderer = core->AddComponent<MeshRenderer>();
    // Radius 5 sits just inside the shell's 5.51, so the core is hidden until the shell is opened.
    coreRenderer->mesh = MeshRef("mesh:sphere?segments=48&radius=5");
    auto molten = std::make_shared<Material>("Unlit");
    molten->SetColor(Color(1.6f, 0.4f, 0.05f));
    coreRenderer->SetSharedMaterial(molten);

    GameObject* shell = Shell(world, "Earth");
    auto* renderer = shell->GetComponent<MeshRenderer>();
    // Set on this renderer's own material. Erased alpha shows only when the shell is drawn
    // blended, over what is already behind it.
    renderer->material()->queue = RenderQueue::AlphaBlend;  // what the shell's material file says
    auto* tex = shell->GetComponent<PaintableTexture>();
    auto* decal = world.CreateGameObject("DecalPainter")->AddComponent<DecalPainter>();
    decal->radius = 1.6f;
    decal->hardness = 4;
    decal->blendMode = PaintBlendMode::EraseAlpha;
    auto* scorch = world.CreateGameObject("SpherePainter")->AddComponent<SpherePainter>();
    scorch->radius = 2.6f;
    scorch->blendMode = PaintBlendMode::Multiply;
    scorch->color = Color(0.15f, 0.1f, 0.08f);
    // The first direction looks straight at the camera on -z, so its hole lands in the middle of
    // the picture.
    const Vector3 hits[] = {{0, 0, -1}, {0.55f, 0.45f, -1}, {-0.6f, -0.3f, -1}};
    for (const Vector3& d : hits) {
        const Vector3 p = glm::normalize(d) * kShellScale;
        // The scorch is the wider brush, 2.6 against 1.6, so it leaves a dark rim around the
        // opening that the decal then erases.
        scorch->Paint(p, Facing(p));
        decal->Paint(p, Facing(p));
    }
    ASSERT_GT(tex->paintedTexels(), 0);
    world.Step(1 / 60.0f);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    ASSERT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/paint_shell_open.png"));
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    const uint8_t* hole = at(w / 2, h / 2);
    EXPECT_GT(hole[0], 200);            // the molten core
    // Red must lead blue by a clear margin, so a white or grey highlight on the rock cannot pass
    // for the core.
    EXPECT_GT(hole[0], hole[2] + 100);
    // In the 480 x 360 picture this is pixel (160, 252), away from the three holes.
    const uint8_t* intact = at(w / 2 - w / 6, h / 2 + h / 5);
    EXPECT_LT(intact[0], 200);          // rock where nothing was erased
}

// The frame drawn right after a run of dabs is queued shows all of them: the upload waits
// for the worker. Drawn once before painting, so the dabs go up as a part-texture upload.
TEST_F(PaintShellDrawn, ADeferredShellUploadsEveryDabQueuedBeforeTheFrame) {
    GameObject* shell = Shell(world, "Earth");
    auto* tex = shell->GetComponent<PaintableTexture>();
    auto* sphere = world.CreateGameObject("SpherePainter")->AddComponent<SpherePainter>();
    sphere->targets = {tex};
    sphere->hardness = 2;
    auto* decal = world.CreateGameObject("DecalPainter")->AddComponent<DecalPainter>();
    decal->targets = {tex};
    decal->radius = 1.4f;
    decal->blendMode = PaintBlendMode::Multiply;
    decal->color = Color(0.1f, 0.1f, 0.1f);
    // Clear and one drawn frame give every call the same start, with the texture already uploaded
    // once. The dabs that follow are then the only change the next frame has to send.
    auto frame = [&](bool deferred, int dabs) {
        tex->Clear();
        tex->deferPainting = deferred;
        world.Step(1 / 60.0f);
        // Holding the worker keeps queued dabs from finishing early, so the paintPending check
        // does not depend on timing.
        BackgroundWorkerHold hold;
        for (int i = 0; i < dabs; ++i) {
            // A grid of six columns and four rows: dab 0 is at (-0.2, -0.15) and dab 23 at (0.2,
            // 0.15), so neighbours overlap and their order shows in the result.
            const Vector3 p = glm::normalize(Vector3(0.08f * (i % 6) - 0.2f, 0.1f * (i / 6) - 0.15f, -1)) * kShellScale;
            sphere->radius = i % 2 ? 3.5f : 1.5f;
            sphere->color = Color(0.2f + 0.03f * i, 0.5f, 0.9f - 0.03f * i);
            sphere->Paint(p, Facing(p));
            decal->Paint(p, Facing(p));
        }
        EXPECT_EQ(tex->paintPending(), deferred && dabs > 0);
        // Must come before the step: drawing waits for the queued dabs, and the held worker could
        // not finish them.
        hold.Release();
        world.Step(1 / 60.0f);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(window->ReadPixels(rgba, w, h));
        return rgba;
    };
    const std::vector<uint8_t> unpainted = frame(false, 0);
    const std::vector<uint8_t> now = frame(false, 24);
    const std::vector<uint8_t> deferred = frame(true, 24);
    ASSERT_FALSE(now.empty());
    // Guards the comparison below, which would also hold if neither run painted anything.
    EXPECT_FALSE(now == unpainted);
    EXPECT_TRUE(deferred == now);
}

}  // namespace
