// Towers stacked from the real piece templates of every style: each mid piece's box bottom
// exactly at its storey, the roof on top, the ground piece at the bottom, and resets that
// draw new storey counts by hiding and reusing pieces before creating any.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/TowerController.h"
#include "support/CityWorld.h"

using engine::Vector3;

namespace {

// Stacks towers from the piece templates of a named style and measures each piece's box bottom
// against heights read from the same templates. MakeTower returns a tower that is already stacked,
// Mids picks out its middle pieces, and ExpectStacked walks the stack from bottom to top. All
// index arithmetic rests on the child order: an optional ground piece, the floor piece, the mid
// pieces and the roof as last child. Mid pieces hidden by a reset stay children, behind the shown
// ones, so child count and storey count can differ.
class CityTowers : public CityWorldTest {
protected:
    // The object stays inactive while style and bounds are filled in, so the tower finds them when
    // it is activated. Callers read the pieces straight after this returns, without a simulation
    // step.
    TowerController* MakeTower(const std::string& style, bool ground, int minFloor, int maxFloor, Vector3 pos = {0, 0, 0}) {
        engine::GameObject* obj = world.CreateGameObject("tower");
        obj->SetActive(false);
        obj->transform().SetPosition(pos);
        auto* t = obj->AddComponent<TowerController>();
        t->tower_name = style;
        t->isGroundFloor = ground;
        t->minFloor = minFloor;
        t->maxFloor = maxFloor;
        obj->SetActive(true);
        return t;
    }
    // Bottom of a piece's box in the tower's space (towers here are not turned).
    static float BoxBottom(const engine::Transform* piece, const engine::Transform* tower) {
        const auto* box = piece->gameObject()->GetComponent<engine::BoxCollider>();
        // Adds the box centre to the piece's local height and takes off half the box: a piece at
        // height 3 with centre 1 and size 2 has its bottom at 3. This holds only for unscaled,
        // upright pieces.
        return piece->localPosition().y + box->center.y - box->size.y / 2 + 0 * tower->position().y;
    }
    static std::vector<engine::Transform*> Mids(TowerController* t) {
        std::vector<engine::Transform*> mids;
        // Skips the ground and floor pieces in front, and the loop bound leaves out the roof. A
        // grounded tower with 6 mid pieces has 9 children, and indices 2 to 7 are returned, hidden
        // ones included.
        const int first = t->isGroundFloor ? 2 : 1;
        for (int i = first; i < t->transform()->childCount() - 1; ++i) mids.push_back(t->transform()->GetChild(i));
        return mids;
    }
    // Checks the whole stack: ground, floor, shown mids storey by storey, roof last and on top.
    void ExpectStacked(TowerController* t, int shownMids) {
        const float g = t->isGroundFloor ? TowerController::Height(t->groundFloorPrefab) : 0.0f;
        const float hf = TowerController::Height(t->floorPrefab), hm = TowerController::Height(t->midPrefab);
        engine::Transform* tr = t->transform();
        if (t->isGroundFloor) {
            EXPECT_NEAR(BoxBottom(tr->GetChild(0), tr), 0.0f, 1e-4f) << "ground piece at the bottom";
        }
        EXPECT_NEAR(BoxBottom(tr->GetChild(t->isGroundFloor ? 1 : 0), tr), g, 1e-4f) << "floor piece on the ground piece";
        std::vector<engine::Transform*> mids = Mids(t);
        int shown = 0;
        for (size_t j = 0; j < mids.size(); ++j) {
            if (!mids[j]->gameObject()->activeSelf()) continue;
            // A hidden piece ahead of a shown one fails here: with piece 1 hidden and piece 2
            // shown, j is 2 while shown is still 1.
            EXPECT_EQ(static_cast<int>(j), shown) << "shown mid pieces come first";
            EXPECT_NEAR(BoxBottom(mids[j], tr), g + hf + static_cast<float>(j) * hm, 1e-4f) << "mid piece " << j;
            ++shown;
        }
        EXPECT_EQ(shown, shownMids);
        EXPECT_EQ(t->ActiveMidCount(), shownMids);
        engine::Transform* roof = tr->GetChild(tr->childCount() - 1);
        EXPECT_EQ(roof->gameObject()->name.rfind("roof_tower", 0), 0u) << "roof last";
        // The roof's height follows the shown count, not the child count, so hidden pieces must
        // not hold it up. With no storeys it rests on the floor piece.
        EXPECT_NEAR(BoxBottom(roof, tr), g + hf + static_cast<float>(shownMids) * hm, 1e-3f) << "roof on top";
    }
};

TEST_F(CityTowers, EveryStyleStacksEachMidPieceOnItsStorey) {
    struct Case {
        const char* style;
        bool ground;
    };
    for (const Case& c : {Case{"Glass", false}, Case{"Office", true}, Case{"Brick", false}, Case{"Deco", true}}) {
        SCOPED_TRACE(c.style);
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            // The storey count is drawn at random, so a fixed seed makes each of the six draws
            // repeatable.
            engine::Random::InitState(seed);
            TowerController* t = MakeTower(c.style, c.ground, 3, 7);
            const int n = static_cast<int>(Mids(t).size());
            EXPECT_GE(n, 3);
            EXPECT_LT(n, 7) << "the upper bound is excluded";
            ExpectStacked(t, n);
            for (engine::Transform* piece : t->transform()->children()) {
                auto* gfc = piece->gameObject()->GetComponent<GroupFractionController>();
                ASSERT_NE(gfc, nullptr);
                // The first entry is the piece's own rest position. Recorded before stacking, it
                // would differ from where the piece now stands.
                EXPECT_EQ(gfc->defChildsLocalPos.front(), piece->localPosition()) << "rest pose recorded after stacking";
            }
            world.Destroy(t->gameObject());
            Step();
        }
    }
}

