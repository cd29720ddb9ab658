// The planet mode's pointer on the real "Astrivex" scene, stepped headless at a fixed dt and
// driven through world.input like a finger: weapon taps and their launch intervals, the
// orbit drag and its pitch limit, the held laser, taps on controls, the select screen's
// swipe carousel, pooled rocks, and the report block.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRegistration.h"
#include "engine/voxel/VoxelRegistration.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/shell/GameComponents.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/PlanetReport.h"
#include "game/planet/PlanetStress.h"
#include "game/planet/SlidePlanet.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/planet_strikes/RocketController.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "game/ui/ScreenComponents.h"
#include "support/OffscreenScene.h"
#include "support/PlanetRoot.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Sixty steps make one second of game time, so the durations used below come out as whole frames:
// 0.6 s is 36 steps, 0.35 s is 21 and 0.1 s is 6.
constexpr float kDt = 1.0f / 60.0f;

// Turns the pivot's Euler x into signed degrees, so that 345 reads as -15 and looking up and down
// are symmetric around 0. The comparison includes 270 itself, because that is the upper limit of
// the orbit and has to read as -90. Angles strictly between 90 and 270 pass through unchanged.
float Pitch(const engine::Transform* pivot) {
    float a = std::fmod(pivot->localEulerAngles().x, 360.0f);
    return a >= 270.0f ? a - 360.0f : a;
}

// Signed yaw from above -180 up to 180, so 350 reads as -10. Comparing two results by plain
// addition only works away from the seam: 175 plus 10 degrees would read as -175, not 185.
float Yaw(const engine::Transform* rig) {
    float a = std::fmod(rig->localEulerAngles().y, 360.0f);
    return a > 180.0f ? a - 360.0f : a;
}

// Compares by straight distance, not per component, and does not stop the test on a miss. The
// message prints both points, since a distance alone would not tell which way the value is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol, const std::string& what) {
    EXPECT_LT(glm::length(a - b), tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// Base fixture: each test gets its own world with the scene loaded and one frame stepped, which
// leaves the game in the select state. Tests of play call Play() first; the carousel tests stay on
// the select screen. The helpers queue a pointer event in world.input and then step, so an event
// and the frame that consumes it stay together and the result can be checked right after the call.
class PlanetInput : public testing::Test {
protected:
    // The order matters: layers and component types are registered before the scene that uses them
    // is loaded, the root exists before the load, and the controller is looked up only after the
    // first step.
    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        ASSERT_TRUE(engine::Layers::Load());
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterUIComponents();
        engine::RegisterPaintComponents();
        engine::RegisterVoxelComponents();
        RegisterShellComponents();
        RegisterPlanetComponents();
        RegisterPlanetStrikeComponents();
        SimplePool::Reset();
        // A fixed seed makes the random draws, such as which rock flies or how many rockets a
        // salvo has, repeat from run to run.
        engine::Random::InitState(7);
        // Calls such as Physics::Raycast take no world argument, so this world is made the current
        // one before anything is built in it.
        world.MakeCurrent();
        root = MakePlanetRoot(world);

        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("Astrivex", &error)) << error;
        world.Step(kDt);  // first frame: the select state
        mgr = PlanetMgr::instance.Get();
        ASSERT_NE(mgr, nullptr);
        ASSERT_NE(mgr->maincam, nullptr);
        ASSERT_NE(mgr->laserWeapon, nullptr) << "the scene places the laser template";
        ASSERT_NE(mgr->thunderWeapon, nullptr) << "the scene places the thunder template";
        // The orbit is split over two transforms: the camera container turns for yaw and its first
        // child for pitch. Reading pitch from the container, or yaw from the child, would miss the
        // movement.
        yawPivot = mgr->trContainCam;
        pitchPivot = mgr->trContainCam->GetChild(0);
    }
    // The root pointer and the pools are static and outlive the fixture, while the world is a
    // member destroyed after this call. Clearing them here keeps the next test from reaching
    // objects of a world that is gone.
    void TearDown() override {
        GameMgr::instance = nullptr;
        SimplePool::Reset();
    }
    // Enters gameplay and waits until there is a body to hit. A failed ASSERT here returns from
    // this helper only; the calling test records the failure but runs on.
    void Play() {
        mgr->EnterGameplay();
        StepSeconds(0.6f);  // the body comes back 0.5 s after the reset
        ASSERT_GT(mgr->targetVoxelGenerator->solidVoxelCount(), 0);
    }
    // Counts whole frames rather than adding up time, so rounding errors in a float sum cannot add
    // or drop a step. A duration that is no multiple of the frame goes to the nearest one.
    void StepSeconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) world.Step(kDt);
    }
    // The length of the press frame can be chosen, which lets a test place the press at an exact
    // game time: the clock after the step is the clock before it plus dt.
    void Press(Vector2 p, float dt = kDt) {
        world.input.Press(p);
        world.Step(dt);
    }
    void Drag(Vector2 p) {
        world.input.Move(p);
        world.Step(kDt);
    }
    void Release(Vector2 p) {
        world.input.Release(p);
        world.Step(kDt);
    }
    // Takes two frames, because press and release each get their own step. Only the press frame
    // uses dt; the release is an ordinary frame and moves the clock by another kDt.
    void Tap(Vector2 p, float dt = kDt) {
        Press(p, dt);
        Release(p);
    }
    // The planet's centre on screen, and a point beside it in empty space.
    Vector2 OnPlanet(Vector2 nudge = {0, 0}) const {
        // The planet stands at the world origin. The projection is done anew on each call, so the
        // point holds for the camera as it is then, and a position kept across an orbit or a
        // change of screen size would be stale. The nudge is in pixels, with y growing upward.
        const Vector3 s = mgr->maincam->WorldToScreenPoint({0, 0, 0});
        return Vector2(s.x, s.y) + nudge;
    }
    // A fixed point near a screen corner, not derived from the camera. The tests depend on the
    // planet not reaching it from any view they use.
    static Vector2 OffPlanet() { return {80, 80}; }
    int64_t Solid() const { return mgr->targetVoxelGenerator->solidVoxelCount(); }
    // Sums over all paintable textures under the current shell, so a mark counts wherever on the
    // planet it lands. Two totals are comparable only while the current planet stays the same.
    int64_t Painted() {
        int64_t n = 0;
        for (auto* p : mgr->Shell(static_cast<int>(mgr->currentPlanet))->GetComponentsInChildren<engine::PaintableTexture>(true))
            n += p->paintedTexels();
        return n;
    }
    // Every instance the pools of `name`'s templates have made so far.
    static int Created(std::initializer_list<PrefabName> names) {
        // Ids start at 1 and nextId is the next one to hand out, so a nextId of 4 means three
        // instances made. A template that has no pool yet adds nothing. Reusing an instance leaves
        // the count alone, which is what makes pooling visible.
        int n = 0;
        for (PrefabName name : names)
            if (auto pool = SimplePool::FindPool(GameMgr::instance->prefabMgr->GetPrefab(name))) n += pool->nextId - 1;
        return n;
    }
    // Rocks in flight are those made minus those resting in the pool: with nextId at 4 and one
    // inactive, two are flying. Only the three asteroid templates count, not the small meteorites
    // of the shower.
    static int ActiveRocks() {
        int n = 0;
        for (PrefabName name : {PrefabName::Asteroid1, PrefabName::Asteroid2, PrefabName::Asteroid3})
            if (auto pool = SimplePool::FindPool(GameMgr::instance->prefabMgr->GetPrefab(name)))
                n += pool->nextId - 1 - static_cast<int>(pool->inactive.size());
        return n;
    }
    // Steps until every rock has hit and gone back to its pool; false after `limit` seconds.
    bool WaitForRocks(float limit = 5) {
        // Looks before it steps, so with no rocks in flight it returns at once without moving the
        // clock.
        for (float t = 0; t < limit; t += kDt) {
            if (ActiveRocks() == 0) return true;
            world.Step(kDt);
        }
        // The last step of the loop may have brought the last rock home, so the count is taken
        // once more after the time is up.
        return ActiveRocks() == 0;
    }

    // Holds the scene's objects; the pointers below refer into it and are not owned by the
    // fixture.
    engine::World world;
    GameMgr* root = nullptr;
    PlanetMgr* mgr = nullptr;
    engine::Transform* yawPivot = nullptr;
    engine::Transform* pitchPivot = nullptr;
};

