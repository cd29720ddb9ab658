// The city drawn offscreen from the real scene: a whole city, then the same city after a
// blast has knocked a block of buildings into pieces; the pictures differ where the blast
// was and stay alike far from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/TornadoController.h"
#include "game/city_strikes/NuclearBombController.h"
#include "game/shell/WeaponUrbivex.h"
#include "support/CityPicture.h"

using engine::Vector3;

namespace {

using CityPicture = CityPictureTest;

TEST_F(CityPicture, ABlastShowsWhereItHitAndNowhereElse) {
    StepSeconds(0.5f);
    const Picture whole = Shoot("city_whole.png");

    // The tallest building nearest the middle of the picture takes the blast.
    engine::Camera* cam = mgr->maincam;
    ASSERT_NE(cam, nullptr);
    GroupFractionController* target = nullptr;
    float best = 1e9f;
    for (GroupFractionController* b : mgr->map_obj->GetComponentsInChildren<GroupFractionController>()) {
        if (b->transform()->childCount() < 30 || b->isTree || b->isGround) continue;
        const Vector3 s = cam->WorldToScreenPoint(b->transform()->position());
        const float d = std::hypot(s.x - kW / 2.0f, s.y - kH / 2.0f);
        if (d < best) best = d, target = b;
    }
    ASSERT_NE(target, nullptr);
    const Vector3 stood = target->transform()->position();
    const Vector3 blast = stood + Vector3(0.3f, 2.0f, 0.2f);
    for (GroupFractionController* b : mgr->map_obj->GetComponentsInChildren<GroupFractionController>())
        if (glm::length(b->transform()->position() - blast) < 9.0f) {
            b->percentFiring = 30;
            b->ExplosionDamage(1200, 10, blast);
        }
    StepSeconds(1.5f);
    const Picture after = Shoot("city_after_blast.png");

    const Vector3 at = cam->WorldToScreenPoint(stood + Vector3(0, 6, 0));
    EXPECT_GT(after.Difference(whole, static_cast<int>(at.x), static_cast<int>(at.y), 6), 10.0f)
        << "the building that stood there is rubble";
    // Far from the blast, the land and water beyond the city's top corner show no change.
    EXPECT_LT(after.Difference(whole, 4, kH - 5, 3), 3.0f);
}

}  // namespace

namespace {

// The nuclear bomb dropped on the middle of the picture: rubble where it fell and the whole
// city lit by the orange sky it leaves (more red than blue everywhere, not only at the blast).
TEST_F(CityPicture, ANuclearBombLeavesRuinsUnderAnOrangeSky) {
    StepSeconds(0.5f);
    const Picture whole = Shoot("city_before_nuke.png");
    engine::Camera* cam = mgr->maincam;
    ASSERT_NE(cam, nullptr);
    const auto hit = mgr->TapPoint({kW / 2.0f, kH / 2.0f});
    ASSERT_TRUE(hit.has_value()) << "the middle of the picture is city";
    mgr->UseWeapon(WeaponUrbivex::NuclearBomb, *hit);
    // Its 40-unit fall is the weapons tests' business; here it drops from just above.
    Urbivex::NuclearBombController* bomb = nullptr;
    for (const engine::GameObject* r : world.rootObjects())
        for (auto* b : r->GetComponentsInChildren<Urbivex::NuclearBombController>()) bomb = b;
    ASSERT_NE(bomb, nullptr);
    bomb->transform()->SetPosition(*hit + Vector3(0, 2.5f, 0));
    StepSeconds(1.2f);
    const Picture after = Shoot("city_after_nuke.png");

    auto warmth = [](const Picture& p) {
        double rMinusB = 0;
        for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) rMinusB += int(p.rgba[i]) - int(p.rgba[i + 2]);
        return rMinusB / (p.rgba.size() / 4.0);
    };
    EXPECT_GT(warmth(after), warmth(whole) + 8.0) << "the orange sky warms the whole picture";
    const Vector3 at = cam->WorldToScreenPoint(*hit + Vector3(0, 3, 0));
    EXPECT_GT(after.Difference(whole, static_cast<int>(at.x), static_cast<int>(at.y), 10), 10.0f) << "ruins where it fell";
}

}  // namespace

namespace {

// A tornado set down among the buildings in the middle of the picture, 2.5 s into its
// wander: its funnel rises above the blocks round it, and the picture far from it is
// unchanged.
TEST_F(CityPicture, ATornadoStandsAmongTheBuildings) {
    StepSeconds(0.5f);
    const Picture whole = Shoot("city_before_tornado.png");
    engine::Camera* cam = mgr->maincam;
    ASSERT_NE(cam, nullptr);
    const auto hit = mgr->TapPoint({kW / 2.0f, kH / 2.0f});
    ASSERT_TRUE(hit.has_value()) << "the middle of the picture is city";
    mgr->UseWeapon(WeaponUrbivex::Tornado, *hit);
    Urbivex::TornadoController* tornado = nullptr;
    for (const engine::GameObject* r : world.rootObjects())
        for (auto* t : r->GetComponentsInChildren<Urbivex::TornadoController>()) tornado = t;
    ASSERT_NE(tornado, nullptr);
    StepSeconds(2.5f);
    const Picture after = Shoot("city_tornado.png");
    const Vector3 base = tornado->transform()->position();
    // The upper funnel, above the roofs, hides what was behind it.
    for (float height : {20.0f, 27.0f}) {
        const Vector3 at = cam->WorldToScreenPoint(base + Vector3(0, height, 0));
        EXPECT_GT(after.Difference(whole, static_cast<int>(at.x), static_cast<int>(at.y), 2), 12.0f) << height;
    }
    EXPECT_LT(after.Difference(whole, 4, kH - 5, 3), 3.0f) << "the land beyond the city is untouched";
}

}  // namespace