TEST_F(CityTowers, ResetsHideReuseAndAddMidPieces) {
    TowerController* t = MakeTower("Office", true, 6, 7);
    ASSERT_EQ(Mids(t).size(), 6u);
    const std::vector<engine::Transform*> first = Mids(t);
    // The trailing underscore matters: a local type called Step would hide the fixture's Step(),
    // which this loop calls.
    struct Step_ {
        int storeys;
        size_t children;  // mid pieces the tower has, shown or hidden
    };
    // From 6 pieces, 2 hides four, 5 shows three again, the repeat changes nothing, 8 creates two,
    // 0 hides all and 3 shows three of the eight.
    for (const Step_& s : {Step_{2, 6}, Step_{5, 6}, Step_{5, 6}, Step_{8, 8}, Step_{0, 8}, Step_{3, 8}}) {
        SCOPED_TRACE(s.storeys);
        t->minFloor = s.storeys;
        t->maxFloor = s.storeys;  // equal bounds give exactly minFloor
        RaiseCityReset();
        std::vector<engine::Transform*> mids = Mids(t);
        ASSERT_EQ(mids.size(), s.children);
        for (size_t j = 0; j < first.size(); ++j) EXPECT_EQ(mids[j], first[j]) << "the old pieces are reused, in place";
        ExpectStacked(t, s.storeys);
        Step();
    }
}

TEST_F(CityTowers, ResetRestoresABrokenTowerAndItsRoof) {
    TowerController* t = MakeTower("Glass", false, 4, 5);
    StepSeconds(2.2f);
    for (engine::Transform* piece : t->transform()->children())
        piece->gameObject()->GetComponent<GroupFractionController>()->ForceBreak();
    StepSeconds(1.0f);
    t->minFloor = t->maxFloor = 4;
    // No step runs between the reset and the checks, so the reset alone must restore the stack at
    // once.
    RaiseCityReset();
    ExpectStacked(t, 4);
    for (engine::Transform* piece : t->transform()->children()) {
        auto* gfc = piece->gameObject()->GetComponent<GroupFractionController>();
        EXPECT_NE(gfc->GetComponent<engine::Rigidbody>(), nullptr) << "whole again";
        EXPECT_TRUE(gfc->isBreaked) << "settling";
    }
}

}  // namespace