// --- weapon taps ---

TEST_F(PlanetInput, LaunchNeedsStrictlyMoreThanTheInterval) {
    Play();
    mgr->weaponSelected = WeaponType::Thunder;
    StepSeconds(1.0f);
    // Taps at exact offsets from the first launch: press frames of a chosen length.
    const double start = world.time.time + kDt;
    // Successful launches are recognised by the body shrinking within the press frame itself, so
    // the count is taken directly before each press.
    int64_t before = Solid();
    Press(OnPlanet({-60, 0}));
    ASSERT_NEAR(world.time.time, start, 1e-6);
    EXPECT_LT(Solid(), before);
    Release(OnPlanet());
    struct Case {
        double at;  // seconds after the first launch
        bool launches;
    };
    // The times show that only a launch restarts the interval. The refused taps at 0.35 and 0.7
    // leave the first mark in place, so 0.71 fires. That launch sets a new mark, so 1.0 comes just
    // 0.29 s later and is refused, while 1.42 is 0.71 s later and fires.
    const Case cases[] = {{0.35, false}, {0.7, false}, {0.71, true}, {1.0, false}, {1.42, true}};
    float nudge = -40;
    for (const Case& c : cases) {
        // Plain frames up to just short of the moment, then one press frame landing on it.
        while (world.time.time + 0.1 < start + c.at) world.Step(kDt);
        // What remains up to the wanted moment. After plain frames it lies between about 0.083 and
        // 0.1 s; from 0.7 to 0.71 no plain frame fits and it is just 0.01 s.
        const float dt = static_cast<float>(start + c.at - world.time.time);
        ASSERT_GT(dt, 0.0f);
        before = Solid();
        // Each tap lands 25 pixels further right, at -15, 10, 35, 60 and 85, so a launch meets
        // fresh ground and does not go into an earlier crater, where little would be left to
        // carve.
        Press(OnPlanet({nudge += 25, 10}), dt);
        ASSERT_NEAR(world.time.time - start, c.at, 1e-5);
        EXPECT_EQ(Solid() < before, c.launches) << c.at << " s after the first launch";
        world.input.Release(OnPlanet());
        // A step of zero length lets the game see the release without moving the clock. An
        // ordinary frame after the tap at 0.7 would end at about 0.717, past the next case at
        // 0.71, and its dt would be negative.
        world.Step(0.0f);
    }
}

TEST_F(PlanetInput, WhatAPressDoesDependsOnWhereAndWithWhat) {
    Play();
    // A button over the planet's centre: a finger there belongs to the control.
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* bt = world.CreateGameObject("bt_fire", &canvas->transform());
    auto* rt = bt->AddComponent<engine::RectTransform>();
    rt->sizeDelta = {300, 300};
    const Vector2 onButton{640, 360};
    bt->AddComponent<engine::Image>();
    bt->AddComponent<engine::Button>();
    const Vector2 planet = OnPlanet({0, 60});  // above the button, still on the planet
    // Makes sure the planet really lies behind the button. Otherwise the button case would launch
    // nothing simply because the ray missed, and would prove nothing about controls taking the
    // finger.
    ASSERT_TRUE(engine::Physics::Raycast(mgr->maincam->transform()->position(),
                                         mgr->maincam->ScreenToWorldPoint({onButton.x, onButton.y, 20}) -
                                             mgr->maincam->transform()->position(),
                                         350, LayermaskMgr::maskCorePlanet()))
        << "the button sits over the planet";

    struct Case {
        const char* what;
        WeaponType weapon;
        Vector2 at;
        int touches;
        bool launches;
        bool rotates;
    };
    // The press position decides what the whole press is for. Beside the planet it orbits,
    // whatever weapon is selected; on the planet it launches if a weapon is selected, and does not
    // orbit. A control or a second finger blocks both. The last row uses a weapon number that has
    // no table entry, which must be ignored and not used as an index.
    const Case cases[] = {
        {"nothing selected, on the planet", WeaponType::None, planet, 1, false, false},
        {"nothing selected, beside the planet", WeaponType::None, OffPlanet(), 1, false, true},
        {"meteorite on the planet", WeaponType::Meteorite, planet, 1, true, false},
        {"meteorite beside the planet", WeaponType::Meteorite, OffPlanet(), 1, false, true},
        {"meteorite on a button over the planet", WeaponType::Meteorite, onButton, 1, false, false},
        {"meteorite with two fingers", WeaponType::Meteorite, planet, 2, false, false},
        {"a value past the table", static_cast<WeaponType>(16), planet, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh body for each case; the second that follows lets it regrow and carries the clock
        // past the launch interval, so an earlier launch cannot be the reason for a refusal.
        mgr->ResetPlanet(static_cast<int>(mgr->currentPlanet));
        StepSeconds(1.0f);
        mgr->weaponSelected = c.weapon;
        const int rocksBefore = ActiveRocks();
        const float yaw = Yaw(yawPivot), pitch = Pitch(pitchPivot);
        // The input is filled in field by field so that the press arrives with the case's own
        // finger count in the same frame.
        world.input.touchCount = c.touches;
        world.input.isTouchDevice = true;
        world.input.pointerPosition = c.at;
        world.input.pointerDown = world.input.pointerHeld = true;
        world.Step(kDt);
        EXPECT_EQ(ActiveRocks() > rocksBefore, c.launches);
        // Drag 200 px right and 100 px up: 10 degrees of yaw, 5 of pitch, if it orbits.
        Drag(c.at + Vector2(200, 100));
        // One degree takes 20 pixels, so 200 pixels give 10 degrees. Dragging up lowers the pitch
        // value, hence the minus on the next line.
        EXPECT_NEAR(Yaw(yawPivot), c.rotates ? yaw + 10 : yaw, 1e-3f);
        EXPECT_NEAR(Pitch(pitchPivot), c.rotates ? pitch - 5 : pitch, 1e-3f);
        Release(c.at + Vector2(200, 100));
        // Replacing the whole input drops the finger count and the touch flag, which would
        // otherwise carry over into the next case.
        world.input = engine::Input{};
        EXPECT_FALSE(mgr->isRotatePlanet);
        EXPECT_FALSE(mgr->isUsingWeapon);
        // A rock still in flight would be counted in the next case and could hit the planet after
        // its reset.
        ASSERT_TRUE(WaitForRocks());
    }
}

TEST_F(PlanetInput, OrbitFollowsTheFingerAndPitchStopsAtTheVertical) {
    Play();
    struct Case {
        float up;           // pixels dragged upward in the first drag
        float back;         // pixels dragged back in a second drag
        float clamped;      // pitch after the first
        float afterSecond;  // pitch after the second, continued from the clamp
    };
    // With 0.05 degrees a pixel, 2400 pixels up ask for -120 and stop at -90, and 300 back down
    // give -75. If the angle kept the part beyond the limit, the second drag would start at -120
    // and still show -90, so the finger would seem dead for a while.
    const Case cases[] = {
        {2400, -300, -90, -75},  // 120 degrees asked for, 90 given; then 15 back down
        {-2400, 300, 90, 75},
        {600, 0, -30, -30},
    };
    for (const Case& c : cases) {
        mgr->ResetPlanet(static_cast<int>(mgr->currentPlanet));
        world.Step(kDt);
        ASSERT_NEAR(Pitch(pitchPivot), 0, 1e-3f);
        const Vector2 start = OffPlanet();
        Press(start);
        // Every frame of the drag shows this frame's finger, not the last one's.
        for (int i = 1; i <= 4; ++i) {
            Drag(start + Vector2(0, c.up * static_cast<float>(i) / 4));
            // The expected angle is taken from the whole distance since the press, not from the
            // last step. For 2400 pixels the four steps give -30, -60, -90 and -90 again, so the
            // limit is reached during the drag and held.
            const float want = std::clamp(-c.up * static_cast<float>(i) / 4 * 0.05f, -90.0f, 90.0f);
            EXPECT_NEAR(Pitch(pitchPivot), want, 1e-2f) << "drag step " << i;
        }
        EXPECT_NEAR(Pitch(pitchPivot), c.clamped, 1e-2f);
        Release(start + Vector2(0, c.up));
        Press(start);
        Drag(start + Vector2(0, c.back));
        EXPECT_NEAR(Pitch(pitchPivot), c.afterSecond, 1e-2f) << "a new drag goes on from " << c.clamped;
        Release(start + Vector2(0, c.back));
    }
    // Yaw has no limit: 20 pixels a degree, 400 degrees round.
    const float yaw = yawPivot->localEulerAngles().y;
    Press(OffPlanet());
    Drag(OffPlanet() + Vector2(8000, 0));
    // The difference of two Euler angles can be negative, and fmod keeps the sign, so two full
    // turns are added first. 8000 pixels are 400 degrees, which leaves 40 after a full turn.
    EXPECT_NEAR(std::fmod(yawPivot->localEulerAngles().y - yaw + 720.0f, 360.0f), 40.0f, 1e-2f);
    Release(OffPlanet() + Vector2(8000, 0));
}

TEST_F(PlanetInput, HeldLaserHidesOffThePlanetAndReturnsWithoutANewPress) {
    Play();
    mgr->weaponSelected = WeaponType::Laser;
    const int64_t solid = Solid();
    Press(OnPlanet());
    EXPECT_TRUE(mgr->laserWeapon->activeSelf()) << "on the planet the beam shows";
    // Twelve more frames with no new event: the pointer remains held, and the burning has to come
    // from that alone.
    StepSeconds(0.2f);
    EXPECT_LT(Solid(), solid) << "and burns every frame it is held";
    ExpectNear(mgr->laserWeapon->transform().position(), mgr->trPointSpawnWeapon->position(), 1e-3f,
               "the beam starts at the weapon spawn point");

    Drag(OffPlanet());
    EXPECT_FALSE(mgr->laserWeapon->activeSelf()) << "off the planet the beam hides";
    // Counted after the drag frame, so anything that frame itself still did to the body is left
    // out, and the six frames that follow must change nothing.
    const int64_t offSolid = Solid();
    StepSeconds(0.1f);
    EXPECT_EQ(Solid(), offSolid) << "and burns nothing";

    Drag(OnPlanet({30, -20}));
    EXPECT_TRUE(mgr->laserWeapon->activeSelf()) << "back on the planet, same press";
    // The planet's centre is the world origin, so the length of the target position is the radius
    // at which the beam ends. A target in the empty space beyond the planet would give a larger
    // value.
    EXPECT_LT(glm::length(mgr->targetMousePos), 10.5f) << "the beam ends on the surface";
    Release(OnPlanet({30, -20}));
    EXPECT_FALSE(mgr->laserWeapon->activeSelf()) << "release hides it";
    EXPECT_FALSE(mgr->isUsingWeapon);

    // A press beside the planet never lights the beam, even when the finger then slides on.
    Press(OffPlanet());
    Drag(OnPlanet());
    EXPECT_FALSE(mgr->laserWeapon->activeSelf());
    Release(OnPlanet());
}

// Where the beam's ray (camera through the pointer, lifted for a touch) meets the body now,
// as a distance from the planet's centre; 0 when it misses.
float BeamRadius(PlanetMgr& mgr, Vector2 pointer, bool touch) {
    // Repeats the game's own aiming ray, so a test can measure the depth of the hole without
    // firing. The direction runs to a point at depth 20 and is deliberately not normalised: the
    // touch lift of 3.5 is added to that length and tilts a central ray by about ten degrees. On a
    // unit vector the same lift would point nearly straight up.
    const Vector3 origin = mgr.maincam->transform()->position();
    Vector3 dir = mgr.maincam->ScreenToWorldPoint({pointer.x, pointer.y, 20}) - origin;
    if (touch) dir += 3.5f * glm::normalize(mgr.trContainCam->up());
    const auto hit = engine::Physics::Raycast(origin, dir, 350, LayermaskMgr::maskCorePlanet());
    // A miss gives 0, which is smaller than the radius of a real surface hit. A check for a
    // minimum radius therefore also fails when the hole goes right through.
    return hit ? glm::length(hit->point) : 0.0f;
}

TEST_F(PlanetInput, AStillLaserBurnsDeeperAtAWatchablePaceAndNeverGoesDark) {
    Play();
    mgr->weaponSelected = WeaponType::Laser;
    // Each case measures one ray three times: before the burn, after about a quarter of a second
    // and after two seconds. Together the limits describe a pace. With the surface at 10, the
    // early radius must lie between 7.5 and 9.5, and the late one at 5 or above and more than 1.5
    // below the early one.
    struct Case {
        const char* what;
        Vector2 nudge;
        bool touch;
    };
    const Case cases[] = {{"mouse on the middle", {0, 0}, false},
                          {"finger on the middle", {0, -60}, true},
                          {"mouse off the middle, a slanting beam", {90, 70}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mgr->ResetPlanet(static_cast<int>(mgr->currentPlanet));
        StepSeconds(1.0f);
        const Vector2 at = OnPlanet(c.nudge);
        const float surface = BeamRadius(*mgr, at, c.touch);
        // Ensures that the measuring ray meets the intact outer surface. A miss or a leftover hole
        // would make all the depths below meaningless.
        ASSERT_GT(surface, 9.0f);
        // Set before the press, so the very first frame already aims in the way of a finger or a
        // mouse.
        world.input.isTouchDevice = c.touch;
        Press(at);
        float early = 0;
        int dark = 0;
        const int frames = static_cast<int>(std::lround(2.0f / kDt));
        // Starts at 1 because Press has already stepped one frame; together they make the 120
        // frames of two seconds.
        for (int f = 1; f < frames; ++f) {
            world.Step(kDt);
            // Adds one for each frame in which the beam is off, so a single flicker is enough to
            // fail the check after the loop.
            dark += !mgr->laserWeapon->activeSelf();
            if (f == 15) early = BeamRadius(*mgr, at, c.touch);
        }
        EXPECT_EQ(dark, 0) << "frames the beam went dark while held on the planet";
        const float late = BeamRadius(*mgr, at, c.touch);
        EXPECT_GE(late, 5.0f) << "two seconds of burn reach no further than about half way to the core";
        EXPECT_GT(surface - early, 0.5f) << "the first bite is taken at once";
        EXPECT_LT(surface - early, 2.5f) << "a quarter of a second does not bore deep";
        EXPECT_GT(early - late, 1.5f) << "the hole deepens while the beam stays";
        Release(at);
        world.input = engine::Input{};
        EXPECT_FALSE(mgr->laserWeapon->activeSelf());
    }
}

TEST_F(PlanetInput, AMovingLaserPloughsAFurrowAlongItsPath) {
    Play();
    StepSeconds(0.5f);
    mgr->weaponSelected = WeaponType::Laser;
    // 240 pixels in 0.4 s across the planet's middle, as a quick sweep of a finger.
    const Vector2 from = OnPlanet({-120, 0}), to = OnPlanet({120, 0});
    std::vector<float> before;
    // Four points at fifths of the path, 72 and 24 pixels either side of the middle. The ends are
    // left out, because the beam might dwell there. The depths are kept before the sweep since
    // each point is compared with its own starting surface.
    for (int i = 1; i <= 4; ++i) before.push_back(BeamRadius(*mgr, from + (to - from) * (static_cast<float>(i) / 5), false));
    Press(from);
    const int frames = static_cast<int>(std::lround(0.4f / kDt));
    // Twenty-four frames of 10 pixels each, so the finger rests nowhere. A beam that needed time
    // on one spot to bite would leave some of the four points uncut.
    for (int f = 1; f <= frames; ++f) Drag(from + (to - from) * (static_cast<float>(f) / frames));
    Release(to);
    for (int i = 1; i <= 4; ++i) {
        const float after = BeamRadius(*mgr, from + (to - from) * (static_cast<float>(i) / 5), false);
        EXPECT_GT(before[static_cast<size_t>(i - 1)] - after, 0.5f) << "point " << i << " of the path is carved";
    }
}

TEST_F(PlanetInput, TheBeamStaysOnOverTheDiscWhereItsRayPassesThroughAHole) {
    Play();
    mgr->weaponSelected = WeaponType::Laser;
    const Vector2 at = OnPlanet({30, 20});
    // A tunnel along the beam's line, right through the body.
    const Vector3 origin = mgr->maincam->transform()->position();
    const Vector3 dir = glm::normalize(mgr->maincam->ScreenToWorldPoint({at.x, at.y, 20}) - origin);
    // Projecting the way to the origin onto the unit direction gives the distance along the ray to
    // its point closest to the planet's centre. The tunnel is laid out evenly around that point.
    const float toCentre = glm::dot(-origin, dir);
    // Blasts of radius 1.6 set 0.8 apart overlap well and leave no walls between them. Reaching 12
    // to either side covers the body from front to back, since its surface lies at a radius of
    // roughly 10.
    for (float t = toCentre - 12; t <= toCentre + 12; t += 0.8f)
        mgr->ForceDestroyAtPos(origin + dir * t, 1.6f, 1, engine::VoxelEditMode::Set, PaintType::PaintShape, 1.2f, 1);
    ASSERT_EQ(BeamRadius(*mgr, at, false), 0.0f) << "the ray passes through";

    Press(at);
    for (int f = 0; f < 30; ++f) {
        EXPECT_TRUE(mgr->laserWeapon->activeSelf()) << "frame " << f << ": the finger is over the planet";
        world.Step(kDt);
    }
    // With no surface to hit, the target must still be near the centre. The far side of the
    // tunnel, or a point beyond the planet, would lie much further from the origin.
    EXPECT_LT(glm::length(mgr->targetMousePos), 2.0f) << "the beam runs into the hole, to the middle";
    Drag(OffPlanet());
    EXPECT_FALSE(mgr->laserWeapon->activeSelf()) << "beside the planet it is dark";
    Release(OffPlanet());
}

TEST_F(PlanetInput, AMouseAimsTheBeamUnderThePointerAFingerAimsAboveIt) {
    Play();
    mgr->weaponSelected = WeaponType::Laser;
    struct Case {
        bool touch;
        float minAbove, maxAbove;  // screen pixels from the pointer up to the beam's end
    };
    // Screen y grows upward, so positive numbers mean the beam ends above the pointer. For a mouse
    // it may be off by 4 pixels at most; for a finger it must be at least 80 higher, so that the
    // fingertip does not cover the burning point.
    for (const Case& c : {Case{false, -4, 4}, Case{true, 80, 250}}) {
        SCOPED_TRACE(c.touch ? "finger" : "mouse");
        mgr->ResetPlanet(static_cast<int>(mgr->currentPlanet));
        StepSeconds(1.0f);
        world.input.isTouchDevice = c.touch;
        // Placed 80 pixels below the middle, so that the raised aim of the finger case still falls
        // on the planet.
        const Vector2 at = OnPlanet({-40, -80});
        Press(at);
        ASSERT_TRUE(mgr->laserWeapon->activeSelf());
        // The end of the beam is projected back to the screen, which allows the aim to be compared
        // in the same pixels in which the finger was placed.
        const Vector3 end = mgr->maincam->WorldToScreenPoint(mgr->targetMousePos);
        EXPECT_NEAR(end.x, at.x, 4.0f);
        EXPECT_GE(end.y - at.y, c.minAbove);
        EXPECT_LE(end.y - at.y, c.maxAbove);
        Release(at);
        world.input = engine::Input{};
    }
}

TEST_F(PlanetInput, MeteoriteTapCratersThePlanetAndReusesItsRocks) {
    Play();
    StepSeconds(1.0f);  // game time past the interval: the launch times start at 0
    mgr->weaponSelected = WeaponType::Meteorite;
    const std::initializer_list<PrefabName> rocks = {PrefabName::Asteroid1, PrefabName::Asteroid2, PrefabName::Asteroid3};
    const int taps = 5;
    for (int i = 0; i < taps; ++i) {
        // Both totals are taken anew for each tap, so each rock has to carve and paint by itself
        // and cannot pass on the damage of the one before.
        const int64_t solid = Solid(), painted = Painted();
        // The five taps run from 50 pixels left of the middle to 50 right, so each rock finds
        // ground that is not yet fully cratered.
        Tap(OnPlanet({-50.0f + 25.0f * static_cast<float>(i), 15}));
        EXPECT_EQ(ActiveRocks(), 1) << "tap " << i << " launches one rock";
        ASSERT_TRUE(WaitForRocks()) << "the rock reaches the planet";
        StepSeconds(0.2f);  // a deep hit is spread over a few frames
        EXPECT_LT(Solid(), solid) << "tap " << i << " carves the body";
        EXPECT_GT(Painted(), painted) << "tap " << i << " scorches the shell";
        // The next tap has to come after the launch interval, or it would launch nothing and the
        // count of one rock would fail.
        StepSeconds(0.5f);
    }
    // Three rock templates, five rocks: later taps took rocks back out of the pools.
    EXPECT_LE(Created(rocks), 3);
}

TEST_F(PlanetInput, WeaponsWithoutTemplatesLaunchNothingStayReadyAndSayItOnce) {
    Play();
    // Each weapon's templates pointed at paths the content does not have.
    struct Case {
        WeaponType weapon;
        std::vector<PrefabName> templates;
    };
    const Case cases[] = {
        {WeaponType::BigRocket, {PrefabName::BigRocket}},
        {WeaponType::LaserShip1, {PrefabName::LaserShip1}},
        {WeaponType::SmallRocket, {PrefabName::SmallRocket}},
        {WeaponType::Bomb, {PrefabName::ElectricBomb}},
        {WeaponType::Blackhole, {PrefabName::BlackHole}},
        {WeaponType::SpaceWorm, {PrefabName::SpaceWorm}},
        {WeaponType::Meteorite, {PrefabName::Asteroid1, PrefabName::Asteroid2, PrefabName::Asteroid3}},
        {WeaponType::MeteoriteShower,
         {PrefabName::SmallMeteorite1, PrefabName::SmallMeteorite2, PrefabName::SmallMeteorite3}},
    };
    auto& prefabs = root->prefabMgr->dictPrefabs;
    // Each template gets a path of its own, built from its number, so that the log lines of
    // different templates can be told apart.
    const auto missing = [](PrefabName n) { return "Tests/Missing/Weapon" + std::to_string(static_cast<int>(n)); };
    for (const Case& c : cases)
        for (PrefabName n : c.templates) prefabs[n] = PrefabInfo(missing(n));
    // Opened before the first launch attempt, so that the first complaint about each path is
    // counted too.
    engine::LogCapture log;
    const size_t objects = world.objectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.weapon));
        EXPECT_FALSE(mgr->CanLaunch(c.weapon));
        mgr->weaponSelected = c.weapon;
        for (int i = 0; i < 2; ++i) {
            // The long wait rules out the launch interval as the reason for a refusal. The second
            // round is there to catch a complaint that is logged again.
            StepSeconds(7.0f);  // past the longest interval
            Tap(OnPlanet());
            // The mark slots are indexed by the weapon's number and start at 0. Had the failed
            // launch been marked, the weapon would be blocked for an interval although nothing
            // flew.
            EXPECT_EQ(mgr->last_mark_spawns[static_cast<size_t>(c.weapon)], 0.0f) << "a launch of nothing takes no mark";
        }
    }
    EXPECT_EQ(world.objectCount(), objects) << "nothing was made";
    // The search includes the quotes around the path. Without them, a path ending in 1 would also
    // match those ending in 10 or 12, and the counts would mix.
    for (const Case& c : cases)
        for (PrefabName n : c.templates) EXPECT_LE(log.Count("'" + missing(n) + "'"), 1u) << missing(n);

    // The same weapon with its templates back launches at once and takes the mark.
    prefabs[PrefabName::Asteroid1] = PrefabInfo("Weapons/Asteroid1");
    EXPECT_TRUE(mgr->CanLaunch(WeaponType::Meteorite)) << "one rock of three is enough";
    mgr->weaponSelected = WeaponType::Meteorite;
    double launched = -1;
    // A draw of a template that is still gone takes no mark, so the next tap may try again at
    // once. If the three rocks are drawn evenly, twelve misses in a row have a chance of under one
    // percent, and the fixed seed makes the outcome repeat.
    for (int tap = 0; tap < 12 && launched < 0; ++tap) {  // the picker may draw a missing rock first
        Tap(OnPlanet({static_cast<float>(tap) * 4, 0}));
        if (mgr->last_mark_spawns[static_cast<size_t>(WeaponType::Meteorite)] > 0) launched = world.time.time;
    }
    EXPECT_GT(launched, 0) << "a rock flew";
    // The loop ends with the first launch, so exactly one rock may be in the air.
    EXPECT_EQ(ActiveRocks(), 1);
}

TEST_F(PlanetInput, SalvoHasFourToSixRocketsFannedOutAroundTheAim) {
    Play();
    mgr->weaponSelected = WeaponType::SmallRocket;
    const engine::Template* t = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::SmallRocket);
    ASSERT_NE(t, nullptr);
    int counts[8] = {};
    const int launches = 450;
    for (int n = 0; n < launches; ++n) {
        // Puts the last launch far into the past, so 450 salvos can follow each other without
        // waiting out the interval.
        mgr->last_mark_spawns[static_cast<size_t>(WeaponType::SmallRocket)] = -10;  // the gate is tested elsewhere
        const Vector3 spawn = mgr->trPointSpawnWeapon->position();
        // Cycles through nine aim points from 40 pixels left to 40 right of the middle, so the
        // checks do not rest on a single direction.
        const Vector2 at = OnPlanet({-40.0f + static_cast<float>(n % 9) * 10.0f, 0});
        Press(at);
        std::vector<Orbivex::RocketController*> salvo;
        // Rockets are found among the world's root objects. Those that have gone back to the pool
        // remain there switched off, so only active ones belong to this salvo.
        for (engine::GameObject* obj : world.rootObjects())
            if (auto* r = obj->GetComponent<Orbivex::RocketController>(); r && obj->activeSelf()) salvo.push_back(r);
        ASSERT_GE(salvo.size(), 1u);
        // Sizes of 7 and more share the last slot, which keeps the index inside the array and
        // still lets the check for more than six see them.
        ++counts[std::min<size_t>(salvo.size(), 7)];
        // The geometry is checked for the first 40 salvos; the remaining ones only feed the size
        // statistics, which need many more samples.
        if (n < 40) {
            // Each starts within 0.35 of the spawn point, offset across the world's x and y
            // only, bends its curve along that offset and aims within 1 of the others' aim.
            const Vector3 firstAim = salvo.front()->curveEnd();
            for (auto* r : salvo) {
                const Vector3 offset = r->launchPoint() - spawn;
                EXPECT_LE(glm::length(offset), 0.35f + 1e-4f);
                EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
                // The straight line's point at 35 percent of the way is subtracted from the
                // waypoint, which leaves only the sideways bend. Its size grows with the distance:
                // over a flight of 30 it must lie between 2 and 3.75.
                const Vector3 bend = r->curveWaypoint() - glm::mix(r->launchPoint(), r->curveEnd(), 0.35f);
                const float d = glm::distance(r->launchPoint(), r->curveEnd());
                EXPECT_GE(glm::length(bend), d / 15 - 1e-3f);
                EXPECT_LE(glm::length(bend), d / 8 + 1e-3f);
                EXPECT_GT(glm::dot(glm::normalize(bend), glm::normalize(offset)), 0.999f) << "bent along its offset";
                // Two aims that each stray up to 1 from the same point can be 2 apart, which is
                // why the bound between two rockets is twice that radius.
                EXPECT_LE(glm::distance(r->curveEnd(), firstAim), 2.0f + 1e-4f) << "they converge on the tap";
            }
        }
        // This event sends the flying rockets back. Without it they would still be active and be
        // counted as part of the next salvo.
        root->gameEvents->onSwitchPlanet.Invoke();  // all back before the next salvo
        Release(at);
    }
    EXPECT_EQ(counts[1] + counts[2] + counts[3] + counts[7], 0) << "never fewer than 4 nor more than 6";
    // 4 with 1/3, 5 with 4/9, 6 with 2/9: a salvo draws a new bound before each rocket.
    EXPECT_NEAR(counts[4] / double(launches), 1.0 / 3, 0.07);
    // Of the two thirds that go beyond four, two draws in three stop at five: 2/3 times 2/3 is
    // 4/9, and 2/9 go on to six. In 450 launches that means about 150, 200 and 100. The tolerances
    // are about three standard errors, wide enough for chance but too narrow for an even split
    // between the sizes.
    EXPECT_NEAR(counts[5] / double(launches), 4.0 / 9, 0.07);
    EXPECT_NEAR(counts[6] / double(launches), 2.0 / 9, 0.06);
}

// --- the select screen's carousel ---

class PlanetCarouselSwipe : public PlanetInput {
protected:
    engine::GameObject* Shell(int i) { return mgr->Shell(i); }
    // Takes four frames: press, half way, full way, release. The drags in between are needed
    // because the game follows the finger frame by frame; a press and release without them counts
    // as no swipe.
    void Swipe(float pixels) {
        const Vector2 from{400, 360};
        Press(from);
        Drag(from + Vector2(pixels * 0.5f, 0));
        Drag(from + Vector2(pixels, 0));
        Release(from + Vector2(pixels, 0));
    }
    // Counts over all nine shells. During a drag the middle one and its two neighbours are on;
    // after a completed slide only two remain.
    int ActiveShells() {
        int n = 0;
        for (int i = 0; i < 9; ++i) n += Shell(i)->activeSelf();
        return n;
    }
};

TEST_F(PlanetCarouselSwipe, ShortSwipesSpringBackLongOnesSlideWrappingRound) {
    struct Case {
        int from;
        float pixels;
        int to;
    };
    // A full swipe is 1500 pixels, so 300 is 0.2 and 345 is 0.23, and the point where a slide
    // completes lies between them. Swiping right goes to the lower index and left to the higher
    // one, with 0 and 8 next to each other.
    const Case cases[] = {
        {0, 300, 0},    // 0.2 of the width springs back
        {0, -300, 0},
        {0, 345, 8},    // 0.23 completes: Earth brings in Venus
        {8, -345, 0},   // and Venus brings Earth back from the other side
        {0, -345, 1},
        {4, 800, 3},
        {4, -800, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.pixels << " px");
        // The starting planet is set directly, without a slide. The press that follows has to put
        // the shells in place for it.
        mgr->currentPlanet = static_cast<PlanetType>(c.from);
        Swipe(c.pixels);
        StepSeconds(0.35f);  // the slide and the spring-back take 0.25 s
        EXPECT_EQ(static_cast<int>(mgr->currentPlanet), c.to);
        EXPECT_FALSE(mgr->isSlidingPlanet);
        ExpectNear(Shell(c.to)->transform().position(), mgr->posCenter, 1e-3f, "the planet in the middle");
        ExpectNear(Shell(c.to)->transform().localScale(), mgr->scalePlanetCenter, 1e-3f, "at full size");
        EXPECT_TRUE(Shell(c.to)->activeSelf());
        if (c.to != c.from) {
            // The old planet leaves in the direction of the finger: a swipe to the right ends with
            // it at the right-hand place.
            const Vector3 gone = c.pixels > 0 ? mgr->posRight : mgr->posLeft;
            ExpectNear(Shell(c.from)->transform().position(), gone, 1e-3f, "the planet left aside");
            ExpectNear(Shell(c.from)->transform().localScale(), mgr->scalePlanetLeftRight, 1e-3f, "small");
            EXPECT_EQ(ActiveShells(), 2) << "only the two of the slide stay on";
        } else {
            EXPECT_EQ(ActiveShells(), 3) << "the planet and its two waiting neighbours";
        }
    }
}

TEST_F(PlanetCarouselSwipe, DragFollowsTheFingerAndStopsAtFullWidth) {
    mgr->currentPlanet = PlanetType::Earth;
    const Vector2 from{300, 360};
    Press(from);
    ASSERT_EQ(ActiveShells(), 3);
    struct Case {
        float pixels;
        Vector3 centre, left, right;
        float centreScale, leftScale, rightScale;
    };
    const PlanetMgr& m = *mgr;
    const Vector3 midRight = glm::mix(m.posCenter, m.posRight, 0.5f), midLeft = glm::mix(m.posCenter, m.posLeft, 0.5f);
    // All rows belong to one press and are measured from its starting point, so each shows the
    // state for its total distance, whatever came before. 750 of 1500 pixels is one half:
    // positions lie midway and the scale is halfway between 5.51 and 2, which is 3.755. Beyond
    // 1500 the share stays at 1.
    const Case cases[] = {
        {750, midRight, glm::mix(m.posLeft, m.posCenter, 0.5f), m.posRight, 3.755f, 3.755f, 2},
        {1500, m.posRight, m.posCenter, m.posRight, 2, 5.51f, 2},
        {2600, m.posRight, m.posCenter, m.posRight, 2, 5.51f, 2},  // clamped
        // Back the other way: the left neighbour returns to its place instead of hanging halfway.
        {-750, midLeft, m.posLeft, glm::mix(m.posRight, m.posCenter, 0.5f), 3.755f, 2, 3.755f},
        {-4000, m.posLeft, m.posLeft, m.posCenter, 2, 2, 5.51f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px");
        Drag(from + Vector2(c.pixels, 0));
        ExpectNear(Shell(0)->transform().position(), c.centre, 1e-3f, "centre");
        ExpectNear(Shell(8)->transform().position(), c.left, 1e-3f, "left");
        ExpectNear(Shell(1)->transform().position(), c.right, 1e-3f, "right");
        EXPECT_NEAR(Shell(0)->transform().localScale().x, c.centreScale, 1e-3f);
        EXPECT_NEAR(Shell(8)->transform().localScale().x, c.leftScale, 1e-3f);
        EXPECT_NEAR(Shell(1)->transform().localScale().x, c.rightScale, 1e-3f);
    }
    // Let go far to the left, so the slide goes to the next higher index, from Earth at 0 to
    // Mercury at 1.
    Release(from + Vector2(-4000, 0));
    StepSeconds(0.35f);
    EXPECT_EQ(mgr->currentPlanet, PlanetType::Mercury);
}

TEST_F(PlanetCarouselSwipe, ASlideBlocksSwipesAndButtonsRestartIt) {
    mgr->currentPlanet = PlanetType::Mars;
    mgr->SlidePlanet(true, false);
    EXPECT_TRUE(mgr->isSlidingPlanet);
    // The current planet changes as soon as the slide starts, not when it ends, so anything that
    // reads it during the animation already gets the new one.
    EXPECT_EQ(mgr->currentPlanet, PlanetType::Mercury);
    world.Step(kDt);
    Swipe(800);  // ignored while the slide runs
    EXPECT_EQ(mgr->currentPlanet, PlanetType::Mercury);
    // The button call replaces the running slide, unlike the swipe before it. Both steps go to the
    // lower index, so Mars leads to Mercury and then to Earth.
    mgr->SlidePlanet(true, false);  // a button press goes through at once
    EXPECT_EQ(mgr->currentPlanet, PlanetType::Earth);
    StepSeconds(0.35f);
    EXPECT_FALSE(mgr->isSlidingPlanet);
    ExpectNear(Shell(0)->transform().position(), mgr->posCenter, 1e-3f, "Earth in the middle");
    ExpectNear(Shell(1)->transform().position(), mgr->posRight, 1e-3f, "Mercury pushed out");
    // An interrupted slide must still clear away its own outgoing shell; otherwise Mars would
    // remain visible beside the two shells of the second slide.
    EXPECT_FALSE(Shell(2)->activeSelf()) << "Mars, two slides back, is off";
    // The shells keep spinning through the slides.
    const engine::Quaternion before = Shell(0)->transform().localRotation();
    StepSeconds(0.5f);
    // Two equal rotations have a dot product of 1 or -1, as a quaternion and its negative mean the
    // same turn, hence the absolute value. The limit corresponds to a turn of about 0.16 degrees.
    EXPECT_LT(std::abs(glm::dot(before, Shell(0)->transform().localRotation())), 0.999999f);
}

TEST_F(PlanetCarouselSwipe, QuickTapAfterASwipeDoesNotSlideAgain) {
    mgr->currentPlanet = PlanetType::Earth;
    Swipe(-800);
    StepSeconds(0.35f);
    ASSERT_EQ(mgr->currentPlanet, PlanetType::Mercury);
    // Down and up within one frame: no drag was seen, so there is nothing to complete.
    world.input.Press({400, 360});
    // The distance of the earlier 800 pixel swipe must not survive into this press. If it did, the
    // release would complete another slide to the left, from Mercury on to Mars.
    world.input.Release({400, 360});
    world.Step(kDt);
    StepSeconds(0.35f);
    EXPECT_EQ(mgr->currentPlanet, PlanetType::Mercury);
}

TEST_F(PlanetCarouselSwipe, TheGlowingCoreHidesWhileTheShellsMove) {
    // A swiped shell would uncover the core as a bare glowing ball; it shows only while the
    // chosen planet stands at rest in the middle, covering it.
    engine::GameObject* core = mgr->go_core_fake;
    ASSERT_NE(core, nullptr);
    mgr->currentPlanet = PlanetType::Earth;
    world.Step(kDt);
    ASSERT_TRUE(core->activeSelf()) << "at rest the core is there, under the shell";
    struct Case {
        const char* motion;
        std::function<void()> start;
    };
    const Vector2 from{400, 360};
    const Case cases[] = {
        {"a drag", [&] { Press(from), Drag(from + Vector2(120, 0)); }},
        {"a short swipe springing back", [&] { Swipe(250); }},
        {"a long swipe sliding on", [&] { Swipe(-600); }},
        {"an arrow button", [&] { mgr->SlidePlanet(true, false), world.Step(kDt); }},
    };
    // The cases run one after another on the same world, so each begins from the planet the one
    // before it ended on. The wait at the end of each lets the shells come to rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        c.start();
        world.Step(kDt);
        EXPECT_FALSE(core->activeSelf()) << "hidden while the shells move";
        // Only the plain drag leaves the finger down. Its 120 pixels are 0.08 of the full swipe,
        // so letting go makes the shells spring back.
        if (world.input.pointerHeld) Release(from + Vector2(120, 0));
        StepSeconds(0.4f);
        EXPECT_TRUE(core->activeSelf()) << "back once the planet is in place";
    }
}

// --- the report ---

TEST_F(PlanetInput, ReportTellsStateWeaponAndDamage) {
    nlohmann::json r;
    WritePlanetReport(world, r);
    ASSERT_TRUE(r.contains("planet"));
    EXPECT_EQ(r["planet"]["state"], "select");
    Play();
    StepSeconds(1.0f);
    // The thunder weapon carves within the press frame, so the two frames of a tap are enough for
    // its damage to appear in the next report.
    mgr->weaponSelected = WeaponType::Thunder;
    nlohmann::json before;
    WritePlanetReport(world, before);
    Tap(OnPlanet());
    nlohmann::json after;
    WritePlanetReport(world, after);
    EXPECT_EQ(after["planet"]["state"], "gameplay");
    EXPECT_EQ(after["planet"]["current"], 0);
    EXPECT_EQ(after["planet"]["weaponSelected"], static_cast<int>(WeaponType::Thunder));
    EXPECT_LT(after["planet"]["solidVoxels"].get<int64_t>(), before["planet"]["solidVoxels"].get<int64_t>());
    EXPECT_GT(after["planet"]["paintedTexels"].get<int64_t>(), before["planet"]["paintedTexels"].get<int64_t>());
    EXPECT_EQ(after["planet"]["isHeating"], false);

    engine::World other;
    nlohmann::json none;
    WritePlanetReport(other, none);
    EXPECT_FALSE(none.contains("planet")) << "a world without the planet scene writes no block";
    // Makes the fixture's world the current one again, so that the teardown does not run with the
    // empty one in its place.
    world.MakeCurrent();
}

// --- the stress driver ---

TEST(PlanetStressRun, FromTheFirstSceneToPlayThatWearsThePlanetDown) {
    // This test does not use the fixture, because it starts at the game's first scene and not at
    // the planet. It therefore does its own registration and its own clean-up of the static state.
    engine::Screen::SetSize(1280, 720);
    ASSERT_TRUE(engine::Layers::Load());
    const auto data = std::filesystem::path(RUINBOX_TEST_OUT) / "planet-stress-data";
    // Clearing the folder removes preferences saved by an earlier run, which could otherwise
    // change the way from the first scene into play.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    engine::PlayerPrefs::SetDataDirectory(data);
    engine::AudioSystem::SetUseDevice(false);
    RegisterGameComponents();
    SimplePool::Reset();
    engine::Random::InitState(3);
    {
        engine::World world;
        world.MakeCurrent();
        ASSERT_TRUE(world.LoadSceneNow("OpenGame"));
        PlanetStress stress(world);
        // With a reset due this often, the twelve seconds of play must include at least one, which
        // is checked at the end.
        stress.resetEvery = 9;
        int64_t fullBody = 0, leastBody = 0;
        float minPitch = 0, maxPitch = 0;
        bool laserSeen = false, laserHidden = false;
        // Differs from the frame length of the other tests, so the run also shows that play does
        // not depend on 60 steps a second. Twelve seconds are then 1080 frames.
        const float dt = 1.0f / 90.0f;
        int playFrames = 0;
        while (!stress.Done(12)) {
            stress.BeforeFrame();
            world.Step(dt);
            // Stops a run that never reaches play or never finishes. The limit is in game time, so
            // a slow machine does not trip it.
            ASSERT_LT(world.time.time, 40.0) << "the run should have ended";
            PlanetMgr* mgr = PlanetMgr::instance.Get();
            // Frames spent on the way to the planet are left out, so the count below covers play
            // alone.
            if (!stress.playing() || !mgr) continue;
            ++playFrames;
            const int64_t solid = mgr->targetVoxelGenerator->solidVoxelCount();
            fullBody = std::max(fullBody, solid);
            // Right after a reset the body is empty until it grows back. Such frames are skipped,
            // as a 0 would pass for the heaviest damage; a leastBody of 0 means that nothing has
            // been measured yet.
            if (solid > 0) leastBody = leastBody == 0 ? solid : std::min(leastBody, solid);
            const float pitch = Pitch(mgr->trContainCam->GetChild(0));
            minPitch = std::min(minPitch, pitch);
            maxPitch = std::max(maxPitch, pitch);
            if (mgr->weaponSelected == WeaponType::Laser && mgr->isUsingWeapon) {
                laserSeen |= mgr->laserWeapon->activeSelf();
                // Counts as hidden only once the beam has been seen lit, so the time before it
                // first comes on does not satisfy the check.
                laserHidden |= laserSeen && !mgr->laserWeapon->activeSelf();
            }
        }
        ASSERT_FALSE(stress.failed()) << stress.error();
        EXPECT_EQ(playFrames, 12 * 90) << "twelve seconds asked, twelve seconds played";
        EXPECT_EQ(world.activeSceneName(), "Astrivex");
        nlohmann::json r;
        WritePlanetReport(world, r);
        EXPECT_EQ(r["planet"]["state"], "gameplay");
        EXPECT_GE(stress.taps(), 25) << "three weapons at their fastest for about six seconds of tapping";
        EXPECT_GE(stress.resets(), 1);
        EXPECT_LT(static_cast<double>(leastBody), 0.995 * static_cast<double>(fullBody)) << "the body was carved";
        EXPECT_GT(r["planet"]["paintedTexels"].get<int64_t>(), 0);
        EXPECT_TRUE(laserSeen) << "the held laser lit";
        EXPECT_TRUE(laserHidden) << "and went out when the sweep left the planet";
        EXPECT_GT(maxPitch - minPitch, 1.0f) << "the orbit drags turned the camera";
        for (PrefabName serpent : {PrefabName::MachineDragon, PrefabName::SpaceWorm}) {
            auto pool = SimplePool::FindPool(GameMgr::instance->prefabMgr->GetPrefab(serpent));
            EXPECT_TRUE(pool && pool->nextId > 1) << "the serpents flew too: " << static_cast<int>(serpent);
        }
        // Done while the world still exists, so the static pointer does not outlast the root it
        // refers to.
        GameMgr::instance = nullptr;
    }
    SimplePool::Reset();
}

// --- pictures ---

// The same scene drawn offscreen: what the finger does must show on screen in that frame.
class PlanetInputPicture : public PlanetInput {
protected:
    static constexpr int kW = 640, kH = 360;
    // One window serves the whole suite and is opened before the first test. Each test then
    // connects its own world to it.
    static void SetUpTestSuite() { OpenOffscreenWindow(kW, kH, window); }
    static void TearDownTestSuite() { window.reset(); }
    void SetUp() override {
        ASSERT_TRUE(window);
        engine::Screen::SetSize(kW, kH);
        // Connected before the base set-up, so the world already has its target when the scene
        // loads and the first frame is stepped.
        DrawInto(world, *window);
        PlanetInput::SetUp();
        // The base set-up switches the screen to 1280 by 720, so the size is set again. It must
        // match the window, or projected positions would point at the wrong pixels of the picture.
        engine::Screen::SetSize(kW, kH);
    }
    void TearDown() override {
        PlanetInput::TearDown();
        engine::Screen::SetSize(1280, 720);
    }
    // The frame just drawn, saved under the test output folder; rows count from the bottom.
    std::vector<uint8_t> Shot(const std::string& name) {
        // The pixels are read and saved before Present, because the contents of a back buffer are
        // not guaranteed after a swap. The picture shows the frame of the latest step, so a caller
        // steps first.
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(window->ReadPixels(rgba, w, h));
        EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/" + name));
        window->Present();
        return rgba;
    }
    // Mean of red, green and blue from 0 to 255 over a small square, 7 by 7 pixels by default;
    // alpha is left out. Pixels outside the frame are skipped, and a square entirely outside gives
    // 0.
    static float Brightness(const std::vector<uint8_t>& rgba, Vector2 at, int half = 3) {
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
            for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
                sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
                n += 3;
            }
        return n ? static_cast<float>(sum / n) : 0;
    }
    // Mean channel difference of two frames around a point.
    static float Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Vector2 at, int half = 2) {
        // Takes absolute differences per channel, so a spot that gets brighter in red and darker
        // in blue does not cancel out. Both frames must have the window's size. A point outside
        // the picture gives 0, the same as no change at all.
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
            for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
                for (int c = 0; c < 3; ++c) sum += std::abs(int(a[i + c]) - int(b[i + c]));
                n += 3;
            }
        return n ? static_cast<float>(sum / n) : 0;
    }
    Vector2 ScreenOf(const Vector3& p) const {
        const Vector3 s = mgr->maincam->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    // Shared by the tests of the suite and released in TearDownTestSuite, not when static objects
    // are destroyed at program exit.
    static inline std::unique_ptr<engine::Window> window;
};

TEST_F(PlanetInputPicture, SwipeAndLaserShowInTheFrameOfTheFinger) {
    const Vector2 from{200, 180};
    Press(from);
    const Vector2 leftWaiting = ScreenOf(mgr->posLeft);
    const std::vector<uint8_t> still = Shot("planet_swipe_start.png");
    // Half the swipe width to the right: Venus halfway in from the left, Earth halfway out.
    Drag(from + Vector2(750, 0));
    const std::vector<uint8_t> half = Shot("planet_swipe_half.png");
    // Taken from the shell's real position during the drag, then looked up in both pictures. The
    // same pixel held sky in the first one, so a rise in brightness there means the planet was
    // drawn in its new place in this very frame.
    const Vector2 venusHalf = ScreenOf(mgr->Shell(8)->transform().position());
    EXPECT_GT(Brightness(half, venusHalf), Brightness(still, venusHalf) + 10) << "Venus stands where the sky was";
    EXPECT_GT(leftWaiting.x, -1e6f);
    // Half of the full swipe is well past the share that completes a slide, so letting go carries
    // on to Venus.
    Release(from + Vector2(750, 0));
    StepSeconds(0.4f);
    ASSERT_EQ(mgr->currentPlanet, PlanetType::Venus);

    Play();
    StepSeconds(0.5f);
    mgr->weaponSelected = WeaponType::Laser;
    world.Step(kDt);
    const std::vector<uint8_t> before = Shot("planet_laser_before.png");
    // On a touch screen the beam aims a little above the finger, so the finger sits on the
    // lower half.
    world.input.isTouchDevice = true;
    Press(OnPlanet({20, -45}));
    StepSeconds(0.1f);
    ASSERT_TRUE(mgr->laserWeapon->activeSelf());
    const std::vector<uint8_t> held = Shot("planet_laser_held.png");
    // Halfway along the beam, between its start below the view and the burning point.
    const Vector2 mid = (ScreenOf(mgr->laserWeapon->transform().position()) + ScreenOf(mgr->targetMousePos)) * 0.5f;
    EXPECT_GT(Difference(held, before, mid, 1), 10.0f) << "the beam crosses the view";
    // The press began on the planet and belongs to the laser, so this drag does not turn the
    // camera. The view stays as it was and the pictures can be compared pixel by pixel.
    Drag(OffPlanet());
    const std::vector<uint8_t> off = Shot("planet_laser_off.png");
    EXPECT_LT(Difference(off, before, mid, 1), 5.0f) << "off the planet it is gone";
    Release(OffPlanet());
}

}  // namespace
